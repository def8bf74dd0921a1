/*
 * Reads, writes and converts the block and item entries of a palette beyond the fields each class
 * lists in Describe. Reading an entry takes its position, inherit flags and lists in ReadExtra,
 * then shifts pre-219 shot images, then copies the flagged groups from the inherited entry
 * (InheritGroups calling CopyGroup), then runs Validate unless the read context asks for
 * validation later. Validate repairs broken references and out-of-range values in place and notes
 * each change rather than failing the read. The JSON hooks accept a missing key and leave that
 * field as it was.
 */
#include "data/PaletteEntries.h"

#include "data/Database.h"
#include "data/Palette.h"
#include "data/RecordJson.h"

#include <algorithm>

namespace ulv {

// Example: a version-218 file with a shot image 5 becomes 6, and 119 stays 119 because the result
// is capped at the last of the 120 images; block, item and character images are never moved.
void ShiftShotImage(uint32_t fileVersion, uint8_t imageKind, int16_t& imageNo)
{
    if (fileVersion < 219 && imageKind == IMG_SHOT) imageNo = static_cast<int16_t>(std::min(imageNo + 1, 119));
}

// Both values are stored as unsigned 16-bit words and cast back, so a negative position written by
// WriteExtra (-1 as 65535) reads back unchanged.
void ReadPosition(ByteReader& r, int16_t& x, int16_t& y)
{
    x = static_cast<int16_t>(r.U16());
    y = static_cast<int16_t>(r.U16());
}

// A missing key is not an error and leaves `out` untouched; a present value must be an integer in
// the int16 range, so 40000 or 1.5 fails with a message naming the key.
bool EntryJsonInt16(const nlohmann::json& in, const char* key, int16_t& out, std::string& error)
{
    auto it = in.find(key);
    if (it == in.end()) return true;
    if (!it->is_number_integer() || it->get<int64_t>() < INT16_MIN || it->get<int64_t>() > INT16_MAX) {
        error = std::string(key) + ": expected a 16-bit whole number";
        return false;
    }
    out = static_cast<int16_t>(it->get<int64_t>());
    return true;
}

namespace {

// Like JsonBytes below, a missing key succeeds and keeps the current list; only a present value
// that ListFromJson rejects fails.
template <class T>
bool JsonList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ListFromJson(out, *it, key, error);
}

bool JsonBytes(const nlohmann::json& in, const char* key, std::vector<uint8_t>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ByteListFromJson(out, *it, key, error);
}

}  // namespace

// cEdBlock

void cEdBlock::Describe(cFieldList& f)
{
    f.Field("nInheritSrc", nInheritSrc);
    f.Field("nInheritNo", nInheritNo);
    f.Field("nAppearMode", nAppearMode);
    f.Field("bAppearOnce", bAppearOnce);
    f.Field("nImageNo", nImageNo);
    f.Field("nImageKind", nImageKind);
    f.Field("nAnimeNo", nAnimeNo);
    f.Field("nDrawLayer", nDrawLayer);
    f.Field("bHidden", bHidden);
    f.Field("bMark", bMark);
    f.Field("nMarkNo", nMarkNo);
    f.Field("nHitType", nHitType);
    f.Field("nPassGroup", nPassGroup);
    f.Field("nFootAction", nFootAction);
    f.Field("nFootParam", nFootParam);
    f.Field("nItemSrc", nItemSrc);
    f.Field("nItemNo", nItemNo);
    f.Field("bFixed", bFixed);
    f.String("strName", strName);
}

bool cEdBlock::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    ReadPosition(r, nPosX, nPosY);
    // Inherit flags come before the condition list in the stream, the same order WriteExtra uses.
    if (!ReadByteVector(r, vInherit) || !ReadRecordList(r, ctx, vAppearCond)) return false;
    // The shift runs before inheritance, so an image group copied from an entry that was itself
    // shifted when read is not shifted a second time.
    ShiftShotImage(ctx.fileVersion, nImageKind, nImageNo);
    ApplyInheritance(ctx);
    // When validation is deferred, cPaletteFile::Finish is what validates every entry.
    if (!ctx.validateLater) Validate(ctx);
    return true;
}

void cEdBlock::WriteExtra(ByteWriter& w) const
{
    w.U16(static_cast<uint16_t>(nPosX));
    w.U16(static_cast<uint16_t>(nPosY));
    WriteByteVector(w, vInherit);
    WriteRecordList(w, vAppearCond);
}

void cEdBlock::ExtraToJson(nlohmann::json& out) const
{
    out["nPosX"] = nPosX;
    out["nPosY"] = nPosY;
    out["vInherit"] = vInherit;
    out["vAppearCond"] = ListToJson(vAppearCond);
}

bool cEdBlock::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return EntryJsonInt16(in, "nPosX", nPosX, error) && EntryJsonInt16(in, "nPosY", nPosY, error) &&
           JsonBytes(in, "vInherit", vInherit, error) && JsonList(in, "vAppearCond", vAppearCond, error);
}

// Group numbers are the indexes into vInherit; a block has 11 (0..10), and any other number copies
// nothing.
void cEdBlock::CopyGroup(int g, const cEdBlock& s)
{
    switch (g) {
    case 0: strName = s.strName; break;
    case 1:
        vAppearCond = s.vAppearCond;
        nAppearMode = s.nAppearMode;
        bAppearOnce = s.bAppearOnce;
        break;
    case 2:
        nImageKind = s.nImageKind;
        nImageNo = s.nImageNo;
        nAnimeNo = s.nAnimeNo;
        break;
    case 3: nDrawLayer = s.nDrawLayer; break;
    case 4: bHidden = s.bHidden; break;
    case 5:
        bMark = s.bMark;
        nMarkNo = s.nMarkNo;
        break;
    case 6: nHitType = s.nHitType; break;
    case 7: nPassGroup = s.nPassGroup; break;
    case 8:
        nFootAction = s.nFootAction;
        nFootParam = s.nFootParam;
        break;
    case 9:
        nItemSrc = s.nItemSrc;
        nItemNo = s.nItemNo;
        break;
    case 10: bFixed = s.bFixed; break;
    default: break;
    }
}

void cEdBlock::ApplyInheritance(const cReadContext& ctx)
{
    InheritGroups(*this, ctx);
}

// Runs after inheritance, so inherited values are checked too.
void cEdBlock::Validate(const cReadContext& ctx)
{
    ValidateInheritance(*this, ctx);
    // A reference into a palette the reader does not know is left as it is, since there is nothing
    // to check it against.
    if (nItemSrc != PAL_NONE) {
        bool known = false;
        const std::vector<cEdItem>* items = ReferencedList<cEdItem>(nItemSrc, ctx, known);
        if (known && !InList(items, nItemNo)) {
            NoteBrokenReference("item reference %d/%d outside the item list: now none", nItemSrc, nItemNo);
            nItemSrc = PAL_NONE;
            nItemNo = 0;
        }
    }
    if (nImageNo == 0) {
        // An empty cell is never solid and never protected.
        nHitType = 0;
        bFixed = 0;
    }
}

// cEdItem

void cEdItem::Describe(cFieldList& f)
{
    f.Field("nInheritSrc", nInheritSrc);
    f.Field("nInheritNo", nInheritNo);
    f.Field("nAppearMode", nAppearMode);
    f.Field("bAppearOnce", bAppearOnce);
    f.Field("nItemProp2", nItemProp2);
    f.Field("nItemProp3", nItemProp3);
    f.Field("nImageNo", nImageNo);
    f.Field("nImageKind", nImageKind);
    f.Field("nAnimeNo", nAnimeNo);
    f.Field("nItemZ", nItemZ);
    f.Field("bItemHidden", bItemHidden);
    f.Field("bItemMark", bItemMark);
    f.Field("nItemMarkNo", nItemMarkNo);
    f.Field("bTakeEffect", bTakeEffect);
    f.Field("nTakeMode", nTakeMode);
    f.Field("nItemScale", nItemScale);
    f.Field("nSoundNo", nSoundNo);
    f.String("strName", strName);
}

bool cEdItem::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    ReadPosition(r, nPosX, nPosY);
    if (!ReadByteVector(r, vInherit) || !ReadRecordList(r, ctx, vAppearCond) || !ReadRecordList(r, ctx, vCmd))
        return false;
    ShiftShotImage(ctx.fileVersion, nImageKind, nImageNo);
    ApplyInheritance(ctx);
    if (!ctx.validateLater) Validate(ctx);
    return true;
}

void cEdItem::WriteExtra(ByteWriter& w) const
{
    w.U16(static_cast<uint16_t>(nPosX));
    w.U16(static_cast<uint16_t>(nPosY));
    WriteByteVector(w, vInherit);
    WriteRecordList(w, vAppearCond);
    WriteRecordList(w, vCmd);
}

void cEdItem::ExtraToJson(nlohmann::json& out) const
{
    out["nPosX"] = nPosX;
    out["nPosY"] = nPosY;
    out["vInherit"] = vInherit;
    out["vAppearCond"] = ListToJson(vAppearCond);
    out["vCmd"] = ListToJson(vCmd);
}

bool cEdItem::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return EntryJsonInt16(in, "nPosX", nPosX, error) && EntryJsonInt16(in, "nPosY", nPosY, error) &&
           JsonBytes(in, "vInherit", vInherit, error) && JsonList(in, "vAppearCond", vAppearCond, error) &&
           JsonList(in, "vCmd", vCmd, error);
}

// An item has 13 groups (0..12); group 12 copies the whole command list.
void cEdItem::CopyGroup(int g, const cEdItem& s)
{
    switch (g) {
    case 0: strName = s.strName; break;
    case 1:
        vAppearCond = s.vAppearCond;
        nAppearMode = s.nAppearMode;
        bAppearOnce = s.bAppearOnce;
        break;
    case 2: nItemProp2 = s.nItemProp2; break;
    case 3: nItemProp3 = s.nItemProp3; break;
    case 4:
        nImageKind = s.nImageKind;
        nImageNo = s.nImageNo;
        nAnimeNo = s.nAnimeNo;
        break;
    case 5: nItemZ = s.nItemZ; break;
    case 6: bItemHidden = s.bItemHidden; break;
    case 7:
        bItemMark = s.bItemMark;
        nItemMarkNo = s.nItemMarkNo;
        break;
    case 8: nItemScale = s.nItemScale; break;
    case 9: nTakeMode = s.nTakeMode; break;
    case 10: bTakeEffect = s.bTakeEffect; break;
    case 11: nSoundNo = s.nSoundNo; break;
    case 12: vCmd = s.vCmd; break;
    default: break;
    }
}

void cEdItem::ApplyInheritance(const cReadContext& ctx)
{
    InheritGroups(*this, ctx);
}

void cEdItem::Validate(const cReadContext& ctx)
{
    ValidateInheritance(*this, ctx);
    // Example: a scale of 0 becomes 1 and 15 becomes 10.
    if (nItemScale < 1 || nItemScale > 10) {
        // The labels go up to ×100; a larger size would scale the item past
        // anything the stage can hold.
        NoteCorrection("nItemScale %d outside 1..10", nItemScale);
        nItemScale = static_cast<uint8_t>(std::clamp<int>(nItemScale, 1, 10));
    }
    const cDatabase& db = Database();
    // Sounds are only checked once the database is loaded; 0 means no sound and is always kept.
    if (db.bLoaded && nSoundNo != 0 && !db.vSound.InRange(nSoundNo)) {
        NoteBrokenReference("nSoundNo %d outside the %zu sounds: now 0", nSoundNo, db.vSound.size());
        nSoundNo = 0;
    }
}

}  // namespace ulv
