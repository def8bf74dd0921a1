// Palettes: the common palette file (data\CommonPalette.cplt4) and the
// operations the common palette and the stage palette share: resolving a
// palette reference, resetting entry 0, the two-entry minimum.
#pragma once

#include "data/CharaEntry.h"
#include "data/Corrections.h"
#include "data/PaletteEntries.h"

#include <vector>

namespace ulv {

// The three lists of one palette, as inheritance and references see them.
struct cPaletteView {
    const std::vector<cEdBlock>* block = nullptr;
    const std::vector<cEdChara>* chara = nullptr;
    const std::vector<cEdItem>* item = nullptr;

    const std::vector<cEdBlock>* List(const cEdBlock*) const { return block; }
    const std::vector<cEdChara>* List(const cEdChara*) const { return chara; }
    const std::vector<cEdItem>* List(const cEdItem*) const { return item; }
};

// The list a palette source names for entries of class T. `known` is false
// when the reader does not know that palette (nothing can be checked).
template <class T>
const std::vector<T>* ReferencedList(uint8_t source, const cReadContext& ctx, bool& known)
{
    const cPaletteView* view = source == PAL_COMMON ? ctx.commonPalette
                               : source == PAL_STAGE ? ctx.stagePalette
                                                     : nullptr;
    known = (source != PAL_COMMON && source != PAL_STAGE) || view != nullptr;
    return view ? view->List(static_cast<const T*>(nullptr)) : nullptr;
}

template <class T>
bool InList(const std::vector<T>* list, long long index)
{
    return list && index >= 0 && index < static_cast<long long>(list->size());
}

// Takes every group whose flag is set from the inherited entry. A source
// outside its list is dropped without copying.
template <class T>
void InheritGroups(T& e, const cReadContext& ctx)
{
    if (e.nInheritNo == 0 || e.nInheritSrc == PAL_NONE) return;
    if (e.nInheritSrc != PAL_COMMON && e.nInheritSrc != PAL_STAGE) return;
    bool known = false;
    const std::vector<T>* list = ReferencedList<T>(e.nInheritSrc, ctx, known);
    if (!known) return;
    if (!InList(list, e.nInheritNo)) {
        NoteBrokenReference("inherits from entry %d of palette %d, which does not exist: not inherited", e.nInheritNo,
                       e.nInheritSrc);
        e.nInheritSrc = PAL_NONE;
        return;
    }
    const T& src = (*list)[static_cast<size_t>(e.nInheritNo)];
    if (&src == &e) return;
    for (size_t g = 0; g < e.vInherit.size() && g < static_cast<size_t>(T::kGroups); ++g)
        if (e.vInherit[g]) e.CopyGroup(static_cast<int>(g), src);
}

// An inheritance reference outside its list becomes "継承しない".
template <class T>
void ValidateInheritance(T& e, const cReadContext& ctx)
{
    if (e.nInheritSrc == PAL_NONE) return;
    bool known = false;
    const std::vector<T>* list = ReferencedList<T>(e.nInheritSrc, ctx, known);
    if (!known || InList(list, e.nInheritNo)) return;
    NoteBrokenReference("inheritance source %d entry %d outside its list: now none", e.nInheritSrc, e.nInheritNo);
    e.nInheritSrc = PAL_NONE;
    e.nInheritNo = 0;
}

// Entry 0 of a loaded palette list is the empty entry with the defaults.
template <class T>
void ResetEntryZero(std::vector<T>& list)
{
    if (!list.empty()) list[0] = T{};
}

// A palette list has at least two entries: the empty one and one more.
template <class T>
void EnsureMinimum(std::vector<T>& list)
{
    if (list.size() < 2) list.resize(2);
}

// The item entry a block or a shot names (1 common, 2 stage palette), or
// nullptr for another source or an index outside the list.
const cEdItem* FindItemEntry(const cPaletteView* common, const cPaletteView* stage, int source, long long index);

// data\CommonPalette.cplt4: blocks, characters and items shared by every
// stage of the project.
class cPaletteFile : public cRecord {
public:
    std::vector<cEdBlock> vBlock;
    std::vector<cEdChara> vChara;
    std::vector<cEdItem> vItem;

    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    // The palette as entries that inherit from it see it.
    cPaletteView View() const { return {&vBlock, &vChara, &vItem}; }
    // Entry 0 reset, inherit flags cleared, two entries at least, every
    // entry validated.
    void Finish(const cReadContext& ctx);
    // Drops the flows that exist only in an editor test play (unless this
    // is one).
    void PrepareForPlay(bool testPlay);
};

// The process-wide common palette.
cPaletteFile& CommonPalette();
// Loads data\CommonPalette.cplt4 (or `path`) into the common palette; the
// live palette is left as it was when the load fails.
bool LoadCommonPalette(const std::string& cp932Path, bool testPlay);

}  // namespace ulv
