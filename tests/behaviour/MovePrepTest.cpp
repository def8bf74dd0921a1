/*
 * Checks that PrepareMove turns a movement command's block and its sub-step total into prepared
 * values (speed, radius, maximum speed), and that it may rewrite the total in cs.nTotal. MoveCmd
 * pairs a command with its state, and Env supplies the sub-step count, gravity and a launch
 * function. Each test sets a few block fields and checks the worked numbers.
 */
#include "behaviour/MovePrep.h"

#include "data/Flow.h"
#include "data/ParamBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ulv {
namespace {

// cs.pCmd holds the address of cmd inside this same object, so the pair is only valid where it was
// built.
struct MoveCmd {
    cFlowCmd cmd;
    cCmdState cs;

    MoveCmd(CmdKind kind, int32_t totalSubSteps)
    {
        cmd.nKind = static_cast<int8_t>(kind);
        cmd.pMove = std::make_unique<cEdMove>();
        cs.pCmd = &cmd;
        cs.nTotal = totalSubSteps;
    }
    cEdMove& mv() { return *cmd.pMove; }
};

// fnLaunch gives an upward, negative speed of -sqrt(2gh) for a height h, and 0 unless both gravity
// and height are positive. With g = 0.5 and h = 64, for example, it gives -8.
cMoveEnv Env(int n = 1, double g = 0.5)
{
    cMoveEnv env;
    env.nSubSteps = n;
    env.dGravity = g;
    env.fnLaunch = [g](double h) { return g > 0 && h > 0 ? -std::sqrt(2 * g * h) : 0.0; };
    return env;
}

TEST(PrepareMove, StraightBySpeedAndDistanceTakesItsTime)
{
    MoveCmd m(CmdKind::Straight, 6);
    m.mv().nSpecMode = 2;
    m.mv().nSpeed = 20;
    m.mv().nDist = 4;  // half blocks
    PrepareMove(m.cs, Env());
    EXPECT_DOUBLE_EQ(m.cs.prep.dSpeed, 2);
    // The given total of 6 is replaced by one derived from the distance and the speed of 2 per
    // sub-step.
    EXPECT_EQ(m.cs.nTotal, 32) << "4 half blocks at speed 20";

    MoveCmd still(CmdKind::Straight, 18);
    still.mv().nSpecMode = 2;
    still.mv().nDist = 4;
    PrepareMove(still.cs, Env());
    // With no speed there is nothing to derive a time from, so the given 18 stays.
    EXPECT_EQ(still.cs.nTotal, 18) << "a speed of 0 keeps the time";
}

TEST(PrepareMove, TimeAndDistanceGiveTheSpeedAndTimeZeroIsOneSubstep)
{
    MoveCmd m(CmdKind::Charge, 16);
    m.mv().nSpecMode = 1;
    m.mv().nDist = 64;
    m.mv().nDistUnit = 1;
    // 64 over 16 sub-steps gives 4 per sub-step.
    PrepareMove(m.cs, Env());
    EXPECT_DOUBLE_EQ(m.cs.prep.dSpeed, 4);
    MoveCmd zero(CmdKind::Straight, 0);
    zero.mv().nSpecMode = 1;
    zero.mv().nDist = 64;
    zero.mv().nDistUnit = 1;
    // A total of 0 counts as one sub-step, so the whole distance of 64 is covered at once.
    PrepareMove(zero.cs, Env());
    EXPECT_DOUBLE_EQ(zero.cs.prep.dSpeed, 64);
}

TEST(PrepareMove, CircleRadiusIsClampedToTwentyHalfBlocks)
{
    struct Case {
        int16_t homing;
        double radius;
    } cases[] = {{5, 80}, {20, 320}, {30, 320}, {-4, 0}};
    for (const Case& c : cases) {
        MoveCmd m(CmdKind::Circle, 60);
        m.mv().nHoming = c.homing;
        m.mv().nDist = 360;
        PrepareMove(m.cs, Env());
        EXPECT_DOUBLE_EQ(m.cs.prep.dRadius, c.radius) << c.homing;
        EXPECT_DOUBLE_EQ(m.cs.prep.dSpeed, 6) << "360 degrees over 60 sub-steps";
    }
    MoveCmd zero(CmdKind::Circle, 0);
    zero.mv().nDist = 90;
    PrepareMove(zero.cs, Env());
    // With a total of 0, the whole 90 degrees are turned in one sub-step.
    EXPECT_DOUBLE_EQ(zero.cs.prep.dSpeed, 90);
}

TEST(PrepareMove, NegativeMaximumSpeedCountsByItsSize)
{
    MoveCmd m(CmdKind::Straight, 6);
    m.mv().bAccel = 1;
    m.mv().nMaxSpeed = -30;
    PrepareMove(m.cs, Env(3));
    // With -30 and three sub-steps the test expects 1, so the value's size is used and its sign is
    // dropped.
    EXPECT_DOUBLE_EQ(m.cs.prep.dMaxSpeed, 1);
}

TEST(PrepareMove, JumpKeepsTheLaunchSpeedAndCoversTheRise)
{
    MoveCmd m(CmdKind::Jump, 0);
    m.cmd.vParam = {0, 0, 4};
    PrepareMove(m.cs, Env(1, 0.5));
    EXPECT_DOUBLE_EQ(m.cs.prep.dSpeed, -8);
    // Under integer division this is 6 × (2 + 1) = 18, a whole multiple of 6 sub-steps.
    EXPECT_EQ(m.cs.nTotal, 6 * ((1 + 16) / 6 + 1));
    MoveCmd flat(CmdKind::Jump, 0);
    flat.cmd.vParam = {0, 0, 4};
    PrepareMove(flat.cs, Env(2, 0));
    // Without gravity, fnLaunch returns 0, and the total expected with two sub-steps is 12.
    EXPECT_EQ(flat.cs.prep.dSpeed, 0) << "no gravity, no launch";
    EXPECT_EQ(flat.cs.nTotal, 12);
}

}  // namespace
}  // namespace ulv
