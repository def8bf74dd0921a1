/*
 * Checks per-character physics of cChara and cHero in a cStageWorld. It covers the constants
 * derived from the hit level and gravity, knock-back and its decay, the speed limit, and the
 * launch speed for a height. It also covers the results of crossing the stage edges, scaling about
 * the feet or the picture's bottom, group member placement, computer jump records, auto-scroll
 * screen edges and the base speeds set at the start of a flow frame. Each stage is made with
 * SmallStage, whose third and fourth arguments are the hit level and the gravity.
 */
#include "stage/world/Chara.h"

#include "stage/world/Collision.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;
using test::SolidBlock;

// N equals the level from 1 to 10, is level - 10 above that but at most 9 (12 gives 2, 25 gives
// 9), and a level of 0 counts as 1. Vmax is 6 up to level 10 and 60 / N beyond it, g is gravity /
// N², and A is 8 x N.
TEST(Physics, StageConstantsOfTheHitLevel)
{
    struct Case {
        int level;
        int n;
        double vmax;
    } cases[] = {{1, 1, 6}, {3, 3, 6}, {10, 10, 6}, {12, 2, 30}, {19, 9, 60.0 / 9}, {0, 1, 6}, {25, 9, 60.0 / 9}};
    for (const Case& c : cases) {
        const cPhysics p = cPhysics::For(c.level, 0.5);
        EXPECT_EQ(p.N, c.n) << c.level;
        EXPECT_DOUBLE_EQ(p.Vmax, c.vmax) << c.level;
        EXPECT_DOUBLE_EQ(p.g, 0.5 / (c.n * c.n)) << c.level;
        EXPECT_EQ(p.A, 8 * c.n) << c.level;
    }
    // Non-finite gravity zeroes both g and G.
    EXPECT_EQ(cPhysics::For(1, std::numeric_limits<double>::quiet_NaN()).g, 0) << "non-finite gravity counts as 0";
    EXPECT_EQ(cPhysics::For(1, std::numeric_limits<double>::infinity()).G, 0);
}

// Starting knock-back speed, sub-steps until it reaches 0, and the distance covered, for a
// one-half-block knock-back at a hit level.
struct KnockCase {
    int level;
    double start;
    int substeps;
    double distance;
};

// A half block is 16 dots: at level 10 the push starts at 1.7396 and fades over 18 sub-steps, and
// at level 1 it starts at 5.179 over 6. The loop runs one sub-step as MoveX then DecayKnockback,
// and is capped so a speed that never fades cannot hang the test.
TEST(Physics, KnockbackOfHalfABlockDecaysOverItsSubsteps)
{
    const KnockCase cases[] = {{10, 1.7396, 18, 16.01}, {1, 5.179, 6, 16.07}};
    for (const KnockCase& k : cases) {
        cStageWorld w;
        w.SetStage(SmallStage(40, 10, k.level, 0));
        auto c = MakeChara(w, 600, 400);
        c->Knockback(1, 1, 0, 1);
        EXPECT_NEAR(c->kbx, k.start, 0.001) << k.level;
        EXPECT_EQ(c->kby, 0);
        EXPECT_EQ(c->bKnock, 1);
        int steps = 0;
        while (c->kbx != 0 && steps < 1000) {
            c->MoveX();
            c->DecayKnockback();
            ++steps;
        }
        EXPECT_EQ(steps, k.substeps) << k.level;
        EXPECT_NEAR(c->dLeft - 600, k.distance, 0.005) << k.level;
    }
}

TEST(Physics, KnockbackWithoutDirectionPushesAlongTheAttackersFacing)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 10, 10, 0));
    auto c = MakeChara(w, 600, 400);
    c->ax = 0.5;
    // With direction 0 the push follows the attacker's facing in the last argument; 0 is left, so
    // kbx turns negative and the opposing ax 0.5 is dropped.
    c->Knockback(1, 0, 0, 0);
    EXPECT_NEAR(c->kbx, -1.7396, 0.001);
    EXPECT_EQ(c->kby, 0);
    EXPECT_EQ(c->ax, 0) << "an opposing acceleration is cancelled";
    // A NaN direction still yields a finite push, to the right for facing 1.
    c->Knockback(2, std::nan(""), 1, 1);
    EXPECT_GT(c->kbx, 0);
    EXPECT_TRUE(std::isfinite(c->kbx));
}

// The block under the feet is given to the character through nUnderCell. A downward knock-back is
// dropped by MoveY, so the top stays at 416.
TEST(Physics, DownwardKnockbackOnSolidGroundIsCancelled)
{
    cStageWorld w;
    w.SetStage(SmallStage(12, 5, 1, 0.5));
    *w.map.CellAt(13, 14) = cBlockCell::From(SolidBlock());
    auto c = MakeChara(w, 13 * 32, 13 * 32);
    c->nUnderCell = w.map.IndexAt(13 * 32, 14 * 32);
    c->Knockback(3, 0, 1, 1);
    ASSERT_GT(c->kby, 0);
    c->MoveY();
    EXPECT_EQ(c->kby, 0);
    EXPECT_EQ(c->dTop, 13 * 32);
}

// At level 12 Vmax is 30, so vx 100 moves the character only 30 dots, and a knock-back of -80
// moves it back the same 30.
TEST(Physics, SpeedsAreClampedToVmaxInBothDirections)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 10, 12, 0));  // N = 2: Vmax = 30
    auto c = MakeChara(w, 600, 400);
    c->vx = 100;
    c->MoveX();
    EXPECT_EQ(c->dLeft, 630);
    c->vx = 0;
    c->kbx = -80;  // knock-back obeys the limit as well
    c->MoveX();
    EXPECT_EQ(c->dLeft, 600);
}

// At level 1 a computer (operator 1) and a player launch at different speeds for the same 64 dots.
// The simulated rise counts sub-steps while vy stays negative after gravity is added; rise -1
// skips it.
TEST(Physics, LaunchSpeedRisesTheAskedHeight)
{
    struct Case {
        int level;
        uint32_t op;
        double launch;
        int rise;  // sub-steps until vy turns non-negative
    } cases[] = {{1, 1, -8.2539, 16}, {1, 0, -8.068, -1}, {10, 1, -0.8025, 160}};
    for (const Case& k : cases) {
        cStageWorld w;
        w.SetStage(SmallStage(40, 40, k.level, 0.5));
        auto c = MakeChara(w, 600, 1000, k.op);
        const double v = c->LaunchSpeed(64);
        EXPECT_NEAR(v, k.launch, 0.001) << k.level << " " << k.op;
        if (k.rise < 0) continue;
        // Gravity is added before each move: the rise lasts while vy stays negative.
        int steps = 0;
        double top = 1000, vy = v;
        // Same order as the physics step: gravity first, then the move, stopping once the speed is
        // no longer upward.
        while ((vy += w.phys.g) < 0) {
            top += vy;
            ++steps;
        }
        EXPECT_EQ(steps, k.rise) << k.level;
        EXPECT_NEAR(1000 - top, 64, 0.1) << k.level;
        if (-v > w.phys.Vmax) continue;  // at level 1 the speed limit cuts the jump short
        c->vy = v;
        while (c->ApplyGravity(), c->vy < 0) c->MoveY();
        EXPECT_NEAR(1000 - c->dTop, 64, 0.1) << "the physics step rises as far";
    }
}

// Zero, negative or NaN gravity gives no launch and still a finite jump time; a negative or
// infinite height also gives 0.
TEST(Physics, NoLaunchWithoutGravityOrHeight)
{
    for (double g : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
        cStageWorld w;
        w.SetStage(SmallStage(12, 5, 1, g));
        auto c = MakeChara(w, 400, 400);
        EXPECT_EQ(c->LaunchSpeed(64), 0) << g;
        EXPECT_TRUE(std::isfinite(c->JumpTime(0)));
    }
    cStageWorld w;
    w.SetStage(SmallStage(12, 5, 1, 0.5));
    auto c = MakeChara(w, 400, 400);
    EXPECT_EQ(c->LaunchSpeed(-16), 0);
    EXPECT_EQ(c->LaunchSpeed(std::numeric_limits<double>::infinity()), 0);
}

TEST(Physics, StageBoundaryResults)
{
    cStageWorld w;
    w.SetStage(SmallStage(12, 5, 1, 0.5));
    // Leftmost column with a negative offset: in the margin, not removed.
    auto c = MakeChara(w, 320 - 10, 400);
    EXPECT_EQ(c->UpdateBoxX(), MOVE_IN_MARGIN);
    EXPECT_EQ(c->dLeft, 310);

    // The stage is 5 rows plus the 10-row margin, ending at y 480; the walker at 470 falling 5
    // leaves it and dies.
    auto walker = MakeChara(w, 400, 15 * 32 - 10);
    walker->vy = 5;
    EXPECT_EQ(walker->MoveY(), MOVE_DIES) << "a walking character falling below the stage dies";

    auto flier = MakeChara(w, 400, 3);
    flier->bFlying = 1;
    flier->vy = -5;
    EXPECT_EQ(flier->MoveY(), MOVE_REMOVED) << "a flying character leaving the area is removed";

    // A hero on foot at 100 is pulled back to 320, the stage's left edge, and reports MOVE_INSIDE.
    auto hero = MakeChara<cHero>(w, 400, 400, 0, 0);
    hero->dLeft = 100;
    EXPECT_EQ(hero->UpdateBoxX(), MOVE_INSIDE);
    EXPECT_EQ(hero->dLeft, 320) << "the hero on foot stays inside the stage proper";
}

TEST(Physics, ScaleKeepsTheFeet)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 20, 1, 0.5));
    auto c = MakeChara(w, 600, 600);
    const double feet = c->dBottom;
    // The second argument is the scale before the change; the box grows to 96 x 96 and dBottom is
    // kept.
    c->SetScale(3, 1, true);
    EXPECT_EQ(c->nWidth, 96);
    EXPECT_EQ(c->nHeight, 96);
    EXPECT_EQ(c->dBottom, feet);
    c->SetScale(1, 3, true);
    EXPECT_EQ(c->dBottom, feet);
}

TEST(Physics, ScaleInTheOtherModeKeepsThePicturesBottomEdge)
{
    cStageWorld w;
    w.SetStage(SmallStage(40, 20, 1, 0.5));
    for (const bool keepFeet : {true, false}) {
        SCOPED_TRACE(keepFeet);
        // The box's bottom is 2 + 24 = 26 inside the 32-dot picture, 6 above its bottom edge, so
        // keeping the feet and keeping the picture's bottom give different results.
        auto c = MakeChara(w, 600, 600);
        // A 20 x 24 box 6 dots in and 2 down in its 32 x 32 picture: it
        // ends 6 dots above the picture's bottom.
        c->nBaseWidth = c->nWidth = 20;
        c->nBaseHeight = c->nHeight = 24;
        c->nImgOfsX = 6;
        c->nImgOfsY = 2;
        c->UpdateBoxX();
        c->UpdateBoxY();
        // Left edge, feet and picture bottom before scaling, one of which must survive each mode.
        const double left = c->dLeft, feet = c->dBottom, picture = c->ImageTop() + c->ImageHeight();
        c->SetScale(2, 1, keepFeet);
        EXPECT_EQ(c->nHeight, 48);
        EXPECT_EQ(c->dLeft, left);
        if (keepFeet) EXPECT_EQ(c->dBottom, feet);
        else EXPECT_EQ(c->ImageTop() + c->ImageHeight(), picture);
    }
}

// Three members with offset 10 and step 32 across and offset -4 down. Member 2 sits at 100 + 2 x
// 32 + 10 = 174, y 196, and facing left puts member 0 at 100 - 10 = 90. A count of 0 still gives
// one centre.
TEST(Physics, GroupMembersFollowOffsetsStepsAndMirroring)
{
    cEdChara e;
    e.nCharaOpt6 = 3;
    e.nCharaOpt7A = 10;
    e.nCharaOpt7B = 32;
    e.nCharaOpt8A = -4;
    e.nCharaOpt8B = 0;
    e.nCharaOpt7C = 1;
    e.nDir = 1;
    auto right = MemberCentres(e, 100, 200);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_EQ(right[2].x, 100 + 64 + 10);
    EXPECT_EQ(right[2].y, 196);
    e.nDir = 0;
    auto left = MemberCentres(e, 100, 200);
    EXPECT_EQ(left[0].x, 90) << "a left-facing group mirrors the offset";
    EXPECT_EQ(left[0].y, 196) << "the vertical offset is not mirrored";
    e.nCharaOpt6 = 0;
    EXPECT_EQ(MemberCentres(e, 0, 0).size(), 1u);
}

// Level 2 gives N = 2, so the jump is given up on the eighth call (4 x N sub-steps) and counts as
// not made.
TEST(Physics, ComputerJumpIsGivenUpAfterWaitingInTheAir)
{
    cStageWorld w;
    w.SetStage(SmallStage(12, 5, 2, 0.5));
    auto c = MakeChara(w, 400, 400);
    cJumpRecord jr;
    jr.dLaunch = -5;
    for (int i = 0; i < 7; ++i) c->Jump(jr);
    EXPECT_EQ(jr.bDone, 0);
    c->Jump(jr);
    EXPECT_EQ(jr.bDone, 1) << "4 x N sub-steps in the air";
    EXPECT_EQ(jr.bMade, 0);
}

}  // namespace
}  // namespace ulv

namespace ulv {
namespace {

TEST(Physics, JumpRecordReadsTheParametersByIndex)
{
    cStageWorld w;
    w.SetStage(test::SmallStage(12, 5, 2, 0.5));
    auto c = test::MakeChara(w, 400, 400);
    const int32_t params[] = {2, 10, 4, 60, 20, 1};
    // The parameters are read through this index lookup; any index outside 0 to 5 reads 0.
    auto param = [&](int i) { return i >= 0 && i < 6 ? params[i] : 0; };
    const cJumpRecord jr = MakeJumpRecord(param, *c, 5);
    EXPECT_EQ(jr.nMode, 2);
    EXPECT_EQ(jr.nHold, 20);
    EXPECT_EQ(jr.nMaxHeight, 4);
    EXPECT_EQ(jr.nBaseHeight, 1);
    EXPECT_DOUBLE_EQ(jr.dHighSpeed, 3);
    EXPECT_DOUBLE_EQ(jr.dLowSpeed, 1);
    EXPECT_DOUBLE_EQ(jr.dLaunch, c->LaunchSpeed(64));
    // A mode of 9 falls back to 0 and negative values give no hold and no launch.
    auto odd = [](int i) { return i == 0 ? 9 : -5; };
    EXPECT_EQ(MakeJumpRecord(odd, *c, 0).nMode, 0);
    EXPECT_EQ(MakeJumpRecord(odd, *c, 0).nHold, 0);
    EXPECT_EQ(MakeJumpRecord(odd, *c, 0).dLaunch, 0) << "a negative height gives no launch";
}

}  // namespace
}  // namespace ulv

namespace ulv {
namespace {

// The screen is 640 wide. Screen at 400 pushes the hero at 330 to 400, and at 1100 its right edge
// is pulled to 400 + 640 - 2 = 1038.
TEST(Physics, AutoScrollWallsInTheHeroAndItsBottomEdgeKills)
{
    cEdStage s = test::SmallStage(60, 40, 1, 0.5);
    s.nScrollKindX = 1;
    s.nScrollSpeedX = 10;
    cStageWorld w;
    w.SetStage(s);
    auto h = test::MakeChara<cHero>(w, 330, 400, 0, 0);
    w.sx.dPos = 400;
    h->ScreenEdgesX();
    EXPECT_EQ(h->bHitLeft, 1);
    EXPECT_EQ(h->dLeft, 400) << "pushed by the screen's left edge";
    h->dLeft = 1100;
    h->UpdateBoxX();
    h->ScreenEdgesX();
    EXPECT_EQ(h->dRight, 400 + 640 - 2);

    // Only an auto-scrolling axis has a killing edge, so the vertical one needs sy.bAuto first.
    EXPECT_FALSE(h->ScreenEdgesY()) << "the vertical axis does not scroll by itself: no bottom edge";
    w.sy.bAuto = 1;
    w.sy.dPos = 0;
    h->dTop = 470;
    h->UpdateBoxY();
    EXPECT_TRUE(h->ScreenEdgesY()) << "the bottom edge kills a hero on foot";
    h->bFlying = 1;
    h->dTop = 470;
    // The same position no longer kills once the hero flies.
    EXPECT_FALSE(h->ScreenEdgesY());
}

}  // namespace
}  // namespace ulv

namespace ulv {
namespace {

// Before its flows run, a character's speeds start from 0 or, when it is
// synchronised with the auto-scroll, from the scroll speed of the axis.
TEST(Physics, BaseSpeedsFollowTheAutoScrollWhenSynchronised)
{
    // Sync and flying flags, whether the character is a hero, whether the scroll carries a flying
    // hero, whether the x axis is at its limit, and the expected speeds after BeginFlowFrame. The
    // auto-scroll speeds here come out as 2 on x and 1 on y.
    struct Case {
        uint32_t sync, flying;
        bool hero, carries, atLimit;
        double vx, vy;
    } cases[] = {
        {0, 0, false, false, false, 0, 5},  // a walker keeps its vy (gravity)
        {1, 0, false, false, false, 2, 5},
        {1, 1, false, false, false, 2, 1},
        {1, 1, false, false, true, 0, 1},   // the axis stands at its limit
        {1, 1, false, true, false, 0, 0},   // the scroll carries only a flying hero
        {0, 1, true, true, false, 2, 1},
        {1, 0, true, true, false, 0, 5},
    };
    for (const Case& k : cases) {
        cStageWorld w;
        w.SetStage(SmallStage(60, 40, 2, 0.5));
        // Both axes scroll automatically; the speeds are given per the timing value w.phys.T.
        w.sx.SetAuto(true, 40, w.phys.T);
        w.sy.SetAuto(true, 20, w.phys.T);
        w.sx.bAtLimit = k.atLimit;
        w.set.bScrollCarriesFlyingHero = k.carries;
        std::unique_ptr<cCharaBase> c;
        if (k.hero) c = MakeChara<cHero>(w, 600, 600, 0, 0);
        else c = MakeChara(w, 600, 600);
        c->bScrollSync = k.sync;
        c->bFlying = k.flying;
        c->vx = 3;
        c->vy = 5;
        c->bDecelX = 0;
        c->nCrushGrace = 2;
        c->BeginFlowFrame();
        // The case's index, used in the failure messages.
        const std::string what = std::to_string(&k - cases);
        EXPECT_DOUBLE_EQ(c->vx, k.vx) << what;
        EXPECT_DOUBLE_EQ(c->vy, k.vy) << what;
        // Every case also sets bDecelX and counts the crush grace down by one.
        EXPECT_EQ(c->bDecelX, 1);
        EXPECT_EQ(c->nCrushGrace, 1);
    }
}

}  // namespace
}  // namespace ulv
