// The hero takes items: the effect of one item, and the pick-up of every
// item the hero's item range touches in a sub-step.
#include "stage/world/Item.h"

#include "audio/SoundTable.h"
#include "behaviour/Behaviour.h"
#include "stage/world/StageWorld.h"

namespace ulv {

namespace {

void ShowTaken(cStageWorld& w, const cItem& item)
{
    cItemShow s;
    s.x = item.ImageLeft();
    s.y = item.ImageTop();
    s.nImageKind = item.entry.nImageKind;
    s.nImageNo = item.entry.nImageNo;
    s.nScale = item.nScale;
    s.nDir = item.nDir;
    // The show starts its animation afresh, as a new picture does.
    s.anim = item.anim;
    if (!s.anim.Empty()) s.anim.SetAnime(item.entry.nAnimeNo, true);
    s.nPattern = item.nPattern;
    w.itemShows.push_back(std::move(s));
}

bool Touches(const cHero& hero, const cItem& item)
{
    const cRange& r = hero.rItem;
    return r.left <= item.dRight && item.dLeft <= r.right && r.top <= item.dBottom && item.dTop <= r.bottom;
}

}  // namespace

int GiveItem(cBehaviour& b, cStageWorld& w, const cItem& item, cHero& hero)
{
    const cEdItem& e = item.entry;
    if (e.nTakeMode == TAKE_NEVER || e.vCmd.empty()) return kItemGoOn;
    if (e.bTakeEffect) ShowTaken(w, item);
    if (e.nSoundNo != 0 && w.fnSound) w.fnSound(DatabaseSoundIndex(e.nSoundNo));
    // Each taking runs its own copy: arrangements change the commands they
    // reach, and must not change the item for the next time.
    std::vector<cFlowCmd> commands = e.vCmd;
    ExpandLoops(commands);
    const int r = b.RunItemCommands(hero, commands);
    if (hero.nHp <= 0) return kItemHeroDied;
    return r == kItemStageEnd || r == kItemHeroDied ? r : kItemGoOn;
}

int GiveItemAt(cBehaviour& b, cStageWorld& w, const cEdItem& e, double cx, double cy, cHero& hero)
{
    std::unique_ptr<cItem> item = CreateItem(w, -1, e, true);
    item->SetCentre(w, cx, cy);
    return GiveItem(b, w, *item, hero);
}

int PickUp(cBehaviour& b, cStageWorld& w, cHero& hero)
{
    // By index: the commands of an item may change the list; a taken item
    // is only marked, and the list is swept after the sub-step.
    for (size_t i = 0; i < w.items.Size(); ++i) {
        cItem& item = w.items[i];
        if (item.bRemoved || !item.bActive) continue;
        const uint8_t mode = item.entry.nTakeMode;
        if (mode == TAKE_NEVER) continue;
        if (!Touches(hero, item)) {
            // Stepping off lets the hero take it again on the next touch.
            if (mode == TAKE_MANY) item.bTouched = 0;
            continue;
        }
        b.FireTrigger(hero, kTriggerTouchItem);
        if (mode == TAKE_MANY) {
            if (item.bTouched) continue;
            item.bTouched = 1;
        }
        const int r = GiveItem(b, w, item, hero);
        // Taken once even when its effect ended the stage or the hero.
        if (mode != TAKE_MANY) w.items.Remove(item);
        if (r != kItemGoOn) return r;
    }
    return kItemGoOn;
}

}  // namespace ulv
