/*
 * Checks cBlockMap: its padded cell array built from a stage, cell reads, the hit value of a cell,
 * and the probe points along a character's edges. It also covers the collision functions that use
 * the map through a cStageWorld, namely CollideX, CollideY, BlockSpecial and SummonBlock. Stage
 * placements land 10 cells into a margin on each side, so the Collide tests address map cells by
 * margin-inclusive column and row. Triggers and trigger numbers are recorded through the world's
 * fnTrigger.
 */
#include "stage/world/BlockMap.h"

#include "stage/world/Collision.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;
using test::SolidBlock;

// The row stride is the smallest power of two, at least 32, that holds the width plus 20 margin
// cells: 12+20=32 gives 32, 13+20=33 gives 64, 44+20=64 gives 64, 45+20=65 gives 128. Size is
// (5+20) rows times the stride, and each extent adds the 20 margin cells, i.e. 640 dots.
TEST(BlockMap, StrideIsThePowerOfTwoAboveTheWidthWithMargins)
{
    struct Case {
        int width;
        int stride;
    } cases[] = {{12, 32}, {13, 64}, {1, 32}, {44, 64}, {45, 128}};
    for (const Case& c : cases) {
        cBlockMap map;
        map.SetStage(SmallStage(c.width, 5));
        EXPECT_EQ(map.Stride(), c.stride) << c.width;
        EXPECT_EQ(map.Size(), static_cast<size_t>(25 * c.stride)) << c.width;
        EXPECT_EQ(map.ExtentX(), c.width * 32 + 640);
        EXPECT_EQ(map.ExtentY(), 5 * 32 + 640);
    }
}

// (3, 2) lands at map column 13, row 12, and the probed point lies inside that cell. Column 12 is
// past a 12-wide stage and column -1 is before it, so both are dropped and exactly one cell has a
// picture.
TEST(BlockMap, PlacementsLandTenCellsIntoTheMarginAndStrayOnesAreLeftOut)
{
    cEdStage s = SmallStage(12, 5);
    s.vPutBlock = {SolidBlock(3, 2), SolidBlock(12, 0), SolidBlock(-1, 0)};
    cBlockMap map;
    map.SetStage(s);
    EXPECT_EQ(map.GetCell(map.IndexAt(13 * 32 + 5, 12 * 32 + 31)).nImageNo, 1);
    int solid = 0;
    for (size_t i = 0; i < map.Size(); ++i) solid += map.GetCell(static_cast<int64_t>(i)).nImageNo != 0;
    EXPECT_EQ(solid, 1);
}

// Both -1 and Size() fall back to cell 0 itself, so a value written into cell 0 shows up through
// the out-of-range indices.
TEST(BlockMap, CellIndexOutsideTheArrayGivesCellZero)
{
    cBlockMap map;
    map.SetStage(SmallStage(12, 5));
    map.GetCell(0).nMarkNo = 77;
    EXPECT_EQ(map.GetCell(-1).nMarkNo, 77);
    EXPECT_EQ(map.GetCell(static_cast<int64_t>(map.Size())).nMarkNo, 77);
}

// Hit type 1 is solid (1) and type 2 gives 2, the value the deadly-block test relies on. A pass
// group lets only that character group through (0), and pass group 255 lets nobody through.
TEST(BlockMap, HitValueFollowsHitTypeAndPassGroup)
{
    struct Case {
        uint8_t hitType;
        uint8_t passGroup;
        int group;
        int value;
    } cases[] = {
        {1, 255, 3, 1}, {1, 3, 3, 0}, {1, 3, 2, 1},  // only the pass group walks through
        {2, 255, 0, 2}, {0, 255, 0, 0},
        {7, 255, 0, 1},                // an unknown hit type is solid
        {1, 200, 200, 1},    // a pass group outside 0..7 lets nobody through
    };
    cBlockMap map;
    for (const Case& c : cases) {
        cEdBlock e = SolidBlock(0, 0, c.hitType);
        e.nPassGroup = c.passGroup;
        cBlockCell cell = cBlockCell::From(e);
        EXPECT_EQ(map.HitValue(cell, c.group), c.value) << int(c.hitType) << " " << int(c.passGroup) << " " << c.group;
    }
    // A default cell has no picture, so its hit type is ignored.
    cBlockCell empty;
    empty.nHitType = 1;
    EXPECT_EQ(map.HitValue(empty, 0), 0) << "a cell without a picture is never solid";
}

// fnAppear decides whether the appear conditions hold on each query. A plain conditional block
// follows it every time, while one with bAppearOnce stays solid once it has held.
TEST(BlockMap, OnceFlagLatchesABlockAfterItsConditionsHeld)
{
    bool holds = false;
    cBlockMap map;
    map.fnAppear = [&](const std::vector<cCond>&, int) { return holds; };
    cEdBlock e = SolidBlock();
    e.vAppearCond.resize(1);
    cBlockCell plain = cBlockCell::From(e);
    e.bAppearOnce = 1;
    cBlockCell once = cBlockCell::From(e);

    EXPECT_EQ(map.HitValue(plain, 0), 0);
    EXPECT_EQ(map.HitValue(once, 0), 0);
    holds = true;
    EXPECT_EQ(map.HitValue(plain, 0), 1);
    EXPECT_EQ(map.HitValue(once, 0), 1);
    holds = false;
    EXPECT_EQ(map.HitValue(plain, 0), 0);
    EXPECT_EQ(map.HitValue(once, 0), 1) << "a latched block stays solid";
}

// A side line gets scale+1 points (2, 3, 4) and the bottom gets 3, 3, 5, always starting at the
// left edge and ending at the right edge. LinePoints(10, 1, 32) gives the two ends 10 and 41 of a
// 32-dot line.
TEST(BlockMap, ProbeCountsGrowWithTheScale)
{
    struct Case {
        int scale;
        size_t side;
        size_t bottom;
    } cases[] = {{1, 2, 3}, {2, 3, 3}, {3, 4, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(cBlockMap::LinePoints(0, c.scale, 32).size(), c.side) << c.scale;
        const auto stand = cBlockMap::StandPoints(100, 100 + 32 * c.scale - 1, 32 * c.scale, c.scale);
        ASSERT_EQ(stand.size(), c.bottom) << c.scale;
        EXPECT_EQ(stand.front(), 100);
        EXPECT_EQ(stand.back(), 100 + 32 * c.scale - 1) << "the last point is the right edge itself";
    }
    const auto line = cBlockMap::LinePoints(10, 1, 32);
    EXPECT_EQ(std::vector<int32_t>(line.begin(), line.end()), (std::vector<int32_t>{10, 41}));
}

// ProbeLine returns the map index of the point with the highest hit value. Ties go to the point
// nearer the middle: 462 is 30.5 from 431.5 and 400 is 31.5 away, so column 14 wins, and column 13
// at 0.5 beats both.
TEST(BlockMap, HorizontalProbeTiePrefersThePointNearerTheMiddle)
{
    cStageWorld w;
    w.SetStage(SmallStage(12, 5));
    // A scale-2 character probes x = 400, 431, 462 (columns 12, 13, 14);
    // the middle of its line is 431.5.
    auto c = MakeChara(w, 400, 12 * 32);
    c->nScale = 2;
    const double y = 14 * 32;
    // The probe line runs from x 400 to 463, the 64 dots of a scale-2 character, at map row 14.
    auto probe = [&] { return w.map.ProbeLine(*c, 400, y, 463, y); };
    *w.map.CellAt(12, 14) = cBlockCell::From(SolidBlock());
    EXPECT_EQ(probe(), w.map.IndexAt(400, y));
    *w.map.CellAt(14, 14) = cBlockCell::From(SolidBlock());
    EXPECT_EQ(probe(), w.map.IndexAt(462, y)) << "equal values: the point nearer the middle wins";
    *w.map.CellAt(13, 14) = cBlockCell::From(SolidBlock());
    EXPECT_EQ(probe(), w.map.IndexAt(431, y));
    *w.map.CellAt(12, 14) = cBlockCell::From(SolidBlock(0, 0, 2));
    EXPECT_EQ(probe(), w.map.IndexAt(400, y)) << "a higher value beats the middle";
}

// Two corners have value 1: column 15 row 12 and column 12 row 14. The tie returns the first,
// whose index is column + (row << Shift()). Raising the second to value 2 makes it win and reports
// 2 through v.
TEST(BlockMap, CornerCellKeepsTheFirstCornerOnTies)
{
    cStageWorld w;
    w.SetStage(SmallStage(12, 5));
    *w.map.CellAt(15, 12) = cBlockCell::From(SolidBlock());
    *w.map.CellAt(12, 14) = cBlockCell::From(SolidBlock());
    int v = 0;
    EXPECT_EQ(w.map.CornerCell(12, 12, 15, 14, 1, &v), 15 + (12 << w.map.Shift()));
    EXPECT_EQ(v, 1);
    *w.map.CellAt(12, 14) = cBlockCell::From(SolidBlock(0, 0, 2));
    EXPECT_EQ(w.map.CornerCell(12, 12, 15, 14, 1, &v), 12 + (14 << w.map.Shift()));
    EXPECT_EQ(v, 2);
}

// Fixture for the collision functions; triggers keeps only the trigger numbers, in firing order.
class Collide : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.SetStage(SmallStage(12, 5));
        w.fnTrigger = [this](cCharaBase&, int t) { triggers.push_back(t); };
    }
    // Puts a block straight into the map at a margin-inclusive column and row.
    void Wall(int col, int row, uint8_t hitType = 1) { *w.map.CellAt(col, row) = cBlockCell::From(SolidBlock(0, 0, hitType)); }

    cStageWorld w;
    std::vector<int> triggers;
};

// The wall fills x 64 to 95 over rows 12 and 13. The left-moving character at 70.3 has its left
// edge set to 96, the start of the next column, and the right-moving one with its right edge at
// 95.5 is set to 63, one dot before the wall.
TEST_F(Collide, WallPushesTheLeftEdgeToTheNextColumnAndTheRightEdgeBeforeOne)
{
    Wall(2, 12);
    Wall(2, 13);
    auto left = MakeChara(w, 70.3, 12 * 32);
    left->vx = -1;
    EXPECT_EQ(CollideX(*left), COLLIDE_NONE);
    EXPECT_DOUBLE_EQ(left->dLeft, 96);
    EXPECT_EQ(left->bHitLeft, 1);
    EXPECT_EQ(left->vx, 0);
    // Each side hit fires the general block trigger, then the side trigger, then the one for the
    // hit side.
    EXPECT_EQ(triggers, (std::vector<int>{TRIG_BLOCK, TRIG_BLOCK_SIDE, TRIG_BLOCK_LEFT}));

    triggers.clear();
    auto right = MakeChara(w, 95.5 - 31, 12 * 32);
    right->vx = 1;
    CollideX(*right);
    EXPECT_DOUBLE_EQ(right->dRight, 63);
    EXPECT_EQ(right->nLastSide, 1u);
    EXPECT_EQ(triggers, (std::vector<int>{TRIG_BLOCK, TRIG_BLOCK_SIDE, TRIG_BLOCK_RIGHT}));
}

// The deadly block starts at x 448; each character's right edge is 459, 12 dots inside it. The
// last MakeChara argument is the operator (1 computer, 0 player): the computer is stopped at 447,
// while the player gets COLLIDE_FATAL.
TEST_F(Collide, DeadlyBlockStopsComputerCharactersAndKillsPlayerOnes)
{
    Wall(14, 12, 2);
    auto computer = MakeChara(w, 14 * 32 - 20, 12 * 32, 1);
    computer->vx = 2;
    EXPECT_EQ(CollideX(*computer), COLLIDE_NONE);
    EXPECT_DOUBLE_EQ(computer->dRight, 14 * 32 - 1);
    auto player = MakeChara(w, 14 * 32 - 20, 12 * 32, 0);
    player->vx = 2;
    EXPECT_EQ(CollideX(*player), COLLIDE_FATAL);
    auto flier = MakeChara(w, 14 * 32 - 20, 12 * 32, 1);
    flier->bFlying = 1;
    flier->nFlyBlockMode = 0;
    EXPECT_EQ(CollideX(*flier), COLLIDE_NONE);
    EXPECT_DOUBLE_EQ(flier->dLeft, 14 * 32 - 20) << "passes through blocks";
}

// The character's bottom 449 is 2 dots into the block at 448. While it moves up it does not land,
// until bLandUpward lets it land at 447 with vy cleared.
TEST_F(Collide, LandingNeedsADownwardSpeedUnlessLandUpwardIsSet)
{
    Wall(13, 14);
    auto c = MakeChara(w, 13 * 32, 14 * 32 - 30);
    c->vy = -1;
    CollideY(*c);
    EXPECT_EQ(c->bHitBottom, 0);
    w.set.bLandUpward = 1;
    CollideY(*c);
    EXPECT_EQ(c->bHitBottom, 1);
    EXPECT_DOUBLE_EQ(c->dBottom, 14 * 32 - 1);
    EXPECT_EQ(c->vy, 0);
}

// With nothing below, the character counts as falling only on the A-th CollideY in a row; A is 8 x
// N in the physics constants.
TEST_F(Collide, FallingStartsAtTheAirThreshold)
{
    auto c = MakeChara(w, 13 * 32, 12 * 32);
    c->vy = 0.5;
    for (int i = 0; i < w.phys.A - 1; ++i) CollideY(*c);
    EXPECT_EQ(c->bFalling, 0);
    CollideY(*c);
    EXPECT_EQ(c->bFalling, 1);
}

// nUnderCell is set by hand to the block under the hero's feet; a foot-jump height of 0 or below
// gives no upward speed, and 2 gives some.
TEST_F(Collide, FootJumpOfNoHeightGivesNoLaunch)
{
    for (int32_t height : {0, -3, 2}) {
        cEdBlock e = SolidBlock();
        e.nFootAction = FOOT_JUMP;
        e.nFootParam = height;
        *w.map.CellAt(13, 14) = cBlockCell::From(e);
        auto h = MakeChara<cHero>(w, 13 * 32, 13 * 32, 0, 0);
        h->nUnderCell = w.map.IndexAt(13 * 32, 14 * 32);
        BlockSpecial(*h);
        if (height > 0) EXPECT_LT(h->vy, 0);
        else EXPECT_EQ(h->vy, 0) << height;
    }
}

// x 424 falls in column 13 (416 to 447) again, so four summons touch three cells. touched holds
// the cells already toggled in one execution and stops the second toggle of column 13.
TEST_F(Collide, ToggleOfAFormationTouchesEachCellOnce)
{
    std::vector<int32_t> touched;
    const cEdBlock block = SolidBlock();
    // A 3x3 formation whose members overlap: the centre cell is hit twice.
    const double xs[] = {12 * 32, 13 * 32, 13 * 32 + 8, 14 * 32};
    for (double x : xs) w.map.SummonBlock(w, x, 12 * 32, SUMMON_TOGGLE, block, 0, touched);
    EXPECT_EQ(touched.size(), 3u);
    for (int col : {12, 13, 14}) EXPECT_EQ(w.map.CellAt(col, 12)->nImageNo, 1) << col;
    // Emptying touched starts a new execution, so column 13 toggles back to empty.
    touched.clear();
    w.map.SummonBlock(w, 13 * 32, 12 * 32, SUMMON_TOGGLE, block, 0, touched);
    EXPECT_EQ(w.map.CellAt(13, 12)->nImageNo, 0) << "a new execution toggles again";
}

// The hero at x 420 overlaps column 13. With SUMMON_NOT_ON_HERO the put is refused, while with
// SUMMON_NOT_ON_CHARAS the block is put and the hero gets a crush grace of 2.
TEST_F(Collide, SummonOnTheHeroGivesGraceOrIsRefused)
{
    w.heroes.push_back(MakeChara<cHero>(w, 13 * 32 + 4, 12 * 32, 0, 0));
    std::vector<int32_t> touched;
    w.map.SummonBlock(w, 13 * 32, 12 * 32, SUMMON_PUT, SolidBlock(), SUMMON_NOT_ON_HERO, touched);
    EXPECT_EQ(w.map.CellAt(13, 12)->nImageNo, 0) << "the old cell is put back";
    w.map.SummonBlock(w, 13 * 32, 12 * 32, SUMMON_PUT, SolidBlock(), SUMMON_NOT_ON_CHARAS, touched);
    EXPECT_EQ(w.map.CellAt(13, 12)->nImageNo, 1);
    EXPECT_EQ(w.Hero()->nCrushGrace, 2);

    cEdBlock fixed = SolidBlock();
    fixed.bFixed = 1;
    *w.map.CellAt(15, 12) = cBlockCell::From(fixed);
    w.map.SummonBlock(w, 15 * 32, 12 * 32, SUMMON_ERASE, cEdBlock{}, 0, touched);
    EXPECT_EQ(w.map.CellAt(15, 12)->nImageNo, 1) << "a present fixed block stays";
    w.map.SummonBlock(w, -5000, 12 * 32, SUMMON_PUT, SolidBlock(), 0, touched);  // outside: nothing
}

}  // namespace
}  // namespace ulv
