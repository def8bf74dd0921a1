// A hero and a few computer characters run through a small stage for 600
// frames of scripted input; two runs give the same positions every frame.
#include "behaviour/WorldHost.h"
#include "stage/world/BlockChara.h"
#include "stage/world/Collision.h"
#include "stage/world/SimMath.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

// A snapshot is a flat list of doubles for one frame. The defaulted == compares every value
// exactly, with no tolerance.
struct Snapshot {
    std::vector<double> values;
    bool operator==(const Snapshot&) const = default;
};

// The stage has a floor on row 11 and walls on columns 0 and 29. It adds a step at column 8, a
// ledge at column 9, a foot-jump spring at column 15 and a type-2 block at column 20.
cEdStage DemoStage()
{
    cEdStage s = SmallStage(30, 12, 3, 0.6);
    for (int x = 0; x < 30; ++x) s.vPutBlock.push_back(SolidBlock(x, 11));  // floor
    for (int y = 6; y < 11; ++y) {
        s.vPutBlock.push_back(SolidBlock(0, y));   // walls
        s.vPutBlock.push_back(SolidBlock(29, y));
    }
    s.vPutBlock.push_back(SolidBlock(8, 10));  // a step and a ledge
    s.vPutBlock.push_back(SolidBlock(9, 10));
    s.vPutBlock.push_back(SolidBlock(9, 9));
    cEdBlock spring = SolidBlock(15, 11);
    spring.nFootAction = FOOT_JUMP;
    spring.nFootParam = 3;
    s.vPutBlock.push_back(spring);
    s.vPutBlock.push_back(SolidBlock(20, 10, 2));  // deadly for the hero, a wall for the others

    cEdChara hero;
    hero.nOperator = 0;
    hero.nGroup = 0;
    hero.nImageNo = 1;
    hero.nPosX = 3;
    hero.nPosY = 10;
    s.vPutChara.push_back(hero);
    cEdChara walker;
    walker.nImageNo = 2;
    walker.nPosX = 12;
    walker.nPosY = 9;
    // The walker is placed as three group members, and the flier copies it with one member and
    // flying set.
    walker.nCharaOpt6 = 3;  // three members, one block apart
    walker.nCharaOpt7B = 40;
    s.vPutChara.push_back(walker);
    cEdChara flier = walker;
    flier.nCharaOpt6 = 1;
    flier.nFlying = 2;
    flier.nPosX = 22;
    flier.nPosY = 4;
    s.vPutChara.push_back(flier);
    return s;
}

// This drives one physics sub-step by hand, without flows. The hero goes right for two of every
// three 90-frame stretches and left in the third, and holds jump for the first 12 of every 45
// frames. For example, frame 200 gives 200/90 = 2, and 2 % 3 = 2, so the hero goes left; 200 % 45
// = 20, so jump is not held.
void SubStep(cStageWorld& w, int frame, int sub, cRandom& rnd, std::vector<cJumpRecord>& jumps)
{
    cHero& h = *w.Hero();
    const bool right = (frame / 90) % 3 != 2;
    const bool jumpKey = frame % 45 < 12;
    auto resetContacts = [](cCharaBase& c) { c.bHitLeft = c.bHitRight = c.bHitTop = c.bHitBottom = 0; };

    resetContacts(h);
    h.bJumpDone = 0;
    h.vx = right ? 1.2 : -1.2;
    // The jump record is rebuilt on every sub-step, with a hold of 12 frames' worth of sub-steps
    // and a flag on the last sub-step of the frame.
    cJumpRecord jr;
    jr.nMode = 1;
    jr.dLaunch = h.LaunchSpeed(48);
    jr.nHold = 12 * w.phys.N;
    jr.bKeyHeld = jumpKey;
    jr.bLastSubStep = sub == w.phys.N - 1;
    h.Jump(jr);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        resetContacts(c);
        c.vx = c.nDir ? 0.8 : -0.8;
        if (c.bFlying) c.vy = SimSin(frame * 0.05) * 1.5;
        // Each grounded character draws from the generator on every sub-step and starts a jump on
        // 2 draws in 100. A stored jump is applied only while it is unfinished and has a negative
        // launch speed. Because the generator state goes into each snapshot, a different number of
        // draws shows up as a mismatch.
        if (!c.bFlying && rnd.Between(0, 99) < 2) jumps[i] = cJumpRecord{.dLaunch = c.LaunchSpeed(40)};
        if (!jumps[i].bDone && jumps[i].dLaunch < 0) c.Jump(jumps[i]);
    }
    // Each body moves and collides on X before Y, so a step sideways into a wall is resolved
    // before the fall.
    auto move = [&](cCharaBase& c) {
        c.ApplyGravity();
        c.MoveX();
        CollideX(c);
        c.MoveY();
        CollideY(c);
    };
    move(h);
    for (size_t i = 0; i < w.charas.Size(); ++i) move(w.charas[i]);
    // The second-pass collisions and the block effects run only after every body has moved, so
    // they see final positions.
    CollideX2(h);
    CollideY2(h);
    BlockSpecial(h);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        CollideX2(c);
        CollideY2(c);
        // Walkers turn on a wall contact, and the new direction matches vx: a nonzero nDir moves
        // right at +0.8.
        if (c.bHitLeft) c.nDir = 1;
        if (c.bHitRight) c.nDir = 0;
        c.DecayKnockback();
    }
    h.DecayKnockback();
    // A single knock-back is given to the first character at frame 200, sub-step 0, to exercise
    // DecayKnockback.
    if (frame == 200 && sub == 0 && w.charas.Size() > 0) w.charas[0].Knockback(4, -1, -1, 0);
    w.sx.Advance();
    w.sy.Advance();
}

std::vector<Snapshot> RunDemo()
{
    const cEdStage stage = DemoStage();
    cStageWorld w;
    w.SetStage(stage);
    w.PlaceCharas(stage);
    cRandom rnd;
    // The fixed seed 7 makes both runs draw the same sequence.
    rnd.Seed(7);
    std::vector<cJumpRecord> jumps(w.charas.Size());
    std::vector<Snapshot> frames;
    for (int frame = 0; frame < 600; ++frame) {
        for (int sub = 0; sub < w.phys.N; ++sub) SubStep(w, frame, sub, rnd, jumps);
        Snapshot s;
        // Each snapshot holds the hero's left, top and vy, both scroll positions and the generator
        // state, followed by each character's left and top.
        s.values = {w.Hero()->dLeft, w.Hero()->dTop, w.Hero()->vy, w.sx.dPos, w.sy.dPos,
                    static_cast<double>(rnd.State())};
        for (size_t i = 0; i < w.charas.Size(); ++i) {
            s.values.push_back(w.charas[i].dLeft);
            s.values.push_back(w.charas[i].dTop);
        }
        frames.push_back(std::move(s));
    }
    return frames;
}

TEST(Determinism, SixHundredScriptedFramesGiveTheSamePositionsTwice)
{
    const std::vector<Snapshot> a = RunDemo();
    const std::vector<Snapshot> b = RunDemo();
    ASSERT_EQ(a.size(), 600u);
    // The six fixed values plus two for each of the four characters give 6 + 2 * 4 = 14 values.
    ASSERT_EQ(a.front().values.size(), 6u + 2 * 4) << "the hero, three group members and a flier";
    for (size_t f = 0; f < a.size(); ++f) ASSERT_EQ(a[f], b[f]) << "frame " << f;

    // The run is not standing still: the hero walked, jumped and landed.
    double minTop = 1e9, maxLeft = 0;
    for (const Snapshot& s : a) {
        minTop = std::min(minTop, s.values[1]);
        maxLeft = std::max(maxLeft, s.values[0]);
    }
    // The hero must have risen more than 20 above its start and walked more than 100 to the right,
    // so the run is not equal only because nothing moved.
    EXPECT_LT(minTop, a.front().values[1] - 20);
    EXPECT_GT(maxLeft, a.front().values[0] + 100);
}

// The same kind of run with the flows in charge: the hero walks and jumps
// through key conditions, walkers turn back at ledges and jump, a flier
// homes in on the hero and a block character circles for others to ride.
cFlowCmd Move(CmdKind kind, int16_t time, int16_t speed, uint8_t dir = 0)
{
    cFlowCmd c = test::Cmd(kind, time);
    c.pMove = std::make_unique<cEdMove>();
    c.pMove->nSpeed = speed;
    c.pMove->nDir = dir;
    return c;
}

// The flow fires on trigger 0 while the one key is held, out of 19 key slots. `repeat` sets its
// key-repeat flag.
cFlow KeyFlow(int key, cFlowCmd cmd, uint8_t repeat)
{
    cFlow f = test::FlowOf(0, {});
    f.vCmd.push_back(std::move(cmd));
    cKeyCond k;
    k.bAnyHold = 1;
    k.vKey.assign(19, 0);
    k.vKey[static_cast<size_t>(key)] = 1;
    f.vKeyCond = {k};
    f.bKeyRepeat = repeat;
    return f;
}

std::vector<Snapshot> RunFlowDemo()
{
    cEdStage stage = DemoStage();
    // The hero's direction is unfixed here so that it can turn. A block-character copy of the
    // flier is added at (6,8) for others to ride.
    stage.vPutChara[0].bDirFixed = 0;
    cEdChara carrier = stage.vPutChara[2];
    carrier.bBlockChara = 1;
    carrier.nPosX = 6;
    carrier.nPosY = 8;
    stage.vPutChara.push_back(carrier);
    test::MoveWorld m(stage);
    cStageWorld& w = m.world;
    w.PlaceCharas(stage);
    cHero& h = *w.Hero();

    cFlowCmd jump = test::Cmd(CmdKind::Jump, 0, {1, 12, 3});
    jump.pMove = std::make_unique<cEdMove>();
    // Key 9 walks the hero in the input direction at speed 12 with repeat on. Key 11 runs the jump
    // command.
    m.b.AddFlows(h, {KeyFlow(9, Move(CmdKind::Straight, 0, 12, MOVE_DIR_INPUT), 1), KeyFlow(11, std::move(jump), 0)},
                 false);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        cFlow f = test::FlowOf(0, {});
        // Block characters circle, the flier homes in on the hero through target slot 0, and
        // walkers turn at ground edges and then hop.
        if (c.bBlockChara) {
            cFlowCmd circle = Move(CmdKind::Circle, 40, 0);
            circle.pMove->nHoming = 3;
            circle.pMove->nDist = 360;
            f.vCmd.push_back(std::move(circle));
        } else if (c.bFlying) {
            c.flows.nTarget[0] = h.nSerial;
            cFlowCmd homing = Move(CmdKind::Homing, 30, 8);
            homing.pMove->nHoming = 4;
            f.vCmd.push_back(std::move(homing));
        } else {
            f.vCmd.push_back(Move(CmdKind::GroundTurn, 20, 9));
            cFlowCmd hop = test::Cmd(CmdKind::Jump, 0, {0, 0, 2});
            hop.pMove = std::make_unique<cEdMove>();
            f.vCmd.push_back(std::move(hop));
        }
        m.b.AddFlows(c, {f}, false);
    }

    std::vector<Snapshot> frames;
    // Unlike SubStep, gravity comes after the X move here, and non-block bodies collide with block
    // characters before the second pass.
    auto body = [&](cCharaBase& c) {
        m.b.FireTrigger(c, 0);
        m.b.RunFlows(c);
        CarryRider(c);
        c.MoveX();
        CollideX(c);
        c.ApplyGravity();
        c.MoveY();
        CollideY(c);
        if (!c.bBlockChara) BlockCharaCollide(c);
        CollideX2(c);
        CollideY2(c);
        c.DecayKnockback();
    };
    for (int frame = 0; frame < 600; ++frame) {
        // The input follows the same script as SubStep. The device's state lists are updated
        // before NewFrame for each body, so flows see this frame's keys.
        const uint16_t dir = (frame / 90) % 3 != 2 ? kDirRight : kDirLeft;
        m.host.device.SetWords(dir, frame % 45 < 12 ? 1 : 0);
        m.host.device.UpdateStateLists();
        m.b.NewFrame(h);
        for (size_t i = 0; i < w.charas.Size(); ++i) m.b.NewFrame(w.charas[i]);
        // On each sub-step the scroll advances first. Every body's contacts are reset and its
        // previous position saved before any body moves. Block characters then move ahead of the
        // hero and the others, so riders follow where their platform went on this same sub-step.
        for (int sub = 0; sub < w.phys.N; ++sub) {
            w.nSubStep = sub;
            w.sx.Advance();
            w.sy.Advance();
            auto start = [](cCharaBase& c) {
                c.bHitLeft = c.bHitRight = c.bHitTop = c.bHitBottom = 0;
                c.SavePrevious();
            };
            start(h);
            for (size_t i = 0; i < w.charas.Size(); ++i) start(w.charas[i]);
            for (size_t i = 0; i < w.charas.Size(); ++i)
                if (w.charas[i].bBlockChara) body(w.charas[i]);
            body(h);
            for (size_t i = 0; i < w.charas.Size(); ++i)
                if (!w.charas[i].bBlockChara) body(w.charas[i]);
        }
        Snapshot s;
        // The value at index 5 here is the hero's direction rather than the generator state, and
        // each character adds its riding flag as a third value.
        s.values = {h.dLeft, h.dTop, h.vy, w.sx.dPos, w.sy.dPos, static_cast<double>(h.nDir)};
        for (size_t i = 0; i < w.charas.Size(); ++i) {
            s.values.push_back(w.charas[i].dLeft);
            s.values.push_back(w.charas[i].dTop);
            s.values.push_back(w.charas[i].bRiding);
        }
        frames.push_back(std::move(s));
    }
    return frames;
}

TEST(Determinism, FlowsMovingTheCharactersGiveTheSamePositionsTwice)
{
    const std::vector<Snapshot> a = RunFlowDemo();
    const std::vector<Snapshot> b = RunFlowDemo();
    ASSERT_EQ(a.size(), 600u);
    for (size_t f = 0; f < a.size(); ++f) ASSERT_EQ(a[f], b[f]) << "frame " << f;

    double minTop = 1e9, maxLeft = 0, minLeft = 1e9;
    bool turned = false;
    for (const Snapshot& s : a) {
        minTop = std::min(minTop, s.values[1]);
        maxLeft = std::max(maxLeft, s.values[0]);
        minLeft = std::min(minLeft, s.values[0]);
        // A direction of 0 in any frame counts as the hero having turned.
        turned = turned || s.values[5] == 0;
    }
    EXPECT_LT(minTop, a.front().values[1] - 20) << "the hero jumped";
    EXPECT_GT(maxLeft, a.front().values[0] + 100) << "the hero walked";
    EXPECT_TRUE(turned) << "and turned round to walk back";
    // values[6] is the first character's left, so it must differ between the first and last
    // frames.
    EXPECT_NE(a.back().values[6], a.front().values[6]) << "the walkers moved";
}

}  // namespace
}  // namespace ulv
