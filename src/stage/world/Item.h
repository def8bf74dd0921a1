// Items of a running stage: the pick-ups placed with the stage or summoned
// by a command, kept in the world's item list in creation order, and the
// items characters, blocks and shots carry, built for a moment when the
// hero is given them. An item copies its palette entry; its pick-up box is
// the stage's item box, centred in its 32 x 32 image (both times its
// scale). Touching one gives the hero its effect: the entry's commands, a
// sound and a short show of its picture.
#pragma once

#include "data/PaletteEntries.h"
#include "stage/world/AnimPlayer.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace ulv {

struct cStageWorld;
class cBehaviour;
class cHero;

// The hero's trigger "アイテムに当たった時".
constexpr int kTriggerTouchItem = 8;

// Get types: "1回だけ取れる", "何回でも取れる", "取れない".
enum : uint8_t { TAKE_ONCE = 0, TAKE_MANY = 1, TAKE_NEVER = 2 };

// Where the entry of a carried item lives: the common or the stage
// palette (as blocks and shots name them), or the stage's item placements
// (a placed character's carried item).
enum : uint8_t { CARRY_NONE = 0, CARRY_COMMON = 1, CARRY_STAGE = 2, CARRY_PLACEMENT = 3 };

constexpr int32_t kItemLifeNone = std::numeric_limits<int32_t>::max();
// Frames the picture of a taken item stays where the item was.
constexpr int32_t kItemShowFrames = 30;
// The stage settings that hold the default item box (width, height).
constexpr int kItemBoxCfg = 40;

class cItem {
public:
    int32_t nSerial = -1;  // -1: a carried item built for one pick-up
    bool bRemoved = false;
    cEdItem entry;
    int32_t bCarried = 0;  // never placed: always active

    // The pick-up box in stage dots, closed on all sides, and where it lies
    // in the image.
    double dLeft = 0, dTop = 0, dRight = -1, dBottom = -1;
    int32_t nWidth = 32, nHeight = 32;
    int32_t nBoxOfsX = 0, nBoxOfsY = 0;
    int32_t nScale = 1;
    int32_t nDir = 1;  // 1 right, 0 left (the summon's facing)

    int32_t nLife = kItemLifeNone;  // sub-steps left; kItemLifeNone: for good
    int32_t bActive = 1;            // its appearance conditions hold
    int32_t bOnScreen = 0;
    int32_t bAppeared = 0;          // the conditions held once (appear-once entries)
    int32_t bTouched = 0;           // "何回でも取れる": the hero still touches it

    cAnimPlayer anim;
    int32_t nPattern = 0;

    double ImageLeft() const { return dLeft - nBoxOfsX; }
    double ImageTop() const { return dTop - nBoxOfsY; }
    int32_t ImageSize() const { return 32 * nScale; }
    // Puts the image's top-left corner at (x, y), the box within the stage
    // area.
    void SetImagePos(const cStageWorld& w, double x, double y);
    // Puts the image's centre at (x, y).
    void SetCentre(const cStageWorld& w, double x, double y);
};

// The picture of a taken item, shown where the item was for a moment.
struct cItemShow {
    double x = 0, y = 0;  // the image's top-left corner, stage dots
    uint8_t nImageKind = IMG_ITEM;
    int16_t nImageNo = 0;
    int32_t nScale = 1;
    int32_t nDir = 1;
    cAnimPlayer anim;
    int32_t nPattern = 0;
    int32_t nFrames = kItemShowFrames;
};

// An item of the entry; its box from the stage's item box and the entry's
// scale, its animation from the database.
std::unique_ptr<cItem> CreateItem(const cStageWorld& w, int32_t serial, const cEdItem& e, bool carried);
// A placed item on the stage's cell (column, row), margins not counted.
void PlaceItem(const cStageWorld& w, cItem& item, int column, int row);

// The entry of a carried item, or nullptr when its source or number names
// none.
const cEdItem* CarriedItemEntry(int source, long long number);

// The logic of a drawn frame: the animations of the items on the screen,
// and the shows of taken items, which end after their frames.
void StepItemLooks(cStageWorld& w);

// The effect of an item given to the hero: the show of its picture, its
// sound, then its commands run on the hero. 0 go on, 1 the stage ends, 2 the
// hero died. An item that cannot be taken or has no commands does nothing.
int GiveItem(cBehaviour& b, cStageWorld& w, const cItem& item, cHero& hero);
// The same for a carried item whose image is centred at (cx, cy).
int GiveItemAt(cBehaviour& b, cStageWorld& w, const cEdItem& e, double cx, double cy, cHero& hero);
// The hero's pick-up of one sub-step: every item it touches, in list order.
// 0 go on, 1 the stage ends, 2 the hero died.
int PickUp(cBehaviour& b, cStageWorld& w, cHero& hero);

// Puts the executor of アイテムの取得 into the table.
void RegisterItemExecutors(cBehaviour& b);

}  // namespace ulv
