// Creating and placing items, and the per-frame logic of their pictures.
#include "stage/world/Item.h"

#include "data/Database.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <span>

namespace ulv {

namespace {

constexpr int32_t kImage = 32;

// A side of the item box: a setting that is not positive or is larger than
// the image stands for the whole image side.
int32_t BoxSide(int32_t v) { return v <= 0 || v > kImage ? kImage : v; }

// Animation 0 is none: the picture stays on its first cell.
void StartAnime(cAnimPlayer& anim, int16_t anime, int32_t& pattern)
{
    const auto& list = Database().vAnime;
    if (anime > 0 && static_cast<size_t>(anime) < list.size()) {
        anim.SetList(std::span<const cDbAnime>(list.data(), list.size()));
        anim.SetAnime(anime, true);
    } else {
        anim.SetList({});
    }
    pattern = std::max(anim.Pattern(), 0);
}

}  // namespace

void cItem::SetImagePos(const cStageWorld& w, double x, double y)
{
    // The stage boundary: the box stays inside the map and its margins.
    const double maxLeft = std::max<double>(w.sx.nExtent - nWidth, 0);
    const double maxTop = std::max<double>(w.sy.nExtent - nHeight, 0);
    dLeft = std::clamp(x + nBoxOfsX, 0.0, maxLeft);
    dTop = std::clamp(y + nBoxOfsY, 0.0, maxTop);
    dRight = dLeft + nWidth - 1;
    dBottom = dTop + nHeight - 1;
}

void cItem::SetCentre(const cStageWorld& w, double x, double y)
{
    SetImagePos(w, x - ImageSize() / 2.0, y - ImageSize() / 2.0);
}

std::unique_ptr<cItem> CreateItem(const cStageWorld& w, int32_t serial, const cEdItem& e, bool carried)
{
    auto item = std::make_unique<cItem>();
    item->nSerial = serial;
    item->entry = e;
    item->bCarried = carried ? 1 : 0;
    item->nScale = std::max<int32_t>(e.nItemScale, 1);
    item->nWidth = BoxSide(w.hitCfg[kItemBoxCfg]) * item->nScale;
    item->nHeight = BoxSide(w.hitCfg[kItemBoxCfg + 1]) * item->nScale;
    item->nBoxOfsX = (item->ImageSize() - item->nWidth) / 2;
    item->nBoxOfsY = (item->ImageSize() - item->nHeight) / 2;
    // An item with appearance conditions waits for the activation pass.
    item->bActive = carried || e.vAppearCond.empty() ? 1 : 0;
    StartAnime(item->anim, e.nAnimeNo, item->nPattern);
    return item;
}

void PlaceItem(const cStageWorld& w, cItem& item, int column, int row)
{
    const double x = (static_cast<double>(column) + kMarginBlocks) * kBlockDots + 0.5;
    const double y = (static_cast<double>(row) + kMarginBlocks) * kBlockDots;
    item.SetImagePos(w, x, y);
}

const cEdItem* CarriedItemEntry(int source, long long number)
{
    if (source == CARRY_PLACEMENT) {
        const std::vector<cEdItem>& put = CurrentStage().vPutItem;
        return number >= 0 && number < static_cast<long long>(put.size()) ? &put[static_cast<size_t>(number)]
                                                                          : nullptr;
    }
    const cPaletteView common = CommonPalette().View();
    const cPaletteView stage = CurrentStage().PaletteView();
    return FindItemEntry(&common, &stage, source, number);
}

void StepItemLooks(cStageWorld& w)
{
    for (size_t i = 0; i < w.items.Size(); ++i) {
        cItem& it = w.items[i];
        if (it.bRemoved || !it.bActive || !it.bOnScreen || it.entry.bItemHidden) continue;
        it.nPattern = std::max(it.anim.Step(), 0);
    }
    // A show is drawn in the frame it starts and in the 29 after it.
    std::erase_if(w.itemShows, [](const cItemShow& s) { return s.nFrames <= 0; });
    for (cItemShow& s : w.itemShows) {
        --s.nFrames;
        s.nPattern = std::max(s.anim.Step(), 0);
    }
}

}  // namespace ulv
