// One character hit: HP changes and the gauge, knock-back after the impact
// resistance, invincibility and the attacker memory, and where the terrain
// box and the hit ranges lie for a stage's hit settings.
#include "stage/world/Combat.h"

#include "core/Process.h"
#include "stage/world/HitRanges.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;

// One ChangeHP call: start HP and maximum, the change, whether it is forced, the invincible state,
// and the expected HP, zero result and gauge showing.
struct HpCase {
    const char* rule;
    int32_t hp, max;
    int64_t delta;
    bool force;
    int32_t invState;
    int32_t wantHp;
    bool wantZero;
    bool wantGauge;
};

// ChangeHP returns whether HP is 0 afterwards and keeps HP within 0 and the maximum even for int64
// extremes. States 1 and 2 refuse damage unless forced but let heals pass, and the gauge shows
// only when HP actually changes.
TEST(Combat, ChangeHpKeepsHpWithinZeroAndMaximum)
{
    const HpCase cases[] = {
        {"damage", 10, 10, -3, false, 0, 7, false, true},
        {"a heal of 10 stops at the maximum", 5, 10, 10, false, 0, 10, false, true},
        {"a heal at the maximum changes nothing", 10, 10, 4, false, 0, 10, false, false},
        {"damage beyond HP leaves exactly 0", 4, 10, -50, false, 0, 0, true, true},
        {"huge damage from bad data", 4, 10, std::numeric_limits<int64_t>::min(), false, 0, 0, true, true},
        {"huge heal from bad data", 4, 10, std::numeric_limits<int64_t>::max(), false, 0, 10, false, true},
        {"invincible state 1 refuses damage", 10, 10, -3, false, 1, 10, false, false},
        {"invincible state 2 refuses damage", 10, 10, -3, false, 2, 10, false, false},
        {"a forced change ignores the state", 10, 10, -3, true, 1, 7, false, true},
        {"an invincible character still heals", 5, 10, 3, false, 1, 8, false, true},
        {"no damage on HP 0 still reports 0", 0, 10, 0, false, 0, 0, true, false},
    };
    for (const HpCase& k : cases) {
        cStageWorld w;
        w.SetStage(SmallStage(20, 20));
        auto c = MakeChara(w, 100, 100);
        c->nHp = k.hp;
        c->nMaxHp = k.max;
        c->nInvState = k.invState;
        EXPECT_EQ(ChangeHP(*c, k.delta, k.force, true), k.wantZero) << k.rule;
        EXPECT_EQ(c->nHp, k.wantHp) << k.rule;
        EXPECT_EQ(c->look.hp.nShow > 0, k.wantGauge) << k.rule;
    }
}

// The gauge is 50 long for a maximum of 40. After -10 it is 30 x 50 / 40 = 37 in integers, leaving
// 13 to drain over 60 frames (13 / 60 a frame), and it shows for 120.
TEST(Combat, ChangeHpStartsTheGaugeTheDrawingThenLeavesAlone)
{
    cStageWorld w;
    w.SetStage(SmallStage(20, 20));
    auto c = MakeChara(w, 100, 100);
    c->nHp = c->nMaxHp = 40;
    c->look.hp.nLength = 50;
    c->look.hp.nLastValue = c->look.hp.nLastMax = 40;
    ChangeHP(*c, -10, false, true);
    const cGauge& g = c->look.hp;
    EXPECT_EQ(g.nShow, 120);
    EXPECT_EQ(g.nLength, 30 * 50 / 40);
    EXPECT_DOUBLE_EQ(g.dPending, 50 - 37);
    EXPECT_DOUBLE_EQ(g.dDrain, 13.0 / 60);
    EXPECT_EQ(g.nLastValue, 30) << "the drawing sees no further change to show";
    EXPECT_EQ(g.nLastMax, 40);

    // Without the gauge nothing shows, but the last value still follows HP.
    auto quiet = MakeChara(w, 100, 100);
    quiet->nHp = quiet->nMaxHp = 40;
    ChangeHP(*quiet, -10, true, false);
    EXPECT_EQ(quiet->look.hp.nShow, 0) << "without the gauge nothing shows";
    EXPECT_EQ(quiet->look.hp.nLastValue, 30) << "and the drawing does not show it later";
}

// Impact and resistance fed to ApplyImpact, and the knock-back that should follow.
struct ImpactCase {
    int impact, resist;
    int applied;  // the knock-back in half blocks; 0 none
};

// The resistance is taken off toward 0 and the rest is capped at ±20: 25 - 3 = 22 gives 20, 12 - 2
// = 10, 10 vs 10 and 5 vs 8 give nothing. A twin knocked back directly by that amount must reach
// the same kbx.
TEST(Combat, ImpactAfterResistanceIsCappedAtTwentyHalfBlocks)
{
    const ImpactCase cases[] = {
        {5, 8, 0}, {25, 3, 20}, {-25, 3, -20}, {-5, 8, 0}, {10, 10, 0}, {12, 2, 10}, {-12, 2, -10}, {7, 0, 7},
    };
    for (const ImpactCase& k : cases) {
        cStageWorld w;
        w.SetStage(SmallStage(40, 20, 10, 0));
        auto c = MakeChara(w, 600, 300);
        auto twin = MakeChara(w, 600, 300);
        c->nStatus[STATUS_IMPACTRESIST] = k.resist;
        ApplyImpact(*c, k.impact, 1, 0, 1);
        if (k.applied == 0) {
            EXPECT_EQ(c->kbx, 0) << k.impact << " vs " << k.resist;
            EXPECT_EQ(c->bKnock, 0) << k.impact << " vs " << k.resist;
            continue;
        }
        twin->Knockback(k.applied, 1, 0, 1);
        EXPECT_DOUBLE_EQ(c->kbx, twin->kbx) << k.impact << " vs " << k.resist;
        EXPECT_EQ(c->bKnock, 1);
    }
}

// A zero direction uses the attacker's facing in the last argument: 1 pushes right and 0 left.
TEST(Combat, ImpactWithoutDirectionPushesTheWayTheAttackerFaces)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 20, 1, 0));
    auto c = MakeChara(w, 600, 300);
    ApplyImpact(*c, 4, 0, 0, 1);
    EXPECT_GT(c->kbx, 0) << "facing right pushes right";
    EXPECT_EQ(c->kby, 0);
    ApplyImpact(*c, 4, 0, 0, 0);
    EXPECT_LT(c->kbx, 0) << "facing left pushes left";
}

// With N = 2, the computer's 3 invincible frames become 6 sub-steps and its 10-frame memory
// becomes 20. After 6 countdowns another attacker can hit, and after 14 more (20 in all) attacker
// 7's entry is gone. The counter then stays at 0.
TEST(Combat, SameAttackerWaitsForItsMemoryAnotherOnlyForTheGeneralInvincibility)
{
    cStageWorld w;
    w.SetStage(SmallStage(20, 20, 2));  // N = 2
    auto c = MakeChara(w, 100, 100, 1);
    cJudgeSettings js;
    js.nInvincibleComputer = 3;  // frames
    js.nMemoComputer = 10;
    js.nInvinciblePlayer = 99;
    StartInvincible(*c, 7, js, 2);
    EXPECT_EQ(c->nInvincible, 6);
    ASSERT_EQ(c->vAttackers.size(), 1u);
    EXPECT_EQ(c->vAttackers[0].nLeft, 20);
    EXPECT_FALSE(CanBeHitBy(*c, 8)) << "nobody while generally invincible";
    for (int i = 0; i < 6; ++i) CountDownInvincible(*c);
    EXPECT_TRUE(CanBeHitBy(*c, 8)) << "another attacker once the general invincibility is over";
    EXPECT_FALSE(CanBeHitBy(*c, 7));
    for (int i = 0; i < 14; ++i) CountDownInvincible(*c);
    EXPECT_TRUE(CanBeHitBy(*c, 7)) << "the same attacker once its memory ran out";
    EXPECT_TRUE(c->vAttackers.empty());
    CountDownInvincible(*c);
    EXPECT_EQ(c->nInvincible, 0) << "never below 0";
}

// Operator 0 uses the player times. A second hit by attacker 3 renews its entry instead of adding
// one, memory 0 stores no entry, attacker -1 stores none, and int32 max x 9 saturates.
TEST(Combat, InvincibilityUsesTheOperatorsTimesAndRemembersEachAttackerOnce)
{
    cStageWorld w;
    w.SetStage(SmallStage(20, 20));
    auto hero = MakeChara(w, 100, 100, 0);
    cJudgeSettings js;
    js.nInvinciblePlayer = 5;
    js.nMemoPlayer = 4;
    StartInvincible(*hero, 3, js, 1);
    StartInvincible(*hero, 3, js, 1);
    EXPECT_EQ(hero->nInvincible, 5);
    EXPECT_EQ(hero->vAttackers.size(), 1u) << "a second hit renews the entry";

    js.nMemoPlayer = 0;
    auto other = MakeChara(w, 100, 100, 0);
    StartInvincible(*other, 3, js, 1);
    EXPECT_TRUE(other->vAttackers.empty()) << "no memory time: no entry that could never run out";
    StartInvincible(*other, -1, js, 1);
    EXPECT_TRUE(other->vAttackers.empty()) << "no attacker: general invincibility only";
    js.nInvinciblePlayer = std::numeric_limits<int32_t>::max();
    StartInvincible(*other, -1, js, 9);
    EXPECT_EQ(other->nInvincible, std::numeric_limits<int32_t>::max()) << "frames x N saturate";
}

// A stage whose hit settings give the hero and the computer characters
// their own boxes and ranges.
std::array<int32_t, 49> RangeConfig()
{
    // A hit-settings table of 49 values, all 0 except those set below.
    std::array<int32_t, 49> h{};
    h[0] = 16, h[1] = 24;   // hero terrain, walking
    h[2] = 20, h[3] = 20;   // flying
    h[4] = 12, h[5] = 20;   // hero contact, walking
    h[8] = 14, h[9] = 28;   // hero shot range
    h[12] = 1;              // walking: on the image's bottom
    h[14] = 1;              // walking: the contact range has its own size
    h[24] = 16, h[25] = 30; // computer terrain, walking
    h[28] = 10, h[29] = 10;
    h[32] = 40, h[33] = 0;  // beyond the image and 0: the whole side
    h[34] = 0;              // centred
    return h;
}

// Operator, flying, box mode, and the expected terrain box, contact range and shot range in the 32
// x 32 image.
struct ShapeCase {
    const char* rule;
    uint32_t op;
    bool flying;
    int boxMode;
    cRangeShape box, contact, shot;
};

// The hero's walking contact of 12 x 20 sits centred across and on the bottom: x (32 - 12) / 2 =
// 10, y 32 - 20 = 12. Its shot of 14 x 28 sits at (9, 4) and its terrain of 16 x 24 at (8, 8). The
// computer's 16 x 30 terrain is centred at (8, 1), and its 40 x 0 shot covers the whole image. The
// item range equals the contact range in every case.
TEST(HitRanges, StageSettingsPlaceTheBoxAndRangesInTheImage)
{
    const ShapeCase cases[] = {
        {"hero walking: own contact range, on the bottom", 0, false, BOX_CONTACT,
         {10, 12, 12, 20}, {10, 12, 12, 20}, {9, 4, 14, 28}},
        {"hero, box of the shot range", 0, false, BOX_SHOT, {9, 4, 14, 28}, {10, 12, 12, 20}, {9, 4, 14, 28}},
        {"hero, terrain box", 0, false, BOX_TERRAIN, {8, 8, 16, 24}, {10, 12, 12, 20}, {9, 4, 14, 28}},
        {"hero, 32 x 32", 0, false, BOX_FULL, {0, 0, 32, 32}, {10, 12, 12, 20}, {9, 4, 14, 28}},
        {"hero flying: centred, contact = terrain", 0, true, BOX_CONTACT,
         {6, 6, 20, 20}, {6, 6, 20, 20}, {9, 2, 14, 28}},
        {"computer: contact = terrain, centred", 1, false, BOX_CONTACT, {8, 1, 16, 30}, {8, 1, 16, 30},
         {0, 0, 32, 32}},
        {"a box mode from bad data counts as 0", 1, false, 200, {8, 1, 16, 30}, {8, 1, 16, 30}, {0, 0, 32, 32}},
    };
    const auto cfg = RangeConfig();
    auto same = [](const cRangeShape& a, const cRangeShape& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    for (const ShapeCase& k : cases) {
        const cHitShapes hs = HitShapesFor(cfg, k.op, k.flying, k.boxMode, false);
        EXPECT_TRUE(same(hs.box, k.box)) << k.rule << ": box " << hs.box.x << "," << hs.box.y << " " << hs.box.w << "x"
                                         << hs.box.h;
        EXPECT_TRUE(same(hs.contact, k.contact)) << k.rule;
        EXPECT_TRUE(same(hs.shot, k.shot)) << k.rule;
        EXPECT_TRUE(same(hs.item, hs.contact)) << k.rule;
    }
    // The last argument marks a block character; all its shapes come back empty.
    const cHitShapes block = HitShapesFor(cfg, 1, false, BOX_SHOT, true);
    EXPECT_TRUE(same(block.box, cRangeShape{}) && same(block.contact, cRangeShape{}) && same(block.shot, cRangeShape{}))
        << "a block character fills its image";
}

// A character created from an entry with its image centred at (cx, cy).
std::unique_ptr<cChara> Created(cStageWorld& w, uint8_t op, uint8_t giant, double cx, double cy, uint8_t boxMode = 0)
{
    // Only the operator, giant scale and box mode are set; the rest of the entry keeps its
    // defaults.
    cEdChara e;
    e.nOperator = op;
    e.nGiant = giant;
    e.nBoxMode = boxMode;
    auto c = std::make_unique<cChara>(w);
    c->Create(w.serials.Next(), e, cx, cy);
    return c;
}

// No hit settings are loaded, so the box is the 32 x giant image and the contact, shot and item
// ranges all equal it.
TEST(HitRanges, WithoutSettingsTheBoxIsTheWholeImage)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 40));
    for (uint8_t giant : {1, 3}) {
        auto c = Created(w, 1, giant, 400, 300);
        const int side = 32 * giant;
        EXPECT_EQ(c->nWidth, side);
        EXPECT_EQ(c->nHeight, side);
        EXPECT_EQ(c->nImgOfsX, 0);
        EXPECT_EQ(c->nImgOfsY, 0);
        EXPECT_EQ(c->dLeft, 400 - side / 2);
        EXPECT_EQ(c->dTop, 300 - side / 2);
        for (const cRange* r : {&c->rContact, &c->rShot, &c->rItem}) {
            EXPECT_EQ(r->left, c->dLeft);
            EXPECT_EQ(r->right, c->dRight);
            EXPECT_EQ(r->top, c->dTop);
            EXPECT_EQ(r->bottom, c->dBottom);
        }
    }
}

TEST(HitRanges, TheImageCentreIsPlacedAndTheGiantScaleMultipliesEverything)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 40));
    w.hitCfg = RangeConfig();
    // The hero on foot at scale 2: contact range 12 x 20 at (10, 12), shot
    // range 14 x 28 at (9, 4), all x 2 in a 64 x 64 image centred at (400, 300).
    auto c = Created(w, 0, 2, 400, 300);
    EXPECT_EQ(c->ImageLeft(), 400 - 32);
    EXPECT_EQ(c->ImageTop(), 300 - 32);
    EXPECT_EQ(c->nWidth, 24);
    EXPECT_EQ(c->nHeight, 40);
    EXPECT_EQ(c->dLeft, 368 + 20);
    EXPECT_EQ(c->dTop, 268 + 24);
    EXPECT_EQ(c->dBottom, 268 + 63) << "the box stands on the image's bottom";
    EXPECT_EQ(c->rShot.left, 368 + 18);
    EXPECT_EQ(c->rShot.right, 368 + 18 + 27);
    EXPECT_EQ(c->rShot.top, 268 + 8);
    EXPECT_EQ(c->rShot.bottom, 268 + 63);

    // Back to scale 1 on the same feet: the box, its offsets and the ranges
    // shrink and the feet stay.
    const double feet = c->dBottom;
    const double left = c->dLeft;
    // From giant 2 back to 1 with the feet kept: the box halves to 12 x 20 with offsets (10, 12),
    // and the ranges follow the new image.
    c->SetScale(1, 2, true);
    EXPECT_EQ(c->nWidth, 12);
    EXPECT_EQ(c->nHeight, 20);
    EXPECT_EQ(c->nImgOfsX, 10);
    EXPECT_EQ(c->nImgOfsY, 12);
    EXPECT_EQ(c->dBottom, feet);
    EXPECT_EQ(c->dLeft, left);
    EXPECT_EQ(c->ImageTop() + 31, feet) << "the image stays on the box's bottom";
    EXPECT_EQ(c->rShot.left, c->ImageLeft() + 9);
    EXPECT_EQ(c->rShot.right, c->ImageLeft() + 9 + 13);
    EXPECT_EQ(c->rShot.bottom, feet);
    EXPECT_EQ(c->rContact.left, c->dLeft);
    EXPECT_EQ(c->rContact.bottom, c->dBottom);
}

// Group 9 is outside 0 to 7, so it becomes 0 and raises a close request. The entry's invincible
// value 2 and its transparency flag read back through StateValue at indices 4 and 1.
TEST(HitRanges, CreateTakesTheInvincibleStateAndFixesABadGroup)
{
    cStageWorld w;
    w.SetStage(SmallStage(20, 20));
    cEdChara e;
    e.nGroup = 9;
    e.nInvincible = 2;
    e.bTransparent = 1;
    cChara c(w);
    c.Create(w.serials.Next(), e, 100, 100);
    EXPECT_EQ(c.nGroup, 0u) << "a group outside 0..7 becomes 0";
    EXPECT_TRUE(TakeCloseRequest()) << "and is reported as an index error";
    EXPECT_EQ(c.StateValue(4), 2);
    EXPECT_EQ(c.StateValue(1), 1);
}

}  // namespace
}  // namespace ulv
