// ワープ, ターゲットの設定 and 消滅 on a small stage: distances and
// directions of a warp and the warps that are undone, the choices and
// filters of a target search, and what each kind of removal takes away.
#include "behaviour/WorldHost.h"

#include "data/SystemData.h"
#include "stage/exec/FlowOpExec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ulv {
namespace {

using test::Cmd;
using test::FlowOf;
using test::MakeChara;
using test::SmallStage;
using test::SolidBlock;

cFlowCmd WarpCmd(uint8_t mode, uint8_t dir, int16_t dist)
{
    cFlowCmd c = Cmd(CmdKind::Warp);
    c.pMove = std::make_unique<cEdMove>();
    c.pMove->nDirMode = mode;
    c.pMove->nDir = dir;
    c.pMove->nDist = dist;
    return c;
}

cFlowCmd CoordsCmd(uint8_t coordMode, int16_t xBl, int16_t xDot, int16_t yBl, int16_t yDot, uint8_t mirrorX = 0)
{
    cFlowCmd c = WarpCmd(5, 0, 0);
    c.pMove->nCoordMode = coordMode;
    c.pMove->nTargetXBl = xBl;
    c.pMove->nTargetXDot = xDot;
    c.pMove->nTargetYBl = yBl;
    c.pMove->nTargetYDot = yDot;
    c.pMove->bMirrorX = mirrorX;
    return c;
}

// ターゲットの設定 into slot 1 with choice `choice` and the other parameters
// given by index.
cFlowCmd TargetCmd(int32_t choice, const std::map<int, int32_t>& params = {})
{
    std::vector<int32_t> p(16, 0);
    p[1] = choice;
    for (const auto& [k, v] : params) p[static_cast<size_t>(k)] = v;
    return Cmd(CmdKind::SetTarget, 0, p);
}

cFlowCmd VanishCmd(int32_t kind, int32_t group = 0, int32_t everywhere = 0)
{
    return Cmd(CmdKind::Vanish, 0, {kind, group, everywhere});
}

// A stage 20 x 15 blocks: the scroll limits keep characters within
// 320..959 across and 320..799 down.
struct StageCommands : ::testing::Test {
    cEdStage stage = SmallStage(20, 15);
    std::unique_ptr<test::MoveWorld> mw;

    void SetUp() override
    {
        SystemData() = cSystemData{};
        Build();
    }
    void TearDown() override { SystemData() = cSystemData{}; }
    void Build()
    {
        mw = std::make_unique<test::MoveWorld>(stage);
        RegisterFlowControlExecutors(mw->b);
    }
    cChara& Add(double x, double y, uint32_t group = 1, uint32_t flying = 1)
    {
        auto c = MakeChara(mw->world, x, y, 1, group);
        c->nSerial = mw->world.serials.Next();
        c->bFlying = flying;
        return mw->world.charas.Add(std::move(c));
    }
    cHero& AddHero(double x, double y, uint32_t group = 0)
    {
        mw->world.heroes.push_back(MakeChara<cHero>(mw->world, x, y, 0, group));
        cHero& h = *mw->world.Hero();
        h.nSerial = mw->world.serials.Next();
        return h;
    }
    // Runs one command in a flow of `c` for one sub-step; true when the
    // flow step reports the character dead or removed.
    bool Run(cCharaBase& c, const cFlowCmd& cmd)
    {
        const auto targets = c.flows.nTarget;
        c.flows = {};
        c.flows.nTarget = targets;
        mw->b.AddFlows(c, {FlowOf(0, {cmd})}, false);
        mw->b.FireTrigger(c, 0);
        return mw->b.RunFlows(c);
    }
    int32_t Target(cCharaBase& c, int slot = 0) { return c.flows.nTarget[static_cast<size_t>(slot)]; }
};

TEST_F(StageCommands, AWarpOfTwoHalfBlocksMovesTheBoxBy32Dots)
{
    const double diag = 32 / std::sqrt(2.0);
    struct Case {
        uint8_t dir;
        double dx, dy;
    } cases[] = {
        {3, 32, 0}, {2, -32, 0}, {6, 0, -32}, {7, 0, 32},
        {0, 32, 0},   // 前, facing right
        {1, -32, 0},  // 後
        {11, diag, diag}, {8, -diag, -diag},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.dir));
        Build();
        cChara& c = Add(500, 500);
        c.nDir = 1;
        Run(c, WarpCmd(0, k.dir, 2));
        EXPECT_DOUBLE_EQ(c.dLeft, 500 + k.dx);
        EXPECT_DOUBLE_EQ(c.dTop, 500 + k.dy);
        EXPECT_DOUBLE_EQ(c.dRight, c.dLeft + 31);
    }
    // A walking character lands where it warps to without its falling speed.
    Build();
    cChara& w = Add(500, 500, 1, 0);
    w.vy = 3;
    Run(w, WarpCmd(0, 3, 2));
    EXPECT_DOUBLE_EQ(w.dLeft, 532);
    EXPECT_EQ(w.vy, 0);
}

TEST_F(StageCommands, AWarpIntoAWallOrOutOfTheAreaIsUndone)
{
    // Stage block (7, 5) covers dots 544..575 x 480..511.
    stage.vPutBlock.push_back(SolidBlock(7, 5));
    struct Case {
        double left;
        uint8_t dir;
        uint8_t flyMode;  // 0 passes blocks
        double expected;
    } cases[] = {
        {500, 3, 1, 500},  // into the wall
        {500, 3, 0, 532},  // a flier that passes blocks goes in
        {330, 2, 1, 330},  // left of the scroll limit (320)
        {920, 3, 1, 920},  // right edge beyond 959
        {400, 3, 1, 432},  // free: moves
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.left);
        Build();
        cChara& c = Add(k.left, 490);
        c.nFlyBlockMode = k.flyMode;
        c.vy = 0;
        Run(c, WarpCmd(0, k.dir, 2));
        EXPECT_DOUBLE_EQ(c.dLeft, k.expected);
        EXPECT_DOUBLE_EQ(c.dRight, k.expected + 31);
        EXPECT_DOUBLE_EQ(c.dTop, 490);
        EXPECT_DOUBLE_EQ(c.rContact.left, c.dLeft);  // ranges follow the box
    }
    // A block character in the way stops it as well.
    Build();
    cChara& block = Add(600, 400);
    block.bBlockChara = 1;
    cChara& c = Add(560, 400);
    Run(c, WarpCmd(0, 3, 2));
    EXPECT_DOUBLE_EQ(c.dLeft, 560);
}

TEST_F(StageCommands, AWarpFromATargetStartsAtTheTargetsImageCentre)
{
    cChara& t = Add(600, 450);
    t.nDir = 0;  // 前 follows the target's facing: left
    cChara& c = Add(400, 400);
    c.flows.nTarget[1] = t.nSerial;
    cFlowCmd cmd = WarpCmd(2, 0, 2);
    Run(c, cmd);
    EXPECT_DOUBLE_EQ(c.dLeft, 568);
    EXPECT_DOUBLE_EQ(c.dTop, 450);
    // With the slot empty nothing happens.
    c.flows.nTarget[1] = kNoTarget;
    Run(c, cmd);
    EXPECT_DOUBLE_EQ(c.dLeft, 568);
}

TEST_F(StageCommands, AWarpToCoordinates)
{
    struct Case {
        uint8_t coordMode;
        uint32_t flying;
        uint8_t mirrorX;
        double left, top;
    } cases[] = {
        // 相対座標: 36 dots, mirrored for a character facing right.
        {0, 1, 0, 536, 508},
        {0, 1, 1, 464, 508},
        // 絶対座標 of stage block (5, 6) and (4, 8) dots: a walking character
        // stands on the block like a placed one; a flier's box centre goes
        // to the block's centre + 16.5.
        {1, 0, 0, 484, 520},
        {1, 1, 0, 484.5, 520.5},
        // 画面座標 (164, 200) from the scroll position (352, 384): a walking
        // character's feet on the point.
        {2, 1, 0, 516.5, 584.5},
        {2, 0, 0, 516.5, 600.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.coordMode) * 10 + int(k.flying));
        Build();
        mw->world.sx.dPos = 352;
        mw->world.sy.dPos = 384;
        cChara& c = Add(500, 500, 1, k.flying);
        c.nDir = 1;
        const bool relative = k.coordMode == 0;
        Run(c, CoordsCmd(k.coordMode, relative ? 1 : 5, 4, relative ? 0 : 6, 8, k.mirrorX));
        EXPECT_DOUBLE_EQ(c.dLeft, k.left);
        EXPECT_DOUBLE_EQ(c.dTop, k.top);
        // Screen coordinates pin the drawn position.
        EXPECT_EQ(c.bScreenPin, k.coordMode == 2 ? 1 : 0);
        if (k.coordMode == 2) {
            EXPECT_EQ(c.nPinLeft, static_cast<int32_t>(k.left));
        }
    }
}

TEST_F(StageCommands, NearestPrefersTheScreenOnlyWithRangeZero)
{
    struct Case {
        int32_t range;
        bool nearOnScreen;
        int expected;  // 0 the far one, 1 the near one, -1 none
    } cases[] = {
        {0, false, 0}, {1, false, 1}, {2, false, 0},  // the far one on the screen, the near one off it
        {0, true, 1},  {2, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.range * 10 + k.nearOnScreen);
        Build();
        cChara& e = Add(400, 400, 1);
        cChara& far = Add(700, 400, 2);
        cChara& near = Add(450, 400, 2);
        near.bOnScreen = k.nearOnScreen;
        Run(e, TargetCmd(2, {{2, 2}, {4, k.range}}));
        EXPECT_EQ(Target(e), k.expected == 1 ? near.nSerial : far.nSerial);
    }
    // Nobody on the screen with range 2: the slot is cleared or kept.
    Build();
    cChara& e = Add(400, 400, 1);
    Add(450, 400, 2).bOnScreen = 0;
    e.flows.nTarget[0] = 99;
    Run(e, TargetCmd(2, {{2, 2}, {4, 2}, {15, 1}}));
    EXPECT_EQ(Target(e), 99);
    Run(e, TargetCmd(2, {{2, 2}, {4, 2}, {15, 0}}));
    EXPECT_EQ(Target(e), kNoTarget);
    // A value above 1 sets nothing at all.
    e.flows.nTarget[0] = 99;
    Run(e, TargetCmd(1, {{15, 2}}));
    EXPECT_EQ(Target(e), 99);
}

TEST_F(StageCommands, NearestCountsImageCentresAcrossGroupsAndMayFindItself)
{
    cChara& e = Add(400, 400, 1);
    cChara& a = Add(480, 400, 3);  // 80 across
    cChara& b = Add(400, 330, 5);  // 70 up
    cChara& tie = Add(400, 470, 5);  // 70 down, later in the list
    cChara& dead = Add(410, 400, 3);
    dead.bDead = 1;
    cChara& inactive = Add(400, 410, 3);
    inactive.bActive = 0;
    // All groups, without skipping itself: itself at distance 0.
    Run(e, TargetCmd(2, {{3, 1}, {4, 1}}));
    EXPECT_EQ(Target(e), e.nSerial);
    // Skipping itself: the nearer of the two at 70, the earlier one.
    Run(e, TargetCmd(2, {{3, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(Target(e), b.nSerial);
    // Group 3 only.
    Run(e, TargetCmd(2, {{2, 3}, {4, 1}}));
    EXPECT_EQ(Target(e), a.nSerial);
    (void)tie;
}

TEST_F(StageCommands, FiltersOfTheSearchByCharacterId)
{
    cChara& e = Add(400, 400, 1);
    cChara& x = Add(500, 400, 2);
    cChara& y = Add(600, 400, 2);
    cChara& z = Add(700, 400, 2);
    x.nStatus[STATUS_CHARAID] = y.nStatus[STATUS_CHARAID] = z.nStatus[STATUS_CHARAID] = 4;
    x.nInvState = 1;
    x.vars.Set(2, 10);
    y.vars.Set(2, -9);
    z.bBlockChara = 1;
    x.bOnScreen = 0;  // the screen plays no part in this search
    struct Case {
        std::map<int, int32_t> params;
        int32_t expected;
    } cases[] = {
        {{{9, 1}, {10, 4}}, x.nSerial},
        {{{9, 1}, {10, 5}}, kNoTarget},
        {{{9, 1}, {10, 4}, {6, 1}}, y.nSerial},               // skip invincibility 1
        {{{11, 1}, {12, 2}, {13, 0}, {14, 5}}, y.nSerial},    // variable 2 below 0
        {{{11, 1}, {12, 2}, {13, 3}, {14, 6}}, y.nSerial},    // |-9| a multiple of 3
        {{{6, 1}, {11, 1}, {12, 2}, {13, 0}, {14, 6}}, y.nSerial},  // anything is a multiple of 0
        {{{11, 1}, {12, 2}, {13, 0}, {14, 7}}, kNoTarget},          // and nothing is not
        {{{6, 1}, {11, 1}, {12, 2}, {13, 0}, {14, 2}}, z.nSerial},  // variable 2 at least 0
        {{{6, 1}, {8, 1}, {11, 1}, {12, 2}, {13, 0}, {14, 2}}, kNoTarget},  // but z is a block character
    };
    for (const Case& k : cases) {
        std::map<int, int32_t> p = k.params;
        p[2] = 2;
        p[5] = 1;
        Run(e, TargetCmd(3, p));
        EXPECT_EQ(Target(e), k.expected);
    }
}

TEST_F(StageCommands, ParentChildrenAndSlotsAsTargets)
{
    cHero& hero = AddHero(350, 350);
    cChara& e = Add(400, 400, 1);
    cChara& c1 = Add(450, 400, 2);
    cChara& other = Add(480, 400, 3);
    cChara& c2 = Add(500, 400, 3);
    c1.summon.nParent = c2.summon.nParent = e.nSerial;
    Run(c1, TargetCmd(4));
    EXPECT_EQ(Target(c1), e.nSerial);
    Run(e, TargetCmd(5));
    EXPECT_EQ(Target(e), c2.nSerial);
    Run(e, TargetCmd(6, {{2, 2}}));
    EXPECT_EQ(Target(e), c1.nSerial);
    Run(e, TargetCmd(6, {{3, 1}}));
    EXPECT_EQ(Target(e), c2.nSerial);
    c1.bDead = 1;
    Run(e, TargetCmd(6, {{2, 2}}));
    EXPECT_EQ(Target(e), kNoTarget);
    // A placed character has no parent.
    Run(other, TargetCmd(4));
    EXPECT_EQ(Target(other), kNoTarget);
    // The hero, and slot 3 copied into slot 1.
    Run(e, TargetCmd(0));
    EXPECT_EQ(Target(e), hero.nSerial);
    e.flows.nTarget[2] = other.nSerial;
    Run(e, TargetCmd(9));
    EXPECT_EQ(Target(e), other.nSerial);
}

TEST_F(StageCommands, VanishTakesTheCharactersOfAGroup)
{
    cHero& hero = AddHero(350, 350, 2);
    cChara& e = Add(400, 400, 1);
    cChara& on = Add(450, 400, 2);
    cChara& off = Add(500, 400, 2);
    off.bOnScreen = 0;
    cChara& keep = Add(550, 400, 3);
    Run(e, VanishCmd(0, 2));
    EXPECT_TRUE(on.bRemoved);
    EXPECT_FALSE(off.bRemoved);
    EXPECT_EQ(hero.nHp, 0);  // the player-operated one is killed, not removed
    EXPECT_FALSE(hero.bRemoved);
    Run(e, VanishCmd(0, 2, 1));
    EXPECT_TRUE(off.bRemoved);
    EXPECT_FALSE(keep.bRemoved);
    // Its own group: the character itself goes, and its flow step says so.
    EXPECT_TRUE(Run(e, VanishCmd(0, 1)));
    EXPECT_TRUE(e.bRemoved);
}

TEST_F(StageCommands, VanishTakesDescendantsAndTheirShots)
{
    struct Case {
        int32_t kind;
        bool chars, ownShot, childShots;
    } cases[] = {
        {2, true, false, false},
        {3, false, true, false},
        {4, true, true, true},
        {5, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Build();
        cChara& e = Add(400, 400, 1);
        cChara& child = Add(450, 400, 1);
        cChara& grandchild = Add(500, 400, 1);
        cChara& stranger = Add(550, 400, 1);
        child.summon.nParent = e.nSerial;
        grandchild.summon.nParent = child.nSerial;
        std::vector<cShot*> shots;
        for (const cChara* owner : {&e, &child, &grandchild, &stranger}) {
            auto s = std::make_unique<cShot>();
            s->nSerial = mw->world.serials.Next();
            s->nShooter = owner->nSerial;
            shots.push_back(&mw->world.shots.Add(std::move(s)));
        }
        Run(e, VanishCmd(k.kind));
        EXPECT_EQ(child.bRemoved, k.chars);
        EXPECT_EQ(grandchild.bRemoved, k.chars);
        EXPECT_FALSE(stranger.bRemoved);
        EXPECT_FALSE(e.bRemoved);
        EXPECT_EQ(shots[0]->bRemoved, k.ownShot);
        EXPECT_EQ(shots[1]->bRemoved, k.childShots);
        EXPECT_EQ(shots[2]->bRemoved, k.childShots);
        EXPECT_FALSE(shots[3]->bRemoved);
    }
}

TEST_F(StageCommands, VanishTakesTheShotsOfAGroup)
{
    cChara& e = Add(400, 400, 1);
    std::vector<cShot*> shots;
    for (auto [group, onScreen] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{3, 1}}) {
        auto s = std::make_unique<cShot>();
        s->nSerial = mw->world.serials.Next();
        s->nGroup = group;
        s->bOnScreen = onScreen;
        shots.push_back(&mw->world.shots.Add(std::move(s)));
    }
    Run(e, VanishCmd(1, 2));
    EXPECT_TRUE(shots[0]->bRemoved);
    EXPECT_FALSE(shots[1]->bRemoved);
    EXPECT_FALSE(shots[2]->bRemoved);
    Run(e, VanishCmd(1, 2, 1));
    EXPECT_TRUE(shots[1]->bRemoved);
    EXPECT_FALSE(shots[2]->bRemoved);
}

}  // namespace
}  // namespace ulv
