/*
 * Declares, field by field, how the small settings records are stored. Each Describe names the
 * fields in storage order for cRecord's shared reading, writing and JSON code. A third argument
 * gives the file version a field first appears in, and ReadExtra fills in what older files lack.
 * cPlayKind stores its byte list vRankKind after the described fields, in both the binary and JSON
 * forms.
 */
#include "data/SystemItems.h"

#include "data/RecordJson.h"

namespace ulv {

void cStatusItem::Describe(cFieldList& f)
{
    f.Field("bShown", bShown);
    f.Field("bIcon", bIcon);
    f.Field("nDigits", nDigits);
    f.Field("bShowNumber", bShowNumber, 204);
    f.Field("nLowLevel", nLowLevel, 587);
    f.Field("bLowPercent", bLowPercent, 587);
    f.String("strLabel", strLabel);
}

// Files older than 204 lack bShowNumber, so it is set to 1 for them.
bool cStatusItem::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // Before the switch existed the number was always drawn over the gauge.
    if (ctx.fileVersion < 204) bShowNumber = 1;
    return true;
}

void cPlayKind::Describe(cFieldList& f)
{
    f.Field("bRanking", bRanking);
}

bool cPlayKind::ReadExtra(ByteReader& r, const cReadContext&)
{
    return ReadByteVector(r, vRankKind);
}

void cPlayKind::WriteExtra(ByteWriter& w) const
{
    WriteByteVector(w, vRankKind);
}

void cPlayKind::ExtraToJson(nlohmann::json& out) const
{
    out["vRankKind"] = vRankKind;
}

// A JSON object without vRankKind keeps the current list, which is five zeros for a new record.
bool cPlayKind::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    auto it = in.find("vRankKind");
    return it == in.end() || ByteListFromJson(vRankKind, *it, "vRankKind", error);
}

void cMenuItem::Describe(cFieldList& f)
{
    f.Field("bShown", bShown);
    f.String("strText", strText);
}

void cIniKey::Describe(cFieldList& f)
{
    f.Field("nKeyOpt", nKeyOpt);
    f.String("strKey", strKey);
    f.Field("nDefault", nDefault);
    f.String("strDefault", strDefault);
}

}  // namespace ulv
