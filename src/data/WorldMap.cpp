/*
 * Stores and checks the world map: chip kinds, the cell table, spots and the entries inside each
 * spot. Cells are row-major with a row stride of 1 << nShift, so cell (x, y) sits at x + (y <<
 * nShift). Binary and JSON reads both fill the lists, refuse a map whose geometry does not fit its
 * cell table, then Normalize out-of-range values. CellIndex and ChipAt clamp their coordinates
 * before looking up a cell. WorldMap() is the single shared map.
 */
#include "data/WorldMap.h"

#include "core/Report.h"
#include "data/RecordJson.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ulv {

namespace {

// The last index of a row or column count; 0 for an empty or damaged count.
int32_t LastIndex(int32_t count)
{
    return count > 0 ? count - 1 : 0;
}

// A missing key keeps the current list; a malformed one fails with `error` set.
template <class T>
bool ReadList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ListFromJson(out, *it, key, error);
}

}  // namespace

void cMapChip::Describe(cFieldList& f)
{
    f.Field("nChipOpt", nChipOpt);
    f.Field("bBlocked", bBlocked);
    f.Field("nChipImage", nChipImage);
    f.String("strName", strName);
    f.String("strText", strText);
}

void cMapEntry::Describe(cFieldList& f)
{
    f.Field("nKind", nKind);
    f.Field("nIcon", nIcon);
    f.Field("nMapStageNo", nMapStageNo);
    f.Field("bNeedConfirm", bNeedConfirm);
    f.Field("bReenter", bReenter);
    f.Field("nEntryOpt6", nEntryOpt6);
    f.Field("nNeedStage", nNeedStage);
    f.Field("nNeedVar", nNeedVar);
    f.Field("nNeedValue", nNeedValue);
    f.Field("nNeedCmp", nNeedCmp);
    f.Field("nNeedScore", nNeedScore, 209);
    f.Field("bStartPos", bStartPos, 758);
    f.Field("nStartX", nStartX, 758);
    f.Field("nStartY", nStartY, 758);
    f.String("strName", strName);
    f.String("strStageFile", strStageFile);
}

// Files up to version 208 lack nNeedScore, so it is reset to 0 for them.
bool cMapEntry::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    if (ctx.fileVersion <= 208) nNeedScore = 0;
    return true;
}

void cMapSpot::Describe(cFieldList& f)
{
    f.Field("nX", nX);
    f.Field("nY", nY);
    f.String("strSpotText", strSpotText);
}

// A spot's entries are stored as a record list right after its own fields.
bool cMapSpot::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    return ReadRecordList(r, ctx, vEntry);
}

void cMapSpot::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vEntry);
}

void cMapSpot::ExtraToJson(nlohmann::json& out) const
{
    out["vEntry"] = ListToJson(vEntry);
}

bool cMapSpot::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return ReadList(in, "vEntry", vEntry, error);
}

void cWorldMap::Describe(cFieldList& f)
{
    f.Field("nWidth", nWidth);
    f.Field("nHeight", nHeight);
    f.Field("nStride", nStride);
    f.Field("nShift", nShift);
    f.Field("nStartX", nStartX);
    f.Field("nStartY", nStartY);
    f.Field("nBackColor", nBackColor);
    f.Field("bMapPicture", bMapPicture);
    f.String("strMapText", strMapText);
    f.String("strMapPicture", strMapPicture);
}

// The four lists must be read in the order WriteExtra writes them.
bool cWorldMap::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    if (!ReadRecordList(r, ctx, vChip) || !ReadIntVector(r, vCell) || !ReadRecordList(r, ctx, vSpot) ||
        !ReadRecordList(r, ctx, vSpotSpare))
        return false;
    if (ctx.fileVersion < 812) {
        // Older maps had ten fixed chip kinds: five blocked, five open.
        vChip.resize(10);
        for (int i = 0; i < 10; ++i) {
            cMapChip& c = vChip[static_cast<size_t>(i)];
            // In these converted maps each chip's image number is its kind number.
            c.nChipImage = i;
            c.bBlocked = i < 5 ? 1 : 0;
            c.strName = i < 5 ? "\x88\xDA\x93\xAE\x95\x73\x89\xC2" : "\x88\xDA\x93\xAE\x89\xC2";  // 移動不可 / 移動可
            c.strText.clear();
        }
    }
    // r.Fail() marks the reader itself as failed as well as returning false.
    if (std::string fault = GeometryFault(); !fault.empty()) {
        Report("world map refused: %s", fault.c_str());
        r.Fail();
        return false;
    }
    Normalize();
    return true;
}

std::string cWorldMap::GeometryFault() const
{
    // Example: width 20, height 15, shift 5 gives a stride of 32 and needs 14*32+20 = 468 cells,
    // since the last row is not padded. Width 40 with shift 5 is refused because 40 > 32. A shift
    // of at most 16 allows up to 65536 columns.
    if (nWidth < 0 || nHeight < 0) return Format("size %d x %d", nWidth, nHeight);
    if (nShift < 0 || nShift > 16) return Format("row shift %d outside 0..16", nShift);
    if (nWidth > (1 << nShift)) return Format("row shift %d too small for %d columns", nShift, nWidth);
    // A map with no rows or no columns needs no cells.
    if (nWidth == 0 || nHeight == 0) return {};
    const long long need = (static_cast<long long>(nHeight - 1) << nShift) + nWidth;
    if (static_cast<long long>(vCell.size()) < need)
        return Format("cell table of %zu entries for %d x %d cells (row shift %d)", vCell.size(), nWidth, nHeight,
                      nShift);
    return {};
}

void cWorldMap::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vChip);
    WriteIntVector(w, vCell);
    WriteRecordList(w, vSpot);
    WriteRecordList(w, vSpotSpare);
}

void cWorldMap::ExtraToJson(nlohmann::json& out) const
{
    out["vChip"] = ListToJson(vChip);
    out["vCell"] = vCell;
    out["vSpot"] = ListToJson(vSpot);
    out["vSpotSpare"] = ListToJson(vSpotSpare);
}

// Same checks as the binary read. A missing vCell keeps the current table, and the refusal text is
// returned in `error`.
bool cWorldMap::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    auto cells = in.find("vCell");
    if (!ReadList(in, "vChip", vChip, error) || (cells != in.end() && !IntListFromJson(vCell, *cells, "vCell", error)) ||
        !ReadList(in, "vSpot", vSpot, error) || !ReadList(in, "vSpotSpare", vSpotSpare, error))
        return false;
    error = GeometryFault();
    if (!error.empty()) return false;
    Normalize();
    return true;
}

// Clamps the start position into the map, resets to chip 0 any in-map cell holding a chip number
// the chip list lacks, and removes spots outside the map.
void cWorldMap::Normalize()
{
    // Out of range means outside 0..size-1: negative values too.
    nStartX = std::clamp(nStartX, 0, LastIndex(nWidth));
    nStartY = std::clamp(nStartY, 0, LastIndex(nHeight));
    // Walk the cell table rather than the rows and columns the file claims:
    // a damaged size must not turn into billions of steps.
    const auto chips = static_cast<int32_t>(vChip.size());
    // Both read paths have already limited nShift to 0..16; the clamp only keeps the shift valid
    // if Normalize runs on other values.
    const int shift = std::clamp(nShift, 0, 31);
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    for (size_t i = 0; i < vCell.size(); ++i) {
        // Example with shift 5: i = 70 gives x = 6 and y = 2. Padding cells with x at or past
        // nWidth are left untouched.
        uint64_t x = i & mask, y = i >> shift;
        if (x >= static_cast<uint64_t>(std::max(nWidth, 0)) || y >= static_cast<uint64_t>(std::max(nHeight, 0))) continue;
        int32_t& chip = vCell[i];
        if (chip < 0 || chip >= chips) chip = 0;
    }
    std::erase_if(vSpot, [this](const cMapSpot& s) { return s.nX < 0 || s.nX >= nWidth || s.nY < 0 || s.nY >= nHeight; });
}

// The first spot at (x, y), or nullptr when none is there.
const cMapSpot* cWorldMap::FindSpot(int x, int y) const
{
    for (const cMapSpot& s : vSpot)
        if (s.nX == x && s.nY == y) return &s;
    return nullptr;
}

// Example: width 20, height 15, shift 5 and (25, 20) give cx 19 and cy 14, so 19 + (14 << 5) =
// 467.
long long cWorldMap::CellIndex(int x, int y) const
{
    long long cx = std::clamp<long long>(x, 0, LastIndex(nWidth));
    // A negative y maps to row 0.
    if (y < 0) return cx;
    long long cy = std::min<long long>(y, LastIndex(nHeight));
    int shift = std::clamp(nShift, 0, 31);  // a damaged shift never shifts past the word
    return cx + (cy << shift);
}

// An index outside the cell table reads as chip 0.
int32_t cWorldMap::ChipAt(int x, int y) const
{
    long long i = CellIndex(x, y);
    return i >= 0 && i < static_cast<long long>(vCell.size()) ? vCell[static_cast<size_t>(i)] : 0;
}

cWorldMap& WorldMap()
{
    static cWorldMap map;
    return map;
}

}  // namespace ulv
