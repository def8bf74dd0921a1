/*
 * Reads and writes a palette file of block, character and item entries. While reading, the entries
 * may inherit from entries before them. Reading gives the entries a context that points at this
 * file's own lists and defers validation. Finish then resets entry zero, clears the inherit flags,
 * ensures the minimum size and validates every entry. Writing pads each list to two entries.
 * LoadCommonPalette reads into a temporary, strips the test-play-only flows unless it is a test
 * play, and replaces the shared common palette only on success.
 */
#include "data/Palette.h"

#include "data/RecordJson.h"

namespace ulv {

namespace {

template <class T>
bool JsonList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ListFromJson(out, *it, key, error);
}

// The entries are self-contained once read: their inherit flags are done.
template <class T>
void FinishList(std::vector<T>& list, const char* name, const cReadContext& ctx)
{
    ResetEntryZero(list);
    for (T& e : list) std::fill(e.vInherit.begin(), e.vInherit.end(), 0);
    EnsureMinimum(list);
    for (size_t i = 0; i < list.size(); ++i) {
        // Each Validate call runs while a cCorrectionPlace with the list name and index is alive.
        cCorrectionPlace place(name, i);
        list[i].Validate(ctx);
    }
}

template <class T>
bool ReadPaletteList(ByteReader& r, const cReadContext& ctx, std::vector<T>& list, const char* name)
{
    list.clear();
    int32_t n = r.I32();
    // Checked before resize: the count may not be negative, and the check treats each entry as
    // needing at least 8 bytes. For example, 1000 entries with 7000 bytes left fails. Using 64
    // bits keeps the product from overflowing.
    if (r.Failed() || n < 0 || static_cast<uint64_t>(n) * 8 > r.Remaining()) {
        r.Fail();
        return false;
    }
    list.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < list.size(); ++i) {
        cCorrectionPlace place(name, i);
        if (!list[i].Read(r, ctx)) return false;
    }
    return true;
}

}  // namespace

const cEdItem* FindItemEntry(const cPaletteView* common, const cPaletteView* stage, int source, long long index)
{
    // Any source other than PAL_COMMON or PAL_STAGE gives null, as does an index outside the
    // chosen item list.
    const cPaletteView* view = source == PAL_COMMON ? common : source == PAL_STAGE ? stage : nullptr;
    if (!view || !InList(view->item, index)) return nullptr;
    return &(*view->item)[static_cast<size_t>(index)];
}

bool cPaletteFile::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // The entries of this file inherit from the entries before them.
    cPaletteView self = View();
    // The copy keeps the caller's context unchanged. self points at this file's own lists, so
    // later entries can reach earlier ones. Validation waits for Finish, after all three lists
    // have been read.
    cReadContext inner = ctx;
    inner.commonPalette = &self;
    inner.validateLater = true;
    if (!ReadPaletteList(r, inner, vBlock, "vBlock") || !ReadPaletteList(r, inner, vChara, "vChara") ||
        !ReadPaletteList(r, inner, vItem, "vItem"))
        return false;
    Finish(inner);
    return true;
}

void cPaletteFile::Finish(const cReadContext& ctx)
{
    FinishList(vBlock, "vBlock", ctx);
    FinishList(vChara, "vChara", ctx);
    FinishList(vItem, "vItem", ctx);
}

void cPaletteFile::WriteExtra(ByteWriter& w) const
{
    // Written with the two-entry minimum, as every palette is loaded.
    auto write = [&w](const auto& list) {
        using T = typename std::decay_t<decltype(list)>::value_type;
        // For example, an empty list writes the count 2 followed by two default entries, while a
        // list of 5 writes 5 entries.
        w.I32(static_cast<int32_t>(std::max<size_t>(list.size(), 2)));
        for (const T& e : list) e.Write(w);
        for (size_t i = list.size(); i < 2; ++i) T{}.Write(w);
    };
    write(vBlock);
    write(vChara);
    write(vItem);
}

void cPaletteFile::ExtraToJson(nlohmann::json& out) const
{
    out["vBlock"] = ListToJson(vBlock);
    out["vChara"] = ListToJson(vChara);
    out["vItem"] = ListToJson(vItem);
}

bool cPaletteFile::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return JsonList(in, "vBlock", vBlock, error) && JsonList(in, "vChara", vChara, error) &&
           JsonList(in, "vItem", vItem, error);
}

void cPaletteFile::PrepareForPlay(bool testPlay)
{
    // A test play keeps the flows that exist only for test play.
    if (testPlay) return;
    for (cEdChara& c : vChara) RemoveTestPlayFlows(c.vFlow);
    for (cEdItem& i : vItem)
        for (cFlowCmd& cmd : i.vCmd) RemoveTestPlayFlows(cmd.vAddFlow);
}

cPaletteFile& CommonPalette()
{
    static cPaletteFile palette;
    return palette;
}

bool LoadCommonPalette(const std::string& cp932Path, bool testPlay)
{
    // The file is loaded into a temporary, so a failed load leaves the current common palette
    // untouched.
    cPaletteFile fresh;
    if (!LoadRecordFile(fresh, cp932Path)) return false;
    fresh.PrepareForPlay(testPlay);
    CommonPalette() = std::move(fresh);
    return true;
}

}  // namespace ulv
