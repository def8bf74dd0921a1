#include "FakeStage.h"

#include "core/Process.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::FakeChara;
using test::FakeStage;

struct Conditions : ::testing::Test {
    FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{stage, vars, settings};
    FakeChara self, other;

    void SetUp() override
    {
        other.serial = 2;
        stage.Add(self);
        stage.Add(other);
        stage.hero = &other;
    }
    void TearDown() override { TakeCloseRequest(); }
};

TEST(CompareValues, TableForSevenAgainstThreeAndZero)
{
    const bool seven3[8] = {false, true, true, false, true, false, false, true};
    for (int op = 0; op < 8; ++op) EXPECT_EQ(CompareValues(7, 3, op), seven3[op]) << op;
    EXPECT_TRUE(CompareValues(7, 0, 6));   // every number is a multiple of 0
    EXPECT_FALSE(CompareValues(7, 0, 7));
    EXPECT_TRUE(CompareValues(-6, 3, 6));  // the magnitude counts
    EXPECT_TRUE(CompareValues(INT32_MIN, -1, 6));
    EXPECT_FALSE(CompareValues(1, 1, 8));
}

TEST_F(Conditions, EmptyListsAndModes)
{
    EXPECT_TRUE(b.CheckCondList({}, 0, self));
    EXPECT_FALSE(b.CheckCondList({}, 1, self));
    cCond yes, no;
    yes.nCondKind = 1;  // common variable 0 is 0
    no.nCondKind = 1;
    no.nValue = 1;
    EXPECT_FALSE(b.CheckCondList({yes, no}, 0, self));
    EXPECT_TRUE(b.CheckCondList({yes, no}, 1, self));
}

TEST_F(Conditions, VariablesStatusesAndRandomRightHandSide)
{
    vars.SetCommon(1000, 5);
    vars.SetStage(3, 2000000);  // kept within 999999
    self.vars.Set(8, -4);
    cCond c;
    c.nCondKind = 1, c.nIndex = 1000, c.nValue = 5;
    EXPECT_TRUE(b.CheckCond(c, self));
    c.nCondKind = 2, c.nIndex = 3, c.nValue = 999999;
    EXPECT_TRUE(b.CheckCond(c, self));
    c.nCondKind = 3, c.nIndex = 8, c.nValue = -4;
    EXPECT_TRUE(b.CheckCond(c, self));

    // Status: HP of target 1 at least a random value 1..20.
    cCond s;
    s.nCondKind = 4;
    s.nWho = 1;
    s.nWhat = STATUS_HP;
    s.nRightKind = 1;
    s.nRandMin = 20;  // reversed bounds work the same
    s.nRandMax = 1;
    s.nOp = 2;
    other.hp = 10;
    cRandom r;
    EXPECT_FALSE(b.CheckCond(s, self));  // no target yet: false (the right side is drawn first)
    r.Between(1, 20);
    self.set.nTarget[0] = 2;
    std::vector<bool> expected, got;
    for (int i = 0; i < 5; ++i) {
        expected.push_back(10 >= r.Between(1, 20));
        got.push_back(b.CheckCond(s, self));
    }
    EXPECT_EQ(got, expected);
    // The sight range is a player's status only.
    s.nWhat = STATUS_SIGHT;
    s.nRightKind = 0;
    s.nOp = 2;
    EXPECT_FALSE(b.CheckCond(s, self));
    other.op = 0;
    EXPECT_TRUE(b.CheckCond(s, self));
}

TEST_F(Conditions, PercentOfTheMaximum)
{
    cCond c;
    c.nCondKind = 4;
    c.nWhat = STATUS_HP;
    c.bPercent = 1;
    c.nValue = 50;
    c.nOp = 0;
    self.status[STATUS_MAXHP] = 301;
    self.hp = 151;  // 50 % of 301 = 150.5, rounded away from zero
    EXPECT_TRUE(b.CheckCond(c, self));
    c.nWhat = STATUS_Z;  // no maximum: 0
    self.status[STATUS_Z] = 0;
    EXPECT_TRUE(b.CheckCond(c, self));
}

TEST_F(Conditions, StatesAndDistances)
{
    cCond c;
    c.nCondKind = 6;
    c.nWho = 2;  // target 2: empty
    c.nWhat = 4;
    c.nOp = 1;
    EXPECT_TRUE(b.CheckCond(c, self));  // "does not exist"
    c.nWhat = 0;
    EXPECT_FALSE(b.CheckCond(c, self));  // any other state of a missing target: false
    c.nWho = 0;
    self.facing = 1;
    EXPECT_TRUE(b.CheckCond(c, self));  // not facing left

    cCond d;
    d.nCondKind = 7;
    d.nWho = 3;
    d.nOp = 1;  // outside
    EXPECT_FALSE(b.CheckCond(d, self));  // missing target: false even for "outside"
    d.nWho = 0;  // the hero
    d.nValue = 2;  // 32 dots
    other.box = {60, 0, 92, 32};  // 28 dots right of the subject
    struct Case {
        uint8_t shape;
        int facing;
        bool inside;
    } cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}, {2, 0, true}, {3, 1, false}, {6, 1, false}};
    d.nOp = 0;
    for (const Case& t : cases) {
        d.nShape = t.shape;
        self.facing = t.facing;
        EXPECT_EQ(b.CheckCond(d, self), t.inside) << int(t.shape) << " " << t.facing;
    }
    d.nShape = 6;
    d.nRightIndex = 32;  // 64 dots: the centres are 60 apart
    EXPECT_TRUE(b.CheckCond(d, self));
}

TEST_F(Conditions, LatchedConditionsHoldForGood)
{
    cFlow f = test::FlowOf(0, {test::Cmd(CmdKind::Wait)});
    cCond c;
    c.nCondKind = 2;
    c.nValue = 1;
    f.vCond = {c};
    f.bCondLatch = 1;
    b.AddFlows(self, {f}, false);
    cFlowState& st = self.set.vState[0];
    EXPECT_FALSE(b.CheckFlowConds(self, st));
    vars.SetStage(0, 1);
    EXPECT_TRUE(b.CheckFlowConds(self, st));
    vars.SetStage(0, 0);
    EXPECT_TRUE(b.CheckFlowConds(self, st));
}

// Down for 3 frames, nothing for 2, down-right for 2, then right with button 1.
struct KeySequence : Conditions {
    static constexpr int kDown = 4, kDownRight = 8, kRight = 2, kButton1 = 11;

    void Feed(uint16_t dir, uint16_t button, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            stage.device.SetWords(dir, button);
            stage.device.UpdateStateLists();
        }
    }
    cKeyCond Key(std::initializer_list<int> keys)
    {
        cKeyCond k;
        k.bAnyHold = 1;
        k.vKey.assign(19, 0);
        for (int key : keys) k.vKey[static_cast<size_t>(key)] = 1;
        return k;
    }
    void Add(uint8_t gap, uint8_t repeat = 0)
    {
        cFlow f = test::FlowOf(0, {test::Cmd(CmdKind::Wait)});
        f.vKeyCond = {Key({kDown}), Key({kDownRight}), Key({kRight, kButton1})};
        f.nKeyGap = gap;
        f.bKeyRepeat = repeat;
        b.AddFlows(self, {f}, false);
    }
};

TEST_F(KeySequence, MatchesOnceWithinTheGapAndNotAgainWhileHeld)
{
    Feed(kDirDown, 0, 3);
    Feed(0, 0, 2);
    Feed(kDirDown | kDirRight, 0, 2);
    Feed(kDirRight, 1, 1);
    Add(3);
    Add(1);
    EXPECT_TRUE(b.CheckKeyConds(self, self.set.vState[0]));
    EXPECT_FALSE(b.CheckKeyConds(self, self.set.vState[1]));  // the 2-frame pause is wider than 1
    Feed(kDirRight, 1, 1);
    EXPECT_FALSE(b.CheckKeyConds(self, self.set.vState[0]));  // still held: edge mode waits
    Feed(0, 0, 1);
    EXPECT_FALSE(b.CheckKeyConds(self, self.set.vState[0]));
    EXPECT_EQ(self.set.vState[0].bKeyHeld, 0);
}

TEST_F(KeySequence, StrictOrderAndMirroring)
{
    // Right with button 1, nothing, right. Asked for "button 1, then right",
    // button 1 is found one frame back, where right holds too: out of order
    // unless the project relaxes the order.
    Feed(kDirRight, 1, 1);
    Feed(0, 0, 1);
    Feed(kDirRight, 0, 1);
    cFlow f = test::FlowOf(0, {test::Cmd(CmdKind::Wait)});
    f.vKeyCond = {Key({kButton1}), Key({kRight})};
    f.bKeyRepeat = 1;
    b.AddFlows(self, {f}, false);
    EXPECT_FALSE(b.CheckKeyConds(self, self.set.vState[0]));
    cFlowSettings loose;
    loose.bLooseKeyOrder = 1;
    cBehaviour relaxed(stage, vars, loose);
    EXPECT_TRUE(relaxed.CheckKeyConds(self, self.set.vState[0]));

    // Facing left, a relative condition reads "right" as "left".
    cFlow g = test::FlowOf(0, {test::Cmd(CmdKind::Wait)});
    cKeyCond back = Key({1});  // left
    back.bRelative = 1;
    g.vKeyCond = {back};
    b.AddFlows(self, {g}, false);
    self.facing = 1;
    EXPECT_FALSE(b.CheckKeyConds(self, self.set.vState[1]));
    self.facing = 0;
    EXPECT_TRUE(b.CheckKeyConds(self, self.set.vState[1]));  // right is held, read as left
}

}  // namespace
}  // namespace ulv
