/*
 * Reads, writes and converts the condition records. cCond describes its fields in one of two
 * layouts chosen by the file version, and ReadExtra passes the file version to Convert, which
 * remaps values from older files one step at a time. A cCondList carries its own vCond list, and a
 * cKeyCond carries a byte vector of key states. In both, a missing JSON key keeps the current
 * list.
 */
#include "data/Cond.h"

#include "core/Report.h"
#include "data/RecordJson.h"

namespace ulv {

void cCond::Describe(cFieldList& f)
{
    // Files before version 110 use the old layout. The early return leaves the random range and
    // all the side and right-hand fields at their defaults.
    if (f.Version() < 110) {
        // The first layout: kind, value, two 16-bit values nobody reads, the
        // comparison, from version 43 the percentage switch, the shape.
        f.Field("nCondKind", nCondKind);
        f.Field("nValue", nValue);
        f.Discard("nOld1", 2, 1, 0, 109);
        f.Discard("nOld2", 2, 1, 0, 109);
        f.Field("nOp", nOp);
        f.Field("bPercent", bPercent, 43);
        f.Field("nShape", nShape);
        return;
    }
    f.Field("nCondKind", nCondKind);
    f.Field("nValue", nValue);
    f.Field("nRandMin", nRandMin);
    f.Field("nRandMax", nRandMax);
    f.Field("nWho", nWho);
    f.Field("nWhat", nWhat);
    f.Field("nLeftKind", nLeftKind);
    f.Field("nVarKind", nVarKind);
    f.Field("nIndex", nIndex);
    f.Field("nRightKind", nRightKind);
    f.Field("nRightWho", nRightWho);
    f.Field("nRightWhat", nRightWhat);
    f.Field("nRightVarKind", nRightVarKind);
    f.Field("nRightIndex", nRightIndex);
    f.Field("nOp", nOp);
    f.Field("bPercent", bPercent);
    f.Field("nShape", nShape);
}

bool cCond::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    Convert(ctx.fileVersion);
    return true;
}

void cCond::Convert(uint32_t v)
{
    // Each step below fires only for files older than its threshold, so the steps stack in order.
    // Example: a version-150 condition of kind 5 becomes kind 7 in the first step, then takes nWho
    // 0, nLeftKind 0, nRightKind 1 and nRightWho 1 from the kind-7 steps.
    if (v >= DATA_VERSION) return;
    // Status numbers that gained an entry: every number from `at` up moves
    // one place, on whichever side names a character status.
    auto shiftStatus = [this](int at) {
        // A side names a character status when the left kind is 0 or the right kind is 2; who 2 is
        // skipped on both sides.
        if (nLeftKind == 0 && nWho != 2 && nWhat >= at) ++nWhat;
        if (nRightKind == 2 && nRightWho != 2 && nRightWhat >= at) ++nRightWhat;
    };
    if (v < 160 && nCondKind >= 5) nCondKind = static_cast<uint8_t>(nCondKind + 2);
    // For kind 6 with nWhat 2, comparisons 0 and 1 trade places; larger nOp values are left alone.
    if (v < 161 && nCondKind == 6 && nWhat == 2 && nOp <= 1) nOp = static_cast<uint8_t>(1 - nOp);
    if (v < 168 && nCondKind == 4) shiftStatus(10);
    if (v < 203 && nCondKind == 4) shiftStatus(5);
    if (v < 210 && nCondKind == 5 && nWho != 2 && nWhat >= 6) ++nWhat;
    if (v < 657 && nCondKind == 7) nWho = 0;
    if (v < 745 && nCondKind == 7) nLeftKind = 0;
    if (v < 746 && nCondKind == 7) {
        nRightKind = 1;
        nRightWho = 1;
    }
    // Four target slots replaced the single target (who 1): later choices moved up by three.
    if (v < 767 && (nCondKind == 4 || nCondKind == 5)) {
        // Example: who 2 becomes 5 and who 4 becomes 7, while 0 and 1 stay as they are.
        if (nWho >= 2) nWho = static_cast<uint8_t>(nWho + 3);
        if (nRightWho >= 2) nRightWho = static_cast<uint8_t>(nRightWho + 3);
    }
}

void cCondList::Describe(cFieldList& f)
{
    f.Field("bEnabled", bEnabled);
    f.Field("nMode", nMode);
}

bool cCondList::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // Files before version 766 store no conditions here, so vCond keeps what it held.
    if (ctx.fileVersion < 766) return true;
    return ReadRecordList(r, ctx, vCond);
}

void cCondList::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vCond);
}

void cCondList::ExtraToJson(nlohmann::json& out) const
{
    out["vCond"] = ListToJson(vCond);
}

bool cCondList::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    auto it = in.find("vCond");
    // A missing vCond is not an error and leaves the list unchanged.
    return it == in.end() || ListFromJson(vCond, *it, "vCond", error);
}

void cKeyCond::Describe(cFieldList& f)
{
    f.Field("bRelative", bRelative);
    f.Field("nMinHold", nMinHold);
    f.Field("nMaxHold", nMaxHold);
    f.Field("bAnyHold", bAnyHold);
    f.Field("nKeyMode", nKeyMode);
}

bool cKeyCond::ReadExtra(ByteReader& r, const cReadContext&)
{
    if (!ReadByteVector(r, vKey)) return false;
    // Extra keys are only reported; they stay in vKey so that writing gives them back.
    if (vKey.size() > static_cast<size_t>(kKeyCondKeys))
        Report("key condition with %zu keys: only the first %d are tested", vKey.size(), kKeyCondKeys);
    return true;
}

void cKeyCond::WriteExtra(ByteWriter& w) const
{
    WriteByteVector(w, vKey);
}

void cKeyCond::ExtraToJson(nlohmann::json& out) const
{
    out["vKey"] = vKey;
}

bool cKeyCond::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    auto it = in.find("vKey");
    if (it == in.end()) return true;
    if (!it->is_array()) {
        error = "vKey: expected an array";
        return false;
    }
    // The keys are collected into a temporary, so a bad element leaves vKey untouched.
    std::vector<uint8_t> keys;
    for (const auto& k : *it) {
        // A value such as -1, 256 or 1.5 fails the check.
        if (!k.is_number_integer() || k.get<int64_t>() < 0 || k.get<int64_t>() > 255) {
            error = "vKey: expected whole numbers 0..255";
            return false;
        }
        keys.push_back(static_cast<uint8_t>(k.get<int64_t>()));
    }
    vKey = std::move(keys);
    return true;
}

}  // namespace ulv
