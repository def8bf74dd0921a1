/*
 * Checks how ordinary characters meet block characters in one sub-step: landing on them and
 * riding, being cut off from below, being crushed, fliers by their block mode, and being carried.
 * The fixture builds a stage with a solid floor and logs every trigger fired through fnTrigger and
 * fnTriggerWith as a string. Add places each character with a saved previous box and a current
 * box, so BlockCharaCollide sees the motion of that sub-step. Each test then checks the result (0,
 * or 2 in the crushed and mode-2 cases shown), the corrected position, the flags and the logged
 * triggers.
 */
#include "stage/world/BlockChara.h"

#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;
using test::SolidBlock;

// Shared world for the block-character tests; fired keeps every trigger in the order it fired, so
// Fired can look for an exact string.
struct BlockCharaWorld : ::testing::Test {
    cStageWorld w;
    std::vector<std::string> fired;

    void SetUp() override
    {
        // A 40 x 30 stage at hit level 1 with gravity 0.5, the same two settings SmallStage takes
        // in the physics tests.
        cEdStage s = SmallStage(40, 30, 1, 0.5);
        // Stage row 20 becomes a solid floor; with the ten-cell margin it lies at map row 30, so
        // its top is y 960, the floor that PushedIntoTheFloorIsCrushed stands a character on.
        for (int x = 0; x < 40; ++x) s.vPutBlock.push_back(SolidBlock(x, 20));
        w.SetStage(s);
        // One-character triggers are logged as "serial:trigger" and triggers with a partner as
        // "serial:trigger<partner", e.g. "0:17<1" is trigger 17 fired on serial 0 with serial 1.
        w.fnTrigger = [this](cCharaBase& c, int t) { fired.push_back(std::to_string(c.nSerial) + ":" + std::to_string(t)); };
        w.fnTriggerWith = [this](cCharaBase& c, int t, cCharaBase& o) {
            fired.push_back(std::to_string(c.nSerial) + ":" + std::to_string(t) + "<" + std::to_string(o.nSerial));
        };
    }

    // A character with its top-left corner at (x, y) and the box it had at
    // the start of the sub-step at (px, py).
    cChara& Add(double x, double y, double px, double py, bool block = false)
    {
        auto c = MakeChara(w, px, py);
        // Serials come from the world's counter, so after Reset the first character added gets 0
        // and the next gets 1, which fixes the strings the tests look for.
        c->nSerial = w.serials.Next();
        c->bBlockChara = block;
        // SavePrevious runs while the character still stands at (px, py), before dLeft and dTop
        // move, so the saved box is the start of the sub-step and (x, y) is where it ended.
        c->SavePrevious();
        c->dLeft = x;
        c->dTop = y;
        c->UpdateBoxX();
        c->UpdateBoxY();
        return w.charas.Add(std::move(c));
    }
    // A block character that did not move in this sub-step.
    cChara& Block(double x, double y) { return Add(x, y, x, y, true); }
    bool Fired(const std::string& s) const { return std::find(fired.begin(), fired.end(), s) != fired.end(); }
};

TEST_F(BlockCharaWorld, AWalkerFallingOntoABlockCharacterLandsAndRidesIt)
{
    // The walker ends 5 or 20 dots into the block, having come from 10 dots higher: with sink 5 it
    // moves from top 603 to 613, and with sink 20 from 618 to 628, which already overlapped the
    // block. Both must snap to 608, 32 above the block's top at 640.
    for (const double sink : {5.0, 20.0}) {
        w.charas.Clear();
        // Serials restart in each round, so the block is always 0 and the walker always 1.
        w.serials.Reset();
        fired.clear();
        cChara& k = Block(640, 640);
        // Previous top is current top minus 10, matching vy 10 for one sub-step.
        cChara& v = Add(640, 640 - 32 + sink, 640, 640 - 32 + sink - 10);
        v.vy = 10;
        v.bJumping = 1;
        EXPECT_EQ(BlockCharaCollide(v), 0);
        EXPECT_DOUBLE_EQ(v.dTop, 608) << sink;
        EXPECT_EQ(v.vy, 0);
        EXPECT_EQ(v.bJumping, 0);
        EXPECT_EQ(v.bRiding, 1);
        EXPECT_EQ(v.nCarrier, static_cast<uint32_t>(k.nSerial));
        EXPECT_TRUE(Fired("0:17<1")) << "キャラに乗られている時 on the carrier";
        EXPECT_TRUE(Fired("1:5"));
        EXPECT_TRUE(Fired("1:6"));
        EXPECT_DOUBLE_EQ(v.dRideTop, 640) << "the riding record holds the carrier's box";
    }
}

TEST_F(BlockCharaWorld, AJumpIntoABlockCharacterFromBelowIsCut)
{
    // The block spans y 640 to 671; the walker moves up from top 676 to 666, into its bottom edge.
    Block(640, 640);
    cChara& v = Add(640, 666, 640, 676);
    v.vy = -5;
    v.bJumping = 1;
    v.bJumpReleased = 0;
    EXPECT_EQ(BlockCharaCollide(v), 0);
    // 672 is one dot below the block's bottom edge at 671.
    EXPECT_DOUBLE_EQ(v.dTop, 672);
    EXPECT_EQ(v.vy, 0) << "the carrier's vertical speed";
    EXPECT_EQ(v.bJumpReleased, 1);
    EXPECT_EQ(v.bHitTop, 1);
    EXPECT_EQ(v.bRiding, 0);
}

// The carrier at y 672 lies right under the walker (640 to 671); the side blocks overlap it by 3
// dots on the left (right edge 642) and 2 on the right (left edge 670). Being squeezed only
// crushes while riding the carrier.
TEST_F(BlockCharaWorld, HeldFromBothSidesIsCrushedOnlyWhenStanding)
{
    for (const bool riding : {true, false}) {
        w.charas.Clear();
        cChara& c = Block(640, 672);
        Block(640 - 29, 640);
        Block(640 + 30, 640);
        cChara& v = Add(640, 640, 640, 640);
        v.bRiding = riding;
        // nCarrier names the ridden character by serial; 0 goes with not riding.
        v.nCarrier = riding ? static_cast<uint32_t>(c.nSerial) : 0;
        EXPECT_EQ(BlockCharaCollide(v), riding ? 2 : 0) << riding;
        if (!riding) {
            EXPECT_DOUBLE_EQ(v.dLeft, 640) << "held in the air, it drops the side contacts";
            EXPECT_EQ(v.bHitLeft + v.bHitRight, 0);
        }
    }
}

// The upper block reaches y 643, 4 dots into the walker's top at 640, and presses down with vy 1,
// while the walker rides the block below.
TEST_F(BlockCharaWorld, HeldFromAboveAndBelowIsCrushed)
{
    cChara& c = Block(640, 672);
    cChara& above = Block(640, 612);
    above.vy = 1;
    cChara& v = Add(640, 640, 640, 640);
    v.bRiding = 1;
    v.nCarrier = static_cast<uint32_t>(c.nSerial);
    EXPECT_EQ(BlockCharaCollide(v), 2);
}

TEST_F(BlockCharaWorld, PushedIntoTheFloorIsCrushed)
{
    // The block's bottom edge is 643, so the walker in the air is moved to 644, just below it.
    Block(640, 612);
    cChara& v = Add(640, 640, 640, 640);  // in the air
    EXPECT_EQ(BlockCharaCollide(v), 0) << "room below: it is only put under the block character";
    EXPECT_DOUBLE_EQ(v.dTop, 644);

    w.charas.Clear();
    // The block's top at 900 reaches down to 931, 4 dots into the walker at 928; the walker's
    // bottom 959 rests on the floor at 960, so it has nowhere to go.
    Block(640, 928 - 28);  // 4 dots into a character standing on the floor (y 960)
    cChara& low = Add(640, 928, 640, 928);
    EXPECT_EQ(BlockCharaCollide(low), 2);
}

// The flier moved from 610 to 620, so its right edge 651 is 12 dots into the block at 640. Mode 0
// passes and stays at 620, mode 1 is put back to 608 (right edge 639), and mode 2 returns 2
// without being moved.
TEST_F(BlockCharaWorld, FliersDieOrBounceOrPassByTheirBlockMode)
{
    struct Case {
        uint8_t mode;
        int result;
        double left;
    } cases[] = {{0, 0, 620}, {1, 0, 608}, {2, 2, 620}};
    for (const Case& k : cases) {
        w.charas.Clear();
        Block(640, 640);
        cChara& v = Add(620, 640, 610, 640);
        v.bFlying = 1;
        v.nFlyBlockMode = k.mode;
        v.vx = 10;
        EXPECT_EQ(BlockCharaCollide(v), k.result) << int(k.mode);
        EXPECT_DOUBLE_EQ(v.dLeft, k.left) << int(k.mode);
    }
}

// Set up a rider by a contact with no motion: standing exactly on the block's top (608 + 32 = 640)
// is enough to ride.
TEST_F(BlockCharaWorld, ARiderIsCarriedByItsCarriersDisplacement)
{
    cChara& k = Block(640, 640);
    cChara& v = Add(640, 608, 640, 608);
    ASSERT_EQ(BlockCharaCollide(v), 0);
    ASSERT_EQ(v.bRiding, 1);
    // The carrier moves 3 right and 2 up; CarryRider turns that displacement into the rider's
    // speed, so vx 1 becomes 4 and vy becomes -2.
    k.dLeft += 3;
    k.dTop -= 2;
    k.UpdateBoxX();
    k.UpdateBoxY();
    // Only a flying carrier passes on its vertical displacement.
    k.bFlying = 1;
    // Cleared so that Fired below sees only the carrier trigger from CarryRider.
    fired.clear();
    v.vx = 1;
    CarryRider(v);
    EXPECT_DOUBLE_EQ(v.vx, 4);
    EXPECT_DOUBLE_EQ(v.vy, -2) << "a flying carrier carries it vertically";
    EXPECT_TRUE(Fired("0:17<1"));

    // A removed carrier ends the riding on the next CarryRider.
    k.bRemoved = true;
    CarryRider(v);
    EXPECT_EQ(v.bRiding, 0) << "the carrier is gone";
}

}  // namespace
}  // namespace ulv
