/*
 * Tests the movement command executors on small stages with a floor row, using walking or flying
 * characters. Each test builds a stage, a character and a command with its movement parameter
 * block, starts a one-command flow, then steps it one sub-step at a time until the flow stops
 * running. The number of sub-steps and the distance moved are checked against the command's time,
 * speed and distance. Other tests call ResolveMoveDir and ApplyMove directly, drive the hero frame
 * by frame through flows with key conditions, or run every movement command on a fake character
 * outside any stage world. In Walker and the platform test, a block column or row maps to dots as
 * (index + 10) * 32.
 */
#include "stage/exec/MoveExec.h"

#include "behaviour/WorldHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ulv {
namespace {

using test::MakeChara;
using test::MoveWorld;
using test::SmallStage;
using test::SolidBlock;

// A stage with a floor under row 11 from column `from` to `to`.
cEdStage FloorStage(int width, int from, int to, int level = 1)
{
    // The floor blocks are appended to the stage's placed blocks, and both `from` and `to` are
    // inclusive, so FloorStage(20, 4, 10) lays seven blocks.
    cEdStage s = SmallStage(width, 14, level, 0.5);
    for (int x = from; x <= to; ++x) s.vPutBlock.push_back(SolidBlock(x, 11));
    return s;
}

// Takes a plain function pointer, so only captureless lambdas can fill the block. The block is
// created fresh, so every field the lambda does not set keeps its default.
cFlowCmd MoveCommand(CmdKind kind, int16_t time, void (*fill)(cEdMove&))
{
    cFlowCmd c = test::Cmd(kind, time);
    c.pMove = std::make_unique<cEdMove>();
    fill(*c.pMove);
    return c;
}

// Places a character standing on row 11's floor at column `col`.
cChara& Walker(MoveWorld& m, int col, uint32_t op = 1)
{
    // Columns and rows get an offset of 10 and a size of 32 dots. Column 3 puts the left edge at
    // 416, and row 10 sits directly on the row-11 floor that FloorStage builds.
    auto c = MakeChara(m.world, (col + 10) * 32.0, (10 + 10) * 32.0, op);
    c->nSerial = m.world.serials.Next();
    c->nDir = 1;
    // The cell under the character is the floor cell one row below its own row, so the walker
    // starts out standing on the floor.
    c->nUnderCell = m.world.map.IndexAt((col + 10) * 32, 21 * 32);
    // The placement position is the starting centre, and commands with nCoordMode 0 measure their
    // targets from it.
    c->dPlaceX = c->CentreX();
    c->dPlaceY = c->CentreY();
    return m.world.charas.Add(std::move(c));
}

cChara& Flier(MoveWorld& m, double x, double y)
{
    auto c = MakeChara(m.world, x, y);
    c->nSerial = m.world.serials.Next();
    // Flying lets vertical and diagonal moves take effect, which the walker-versus-flier test
    // relies on.
    c->bFlying = 1;
    c->nFlyBlockMode = 0;
    c->dPlaceX = c->CentreX();
    c->dPlaceY = c->CentreY();
    return m.world.charas.Add(std::move(c));
}

// Starts a one-command flow on the character; returns its state.
cFlowState& Start(MoveWorld& m, cCharaBase& c, cFlowCmd cmd)
{
    // The flow is appended, and its state is taken from the back of vState, so the returned
    // reference is this command's state. StartFlow begins it before any step runs.
    m.b.AddFlows(c, {test::FlowOf(22, {std::move(cmd)})}, false);
    cFlowState& st = c.flows.vState.back();
    m.b.StartFlow(c, st);
    return st;
}

// Steps until the flow ends (or `limit` sub-steps); returns the sub-steps it ran.
int RunToEnd(MoveWorld& m, cCharaBase& c, const cFlowState& st, int limit = 5000)
{
    int steps = 0;
    // The limit stops a command that never ends from hanging the test. A result equal to `limit`
    // means the flow was still running.
    while (st.bRunning && steps < limit) {
        m.Step(c);
        ++steps;
    }
    return steps;
}

TEST(MoveExec, StraightBySpeedAndDistanceMovesFourHalfBlocksInThirtyTwoSubsteps)
{
    MoveWorld m(FloorStage(20, 0, 19));
    cChara& c = Walker(m, 3);
    const double x0 = c.dLeft, y0 = c.dTop;
    // Spec mode 2 derives the time from speed and distance. Four half blocks are 64 dots, and
    // speed 20 moves 2 dots per sub-step, so the command ends after 32 sub-steps even though its
    // time is 1.
    cFlowState& st = Start(m, c, MoveCommand(CmdKind::Straight, 1, [](cEdMove& mv) {
                               mv.nDir = MOVE_DIR_FRONT;
                               mv.nSpecMode = 2;
                               mv.nSpeed = 20;
                               mv.nDist = 4;
                           }));
    EXPECT_EQ(RunToEnd(m, c, st), 32);
    EXPECT_DOUBLE_EQ(c.dLeft - x0, 64);
    EXPECT_NEAR(c.dTop, y0, 1) << "it walked on the floor";
    EXPECT_EQ(c.nAnimRequest, ANIM_REQ_MOVE);
}

TEST(MoveExec, DirectionsResolveByFacingAndInput)
{
    // Each case pairs a direction choice, a facing (0 for left, 1 for right) and an input word
    // with the resolved code. Front and back follow the facing, and the Y variants give down and
    // up. With input 0 and facing 1 the input choice resolves to right. The out-of-range choice 40
    // also gives right at facing 1.
    struct Case {
        int32_t choice;
        int facing;
        int32_t input;
        int32_t code;
    } cases[] = {
        {MOVE_DIR_FRONT, 0, 0, MOVE_DIR_LEFT},   {MOVE_DIR_BACK, 0, 0, MOVE_DIR_RIGHT},
        {MOVE_DIR_FRONT_Y, 1, 0, MOVE_DIR_DOWN}, {MOVE_DIR_BACK_Y, 1, 0, MOVE_DIR_UP},
        {MOVE_DIR_INPUT, 1, 0, MOVE_DIR_RIGHT},  {MOVE_DIR_INPUT, 0, 9, MOVE_DIR_LEFT},
        {MOVE_DIR_INPUT, 1, 1, MOVE_DIR_LEFT},   {MOVE_DIR_INPUT, 0, 8, MOVE_DIR_RIGHT_DOWN},
        {MOVE_DIR_LEFT_UP, 1, 0, MOVE_DIR_LEFT_UP}, {40, 1, 0, MOVE_DIR_RIGHT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveMoveDir(c.choice, c.facing, c.input), c.code) << c.choice << " " << c.facing << " " << c.input;
}

TEST(MoveExec, WalkerGetsNoVerticalMoveAndFlierGoesDiagonally)
{
    MoveWorld m(FloorStage(20, 0, 19));
    cChara& walker = Walker(m, 3);
    cChara& flier = Flier(m, 640, 400);
    // A straight move up must leave both of the walker's coordinates unchanged.
    auto up = [](cEdMove& mv) {
        mv.nDir = MOVE_DIR_UP;
        mv.nSpeed = 20;
    };
    auto diag = [](cEdMove& mv) {
        mv.nDir = MOVE_DIR_RIGHT_UP;
        mv.nSpeed = 20;
    };
    const double wy = walker.dTop, wx = walker.dLeft;
    cFlowState& a = Start(m, walker, MoveCommand(CmdKind::Straight, 1, up));
    RunToEnd(m, walker, a);
    EXPECT_DOUBLE_EQ(walker.dTop, wy);
    EXPECT_DOUBLE_EQ(walker.dLeft, wx);

    const double fx = flier.dLeft, fy = flier.dTop;
    cFlowState& b = Start(m, flier, MoveCommand(CmdKind::Straight, 1, diag));
    // Time 1 lasts six sub-steps here. At 2 dots per sub-step the flier covers 12 dots, split
    // evenly between the axes as 12/√2 each, with up being negative y.
    EXPECT_EQ(RunToEnd(m, flier, b), 6);
    EXPECT_NEAR(flier.dLeft - fx, 12 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(flier.dTop - fy, -12 / std::sqrt(2.0), 1e-9);
}

TEST(MoveExec, TargetCoordinatesStopAtTheTarget)
{
    MoveWorld m(FloorStage(40, 0, 39));
    cChara& c = Flier(m, 640, 400);
    const double x0 = c.dLeft;
    // Direction mode 1 with both axes set aims at a point 3 blocks (96 dots) right of the
    // placement position. Stop-at-target ends the command on arrival instead of after its time of
    // 100.
    cFlowState& st = Start(m, c, MoveCommand(CmdKind::Straight, 100, [](cEdMove& mv) {
                               mv.nDirMode = 1;
                               mv.nCoordMode = 0;  // from the placement position
                               mv.bAxisX = mv.bAxisY = 1;
                               mv.nTargetXBl = 3;
                               mv.bStopAtTarget = 1;
                               mv.nSpeed = 40;
                           }));
    EXPECT_EQ(RunToEnd(m, c, st), 24) << "96 dots at 4 dots per sub-step";
    EXPECT_DOUBLE_EQ(c.dLeft - x0, 96);
}

// The mended faults: a time of 0 is one sub-step, a speed of 0 keeps the
// time, a negative maximum speed holds the acceleration to its size, and a
// jump without gravity never launches.
TEST(MoveExec, DegenerateParametersMoveSanely)
{
    MoveWorld m(FloorStage(40, 0, 39));
    cChara& quick = Flier(m, 640, 400);
    double x0 = quick.dLeft;
    // With time 0 the command runs exactly one sub-step and covers the whole 5-dot distance within
    // it.
    cFlowState& a = Start(m, quick, MoveCommand(CmdKind::Straight, 0, [](cEdMove& mv) {
                              mv.nDir = MOVE_DIR_RIGHT;
                              mv.nSpecMode = 1;
                              mv.nDist = 5;
                              mv.nDistUnit = 1;
                          }));
    EXPECT_EQ(RunToEnd(m, quick, a), 1);
    EXPECT_DOUBLE_EQ(quick.dLeft - x0, 5);

    cChara& still = Flier(m, 640, 500);
    x0 = still.dLeft;
    // Speed 0 cannot turn the distance into a time, so the command's own time of 2 holds: 12
    // sub-steps with no movement.
    cFlowState& b = Start(m, still, MoveCommand(CmdKind::Straight, 2, [](cEdMove& mv) {
                              mv.nDir = MOVE_DIR_RIGHT;
                              mv.nSpecMode = 2;
                              mv.nDist = 4;
                          }));
    EXPECT_EQ(RunToEnd(m, still, b), 12);
    EXPECT_DOUBLE_EQ(still.dLeft, x0);

    cChara& accel = Flier(m, 640, 600);
    // With no deceleration, the position depends only on the held acceleration.
    accel.dDecel = 0;
    x0 = accel.dLeft;
    cFlowState& c = Start(m, accel, MoveCommand(CmdKind::Straight, 100, [](cEdMove& mv) {
                              mv.nDir = MOVE_DIR_RIGHT;
                              mv.nSpeed = 600;
                              mv.bAccel = 1;
                              mv.nMaxSpeed = -10;  // held to 1 dot per sub-step
                          }));
    // Time 100 runs 600 sub-steps, the same as in the circle test.
    RunToEnd(m, accel, c);
    EXPECT_DOUBLE_EQ(accel.ax, 1);
    EXPECT_GT(accel.dLeft, x0 + 400);
    EXPECT_LE(accel.dLeft, x0 + 600);
}

TEST(MoveExec, JumpWithoutGravityDoesNotLaunch)
{
    cEdStage s = FloorStage(20, 0, 19);
    s.dGravity = 0;
    MoveWorld m(s);
    cChara& c = Walker(m, 3);
    const double y0 = c.dTop;
    // A Jump with no movement block keeps its own time of 0. With gravity at 0 it neither rises
    // nor sets bJumping.
    cFlowState& st = Start(m, c, test::Cmd(CmdKind::Jump, 0, {0, 0, 4}));
    EXPECT_EQ(st.vCmdState[0].nTotal, 0) << "a jump without a parameter block keeps its time";
    RunToEnd(m, c, st);
    EXPECT_DOUBLE_EQ(c.dTop, y0);
    EXPECT_EQ(c.bJumping, 0);
}

TEST(MoveExec, ComputerJumpRisesItsHeightOnceAndLands)
{
    MoveWorld m(FloorStage(20, 0, 19, 10));
    cChara& c = Walker(m, 3);
    const double y0 = c.dTop;
    cFlowCmd jump = test::Cmd(CmdKind::Jump, 0, {0, 0, 4});
    jump.pMove = std::make_unique<cEdMove>();  // so the command's time covers the rise
    cFlowState& st = Start(m, c, std::move(jump));
    double top = y0;
    int launches = 0;
    // A fixed 1000 sub-steps are run instead of RunToEnd, so the landing after the flow has ended
    // is also seen. A launch is counted when vy goes from not rising to below -0.5, and this must
    // happen exactly once.
    for (int steps = 0; steps < 1000; ++steps) {
        const double before = c.vy;
        m.Step(c);
        if (before >= 0 && c.vy < -0.5) ++launches;
        top = std::min(top, c.dTop);
    }
    EXPECT_FALSE(st.bRunning);
    EXPECT_EQ(launches, 1);
    // The third jump parameter, 4, is the height in half blocks: 4 × 16 = 64 dots.
    EXPECT_NEAR(y0 - top, 64, 1) << "4 half blocks";
    EXPECT_NEAR(c.dTop, y0, 1) << "it landed again";
    EXPECT_EQ(c.bJumping, 0);
}

TEST(MoveExec, CircleRadiusIsClampedToTwentyHalfBlocks)
{
    struct Case {
        int16_t homing;
        double radius;
    } cases[] = {{5, 80}, {25, 320}};
    for (const Case& k : cases) {
        MoveWorld m(SmallStage(60, 60, 1, 0));
        cChara& c = Flier(m, 1600, 1600);
        const double x0 = c.dLeft, y0 = c.dTop;
        // nDist 360 is one full turn, which ends back at the start after the command's 600
        // sub-steps.
        cFlowCmd cmd = MoveCommand(CmdKind::Circle, 100, [](cEdMove& mv) { mv.nDist = 360; });
        cmd.pMove->nHoming = k.homing;
        cFlowState& st = Start(m, c, std::move(cmd));
        double minX = x0, maxX = x0, minY = y0, maxY = y0;
        int steps = 0;
        while (st.bRunning) {
            m.Step(c);
            minX = std::min(minX, c.dLeft);
            maxX = std::max(maxX, c.dLeft);
            minY = std::min(minY, c.dTop);
            maxY = std::max(maxY, c.dTop);
            ++steps;
        }
        EXPECT_EQ(steps, 600);
        // The span of the left edge over the whole turn is the diameter, within 2 dots.
        EXPECT_NEAR(maxX - minX, 2 * k.radius, 2) << k.homing;
        EXPECT_NEAR(maxY - minY, 2 * k.radius, 2) << k.homing;
        EXPECT_NEAR(c.dLeft, x0, 0.5) << "a full circle comes back";
        EXPECT_NEAR(c.dTop, y0, 0.5);
    }
}

// A walker on a platform from column 4 to 10; the case puts a wall or
// leaves a ledge at the right end.
TEST(MoveExec, GroundTurnBackStaysOnItsPlatform)
{
    for (const bool wall : {false, true}) {
        // In the ledge case the floor runs from column 4 to 10. In the wall case it runs to 14,
        // and a block at column 11, row 10 stands on it. Either way the walkable stretch ends at
        // column 10.
        cEdStage s = FloorStage(20, 4, wall ? 14 : 10);
        if (wall) s.vPutBlock.push_back(SolidBlock(11, 10));
        MoveWorld m(s);
        cChara& c = Walker(m, 6);
        const double y0 = c.dTop;
        // Time 200 gives 1200 sub-steps, enough for several trips across the seven columns.
        cFlowState& st = Start(m, c, MoveCommand(CmdKind::GroundTurn, 200, [](cEdMove& mv) { mv.nSpeed = 30; }));
        int turns = 0, dir = c.nDir;
        double minX = c.dLeft, maxX = c.dLeft;
        while (st.bRunning) {
            m.Step(c);
            // ASSERT stops at the first fall, since every later step would fail as well.
            ASSERT_NEAR(c.dTop, y0, 1) << (wall ? "wall" : "ledge") << ": it never falls, at " << c.dLeft << " facing " << c.nDir;
            if (c.nDir != dir) ++turns;
            dir = c.nDir;
            minX = std::min(minX, c.dLeft);
            maxX = std::max(maxX, c.dLeft);
        }
        EXPECT_GE(turns, 4) << (wall ? "wall" : "ledge");
        // Pixel 448 is the left edge of column 4. The walker's right edge (left + 31) must stay
        // within 2 dots of pixel 672, the left edge of column 11, and must come within 4 dots of
        // it.
        EXPECT_GE(minX, (4 + 10) * 32.0 - 3) << "the left ledge";
        EXPECT_LE(maxX + 31, (11 + 10) * 32.0 + 2) << (wall ? "the wall" : "the right ledge");
        EXPECT_GE(maxX + 31, (11 + 10) * 32.0 - 4) << "it walks up to the end";
    }
}

TEST(MoveExec, HomingFollowsWhereTheTargetWas)
{
    // With interval 0 the homing move re-aims every sub-step. With interval 5 it holds a
    // remembered place for a while, and the three-step check below tells the two apart.
    for (const int16_t interval : {0, 5}) {
        MoveWorld m(SmallStage(60, 40, 1, 0));
        cChara& target = Flier(m, 1200, 800);
        cChara& c = Flier(m, 800, 800);
        c.flows.nTarget[0] = target.nSerial;
        cFlowCmd cmd = MoveCommand(CmdKind::Homing, 100, [](cEdMove& mv) { mv.nSpeed = 20; });
        cmd.pMove->nHoming = interval;
        cFlowState& st = Start(m, c, std::move(cmd));
        for (int i = 0; i < 20; ++i) m.Step(c);
        // Twenty sub-steps at 2 dots each give 800 + 40.
        EXPECT_DOUBLE_EQ(c.dLeft, 840) << "heads right for the target";
        EXPECT_DOUBLE_EQ(c.dTop, 800);
        // The target jumps far above; a homing interval keeps the old heading
        // until the new place has been remembered and the one before it passed.
        target.dTop = 300;
        target.UpdateBoxY();
        for (int i = 0; i < 3; ++i) m.Step(c);
        if (interval == 0) EXPECT_LT(c.dTop, 800);
        else EXPECT_DOUBLE_EQ(c.dTop, 800);
        for (int i = 0; i < 10; ++i) m.Step(c);
        EXPECT_LT(c.dTop, 800) << interval;
        EXPECT_TRUE(st.bRunning);
    }
}

TEST(MoveExec, ChargeWithoutTargetStandsStillForItsTime)
{
    MoveWorld m(SmallStage(40, 30, 1, 0));
    cChara& c = Flier(m, 800, 600);
    const double x0 = c.dLeft;
    // With no target the charge has no heading, so it only waits out its time of 2, which is 12
    // sub-steps.
    cFlowState& st = Start(m, c, MoveCommand(CmdKind::Charge, 2, [](cEdMove& mv) { mv.nSpeed = 20; }));
    EXPECT_EQ(RunToEnd(m, c, st), 12);
    EXPECT_DOUBLE_EQ(c.dLeft, x0);

    cChara& target = Flier(m, 800, 400);
    c.flows.nTarget[0] = target.nSerial;
    // The target is straight above, so the charge goes purely upward: 12 sub-steps at 2 dots is 24
    // dots.
    cFlowState& again = Start(m, c, MoveCommand(CmdKind::Charge, 2, [](cEdMove& mv) {
                                  mv.nSpeed = 20;
                                  mv.bAxisX = mv.bAxisY = 1;
                              }));
    RunToEnd(m, c, again);
    EXPECT_NEAR(c.dTop, 600 - 24, 1e-9) << "straight up at 2 dots per sub-step";
}

TEST(MoveExec, CancelStopsAKnockback)
{
    MoveWorld m(SmallStage(40, 30, 10, 0));
    cChara& c = Flier(m, 800, 600);
    // The test first checks that kbx is positive, so the cancel has a knockback to stop.
    c.Knockback(4, 1, 0, 1);
    ASSERT_GT(c.kbx, 0);
    cFlowState& st = Start(m, c, test::Cmd(CmdKind::CancelMove, 0));
    // The position is read after Start, so only movement during the cancel's own steps could
    // change it.
    const double x0 = c.dLeft;
    RunToEnd(m, c, st);
    EXPECT_EQ(c.kbx, 0);
    EXPECT_DOUBLE_EQ(c.dLeft, x0);
}

// The hero walks while the right key is held and jumps on button 1, through
// flows with key conditions.
TEST(MoveExec, HeroWalksAndJumpsByKeyConditions)
{
    cEdStage s = FloorStage(40, 0, 39);
    cEdChara hero;
    hero.nOperator = 0;
    hero.nGroup = 0;
    hero.nPosX = 5;
    hero.nPosY = 10;
    hero.nDir = 1;
    hero.nImageNo = 1;
    s.vPutChara.push_back(hero);
    MoveWorld m(s);
    // The placed character with operator 0 is then read back through world.Hero().
    m.world.PlaceCharas(s);
    cHero& h = *m.world.Hero();
    // Setting bDirFixed to 0 lets the input direction turn the hero, which the check after the
    // left frames relies on.
    h.bDirFixed = 0;

    // Builds a flow whose only condition is holding one key. vKey has 19 entries with a single one
    // set, bAnyHold accepts it while the key is held, and the repeat flag is passed through
    // unchanged.
    auto keyFlow = [](int key, cFlowCmd cmd, uint8_t repeat) {
        cFlow f = test::FlowOf(0, {});
        f.vCmd.push_back(std::move(cmd));
        cKeyCond k;
        k.bAnyHold = 1;
        k.vKey.assign(19, 0);
        k.vKey[static_cast<size_t>(key)] = 1;
        f.vKeyCond = {k};
        f.bKeyRepeat = repeat;
        return f;
    };
    // Time 0 means each firing of this flow runs one sub-step in the input direction.
    cFlowCmd walk = MoveCommand(CmdKind::Straight, 0, [](cEdMove& mv) {
        mv.nDir = MOVE_DIR_INPUT;
        mv.nSpeed = 20;
    });
    cFlowCmd jump = test::Cmd(CmdKind::Jump, 0, {1, 10, 3});
    jump.pMove = std::make_unique<cEdMove>();
    m.b.AddFlows(h, {keyFlow(9, std::move(walk), 1), keyFlow(11, std::move(jump), 0)}, false);

    const double x0 = h.dLeft, y0 = h.dTop;
    double top = y0;
    // Runs one frame. The device words are set and turned into key states, and the frame begins.
    // Then, for each of the N sub-steps, trigger 0 is fired so the keyed flows can start, and the
    // hero is stepped. `top` tracks the highest point the hero reaches.
    auto frame = [&](uint16_t dir, uint16_t buttons) {
        m.host.device.SetWords(dir, buttons);
        m.host.device.UpdateStateLists();
        m.b.NewFrame(h);
        for (int sub = 0; sub < m.world.phys.N; ++sub) {
            m.world.nSubStep = sub;
            m.b.FireTrigger(h, 0);
            m.Step(h);
            top = std::min(top, h.dTop);
        }
    };
    for (int f = 0; f < 30; ++f) frame(kDirRight, 0);
    EXPECT_DOUBLE_EQ(h.dLeft - x0, 60) << "2 dots per frame for 30 frames";
    EXPECT_NEAR(h.dTop, y0, 1);
    EXPECT_EQ(h.nDir, 1);
    for (int f = 0; f < 10; ++f) frame(kDirLeft, 0);
    // Ten frames to the left take back 20 of the 60 dots.
    EXPECT_DOUBLE_EQ(h.dLeft - x0, 40);
    EXPECT_EQ(h.nDir, 0) << "the input direction turned it";
    // Button 1 with no direction held: within 60 frames the hero jumps and lands without moving
    // sideways.
    for (int f = 0; f < 60; ++f) frame(0, 1);
    EXPECT_LT(top, y0 - 30) << "it jumped";
    EXPECT_NEAR(h.dTop, y0, 1) << "and landed";
    EXPECT_DOUBLE_EQ(h.dLeft - x0, 40);
}

TEST(MoveExec, TurnFacesWhereItIsTold)
{
    struct Case {
        int32_t choice;
        int32_t fixed;
        int facing;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {10, 1, 1}, {11, 1, 0}, {0, 0, 1}};
    for (const Case& k : cases) {
        MoveWorld m(SmallStage(40, 30, 1, 0));
        cChara& c = Flier(m, 800, 600);
        cChara& target = Flier(m, 700, 600);
        c.flows.nTarget[0] = target.nSerial;  // target 1 on the left; target 2 unset
        c.nDir = 1;
        c.nLastSide = 1;
        c.bDirFixed = k.fixed;
        cFlowState& st = Start(m, c, test::Cmd(CmdKind::Turn, 0, {k.choice}));
        RunToEnd(m, c, st);
        EXPECT_EQ(c.nDir, k.facing) << k.choice << " fixed " << k.fixed;
    }
}

TEST(MoveExec, MoveAnimationOutranksStillAnimation)
{
    MoveWorld m(SmallStage(40, 30, 1, 0));
    cChara& c = Flier(m, 800, 600);
    cCmdState cs;
    cEdMove still, move;
    still.nAnimMode = 1;
    // ApplyMove returns the animation request it made, or -1 when it made none.
    EXPECT_EQ(ApplyMove(c, 0, 0, FACE_NONE, cs, still, false), ANIM_REQ_FLY_STILL);
    EXPECT_EQ(ApplyMove(c, 0, 0, FACE_NONE, cs, move, false), ANIM_REQ_FLY_MOVE);
    EXPECT_EQ(ApplyMove(c, 0, 0, FACE_NONE, cs, still, false), -1) << "the move request stays";
    EXPECT_EQ(c.nAnimRequest, ANIM_REQ_FLY_MOVE);
    c.BeginFlowFrame();
    EXPECT_EQ(c.nAnimRequest, -1) << "requests last one sub-step";

    // Acceleration against the present motion is scaled by the reverse factor.
    cEdMove accel;
    accel.bAccel = 1;
    accel.dReverse = 3;
    cs.prep.dMaxSpeed = 10;
    c.ax = 0.5;
    // The move at -60 runs against the positive ax, so the change is scaled by dReverse: ax falls
    // by 3, from 0.5 to -2.5.
    ApplyMove(c, -60, 0, FACE_NONE, cs, accel, false);
    EXPECT_DOUBLE_EQ(c.ax, 0.5 - 3);
    accel.dReverse = std::nan("");
    ApplyMove(c, 60, 0, FACE_NONE, cs, accel, false);
    EXPECT_DOUBLE_EQ(c.ax, -2.5) << "a reverse factor that is not a number adds nothing";
}

TEST(MoveExec, AvoidOffScreenPushesBackOnlyFromBeyondTheEdge)
{
    MoveWorld m(SmallStage(60, 30, 1, 0));
    // The horizontal scroll sits at 640, so `inside` is 300 dots into the view and `beyond` is 620
    // dots in.
    m.world.sx.dPos = 640;
    cChara& inside = Flier(m, 640 + 300, 600);
    cChara& beyond = Flier(m, 640 + 620, 600);
    auto left = [](cEdMove& mv) {
        mv.nDir = MOVE_DIR_LEFT;
        mv.nSpeed = 20;
    };
    const double x0 = inside.dLeft, x1 = beyond.dLeft;
    cFlowState& a = Start(m, inside, MoveCommand(CmdKind::AvoidOffScreen, 1, left));
    cFlowState& b = Start(m, beyond, MoveCommand(CmdKind::AvoidOffScreen, 1, left));
    RunToEnd(m, inside, a);
    RunToEnd(m, beyond, b);
    EXPECT_DOUBLE_EQ(inside.dLeft, x0);
    // Time 1 is six sub-steps at 2 dots each, so the push back is 12 dots.
    EXPECT_DOUBLE_EQ(beyond.dLeft, x1 - 12) << "pushed back while its left edge was past 608";
}

TEST(MoveExec, FlowCharactersOutsideTheStageAreLeftAlone)
{
    // This character is not in a stage world. The movement executors must leave it unmoved while
    // still letting each command end.
    test::FakeStage stage;
    test::FakeChara fake;
    stage.Add(fake);
    cVariables vars;
    cBehaviour b(stage, vars, cFlowSettings{});
    RegisterMoveExecutors(b);
    std::vector<cFlowCmd> cmds;
    // Every command is made non-blocking, so a single RunFlows call passes through all ten
    // commands in turn.
    for (CmdKind k : {CmdKind::Straight, CmdKind::GroundTurn, CmdKind::Circle, CmdKind::Charge, CmdKind::Homing,
                      CmdKind::AvoidOffScreen}) {
        cmds.push_back(MoveCommand(k, 0, [](cEdMove& mv) { mv.nSpeed = 20; }));
        cmds.back().bNonBlocking = 1;
    }
    for (CmdKind k : {CmdKind::CancelMove, CmdKind::Turn, CmdKind::Jump, CmdKind::Wait}) {
        // The same parameters {1, 1, 1} are used for each of these kinds, and the facing checked
        // below comes from the Turn among them.
        cmds.push_back(test::Cmd(k, 0, {1, 1, 1}));
        cmds.back().bNonBlocking = 1;
    }
    b.AddFlows(fake, {test::FlowOf(0, std::move(cmds))}, false);
    b.FireTrigger(fake, 0);
    b.RunFlows(fake);
    EXPECT_EQ(fake.facing, 1);
    EXPECT_FALSE(fake.set.vState[0].bRunning) << "every command ran its one sub-step";
}

}  // namespace
}  // namespace ulv
