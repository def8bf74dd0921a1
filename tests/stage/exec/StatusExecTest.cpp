// The status commands on stage characters: ステータスの操作 with its
// operations, operands and HP/SP modes, ステータスの操作2 with its states,
// the SP change and its gauge, コードの実行 on a stage character, and in a
// running play scene the system values and the death check.
#include "stage/exec/StatusExec.h"

#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "behaviour/FakeStage.h"
#include "behaviour/WorldHost.h"
#include "stage/PlayFixture.h"
#include "stage/PlayScene.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;

// Parameters of ステータスの操作 by index: the ones listed, the rest 0.
std::vector<int32_t> StatusParams(std::initializer_list<std::pair<int, int32_t>> set)
{
    // Eighteen parameters, all 0 unless listed. Every index given must be below 18.
    std::vector<int32_t> p(18, 0);
    for (auto [i, v] : set) p[static_cast<size_t>(i)] = v;
    return p;
}

// A world at hit level 2 (N = 2) with the hero (serial 0) and a computer
// character (serial 1) that is the hero's target 1.
struct StatusWorld : ::testing::Test {
    cStageWorld world;
    test::WorldHost host{world};
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{host, vars, settings};
    cHero* hero = nullptr;
    cChara* foe = nullptr;

    void SetUp() override
    {
        // SystemData and CurrentStage are process-wide. Each test starts and ends with them at
        // their defaults, so settings such as bNoGiantGrace or a scroll speed do not carry into
        // the next test.
        SystemData() = cSystemData{};
        CurrentStage() = cEdStage{};
        // Hit level 2 gives N = 2 sub-steps, which appears in the deceleration and scroll-speed
        // values below.
        world.SetStage(SmallStage(30, 20, 2));
        RegisterStatusExecutors(b);
        world.heroes.push_back(MakeChara<cHero>(world, 400, 400, 0, 0));
        hero = world.Hero();
        hero->nSerial = 0;
        auto made = MakeChara(world, 500, 400);
        made->nSerial = 1;  // before it is added: the list finds it by this number
        foe = &world.charas.Add(std::move(made));
        // Both characters get HP 100 of 100 and SP 20 of 20, so caps and percentages start from
        // known values.
        for (cCharaBase* c : {static_cast<cCharaBase*>(hero), static_cast<cCharaBase*>(foe)}) {
            c->nHp = c->nMaxHp = c->nStatus[STATUS_MAXHP] = 100;
            c->nStatus[STATUS_SP] = c->nStatus[STATUS_MAXSP] = 20;
        }
        // The command's target 1 reads this slot, so target 1 is the foe in every test.
        hero->flows.nTarget[0] = foe->nSerial;
    }
    void TearDown() override
    {
        SystemData() = cSystemData{};
        CurrentStage() = cEdStage{};
    }

    void Exec(cCharaBase& c, CmdKind kind, std::vector<int32_t> params, std::string text = {})
    {
        cFlowCmd cmd = test::Cmd(kind, 0, std::move(params));
        cmd.strText = std::move(text);
        cCmdState cs;
        // cs.pCmd borrows the local command. The command outlives the use because RunCmd runs
        // within this scope.
        cs.pCmd = &cmd;
        b.RunCmd(c, cs);
    }
    // ステータスの操作 on common variable 10 with a constant operand.
    int32_t OnVariable(int op, int32_t cur, int32_t v, std::initializer_list<std::pair<int, int32_t>> more = {})
    {
        // Index 0 = 1 and index 2 = 10 select common variable 10 as what changes. Index 5 is the
        // operation and index 7 the constant operand. `more` then overrides any index, and the
        // variable's new value is returned.
        vars.SetCommon(10, cur);
        std::vector<int32_t> p = StatusParams({{0, 1}, {2, 10}, {5, op}, {7, v}});
        for (auto [i, x] : more) p[static_cast<size_t>(i)] = x;
        Exec(*hero, CmdKind::Status, p);
        return vars.Common(10);
    }
};

TEST_F(StatusWorld, Status22OperationsWorkIn64BitsAndKeepTheVariableRange)
{
    // Worked cases. 999999 × 4295 is 4,294,995,705, past 32 bits, and in 64 bits it clamps to
    // 999999. 65536 × 65536 is 2^32, which is 0 in 32 bits. Division truncates toward zero (-7/2 =
    // -3), and the remainder takes the dividend's sign (-7 % 2 = -1). A zero divisor leaves the
    // value as it is. Operation 6 takes a percentage and rounds halves away from zero, so 5 × 50 %
    // = 2.5 becomes 3.
    struct Case {
        int op;
        int32_t cur, v, expect;
    } cases[] = {
        {0, 5, 7, 7},
        {1, 999990, 20, 999999},
        {2, -999990, 20, -999999},
        {3, 999999, 4295, 999999},  // the 32-bit product keeps its sign yet wraps
        {3, 65536, 65536, 999999},  // the 32-bit product is 0
        {3, -65536, 65536, -999999},
        {3, -3, 4, -12},
        {4, 7, 2, 3},
        {4, -7, 2, -3},
        {4, 7, 0, 7},  // by 0: the value stays
        {5, -7, 2, -1},
        {5, 7, 0, 7},
        {6, 200, 15, 30},
        {6, 5, 50, 3},  // half away from zero
        {6, -5, 50, -3},
        {9, 5, 1, 5},  // no such operation
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnVariable(c.op, c.cur, c.v), c.expect) << "op " << c.op << " on " << c.cur << " with " << c.v;
}

TEST_F(StatusWorld, Status22OperandSourcesAndThePercentageOfTheCurrentValue)
{
    // Source 2 reads from a character: index 12 picks the target and index 13 the status, and
    // index 11 names the variable when the status is STATUS_VAR. Source 3 reads a variable with
    // its scope at index 10 and its number at index 11; scope 1 is the stage variables.
    foe->nStatus[STATUS_DEFENCE] = 33;
    foe->vars.Set(3, 12);
    vars.SetStage(7, 9);
    // Seed 1 draws 41 first: 1 + 41 mod 10.
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 1}, {8, 10}, {9, 1}}), 2);
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 2}, {12, 1}, {13, STATUS_DEFENCE}}), 33);
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 2}, {12, 1}, {13, STATUS_VAR}, {11, 3}}), 12);
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 3}, {10, 1}, {11, 7}}), 9);
    // Index 14 makes the operand a percentage of the current value: 50 % of 200 is 100, which is
    // added to give 300.
    EXPECT_EQ(OnVariable(1, 200, 50, {{14, 1}}), 300) << "50 % of 200 added";
    // What the command cannot read makes it do nothing.
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 2}, {12, 2}, {13, STATUS_DEFENCE}}), 200) << "empty target 2";
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 2}, {12, 1}, {13, STATUS_SIGHT}}), 200) << "sight of a computer character";
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 3}, {10, 0}, {11, 5000}}), 200) << "no such variable";
    EXPECT_EQ(OnVariable(0, 200, 0, {{6, 7}}), 200) << "no such source";
}

TEST_F(StatusWorld, Status22HpByPercentOfTheMaximumIsCappedAndShowsTheGaugeWhenAsked)
{
    // The foe has HP 100 of 300. Index 15 = 1 takes the percentage of the maximum, so +50 % adds
    // 150 to give 250. The second add would reach 400 but stops at 300.
    foe->nHp = 100;
    foe->nMaxHp = foe->nStatus[STATUS_MAXHP] = 300;
    const auto addHalfOfMax = [&](int gauge) {
        Exec(*hero, CmdKind::Status, StatusParams({{3, 1}, {4, STATUS_HP}, {5, 1}, {7, 50}, {15, 1}, {16, gauge}}));
    };
    addHalfOfMax(0);
    EXPECT_EQ(foe->nHp, 250);
    // Index 16 asks for the gauge: 0 leaves it hidden, and 1 sets nShow to 120.
    EXPECT_EQ(foe->look.hp.nShow, 0);
    addHalfOfMax(1);
    EXPECT_EQ(foe->nHp, 300) << "capped at the maximum";
    EXPECT_EQ(foe->look.hp.nShow, 120);

    // Half of the current value taken away, through invincibility.
    foe->nInvState = 1;
    // Index 15 = 2 takes the percentage of the current value, so subtracting 50 % of 300 leaves
    // 150. Invincibility does not block this unless index 17 is set.
    Exec(*hero, CmdKind::Status, StatusParams({{3, 1}, {4, STATUS_HP}, {5, 2}, {7, 50}, {15, 2}}));
    EXPECT_EQ(foe->nHp, 150);
    // Index 17: an invincible target is left alone.
    Exec(*hero, CmdKind::Status, StatusParams({{3, 1}, {4, STATUS_HP}, {5, 0}, {7, 1}, {17, 1}}));
    EXPECT_EQ(foe->nHp, 150);
}

TEST_F(StatusWorld, ChangeSpKeepsSpInItsRangeAndAMaximumOfZeroShowsNoGauge)
{
    struct Case {
        int32_t sp, max;
        int64_t delta;
        bool gauge;
        int32_t expect;
        int32_t shown;
    } cases[] = {
        {10, 20, 5, true, 15, 120},
        {10, 20, 50, true, 20, 120},
        {10, 20, -50, true, 0, 120},
        {10, 20, 5, false, 15, 0},
        {10, 20, 0, true, 10, 0},
        {0, 0, 5, true, 0, 0},
        {10, 20, int64_t{1} << 62, true, 20, 120},
    };
    // SP is held within 0..max. The gauge shows only when asked, when the delta is not 0 and when
    // the maximum is above 0. A delta of 2^62 still clamps to the maximum, and nLength matches
    // GaugeLength of the new SP in each case.
    for (const Case& c : cases) {
        foe->nStatus[STATUS_SP] = c.sp;
        foe->nStatus[STATUS_MAXSP] = c.max;
        foe->look.sp = cGauge{};
        ChangeSP(*foe, c.delta, c.gauge);
        EXPECT_EQ(foe->nStatus[STATUS_SP], c.expect) << c.sp << " + " << c.delta;
        EXPECT_EQ(foe->look.sp.nShow, c.shown) << c.sp << " + " << c.delta;
        EXPECT_EQ(foe->look.sp.nLength, GaugeLength(c.expect, c.max));
    }
    // The command changes SP through the same rule.
    foe->nStatus[STATUS_MAXSP] = 20;
    // Adding 999999 with the gauge asked goes through the same clamp and stops at the maximum of
    // 20.
    Exec(*hero, CmdKind::Status, StatusParams({{3, 1}, {4, STATUS_SP}, {5, 1}, {7, 999999}, {16, 1}}));
    EXPECT_EQ(foe->nStatus[STATUS_SP], 20);
}

TEST_F(StatusWorld, Status22OtherStatusesKeepTheirRangesAndTheirSideEffects)
{
    auto set = [&](int what, int32_t v, int who = 1) {
        // Sets the chosen status of target `who` (1 by default, the foe) to v with operation 0.
        Exec(*hero, CmdKind::Status, StatusParams({{3, who}, {4, what}, {5, 0}, {7, v}}));
    };
    set(STATUS_STOPEASE, 500);
    // Values outside a status's range are clamped: stop ease 500 becomes 200, body impact -50
    // becomes -20, and Z 12 becomes 7.
    EXPECT_EQ(foe->nStatus[STATUS_STOPEASE], 200);
    EXPECT_DOUBLE_EQ(foe->dDecel, 200 * 0.01 / 4) << "the deceleration step follows, N = 2";
    set(STATUS_BODYIMPACT, -50);
    EXPECT_EQ(foe->nStatus[STATUS_BODYIMPACT], -20);
    set(STATUS_Z, 12);
    EXPECT_EQ(foe->nStatus[STATUS_Z], 7);
    set(STATUS_MAXHP, 30);
    EXPECT_EQ(foe->nMaxHp, 30);
    EXPECT_EQ(foe->nHp, 30) << "HP stays within the new maximum";
    set(STATUS_MAXSP, 5);
    // Lowering the maximum SP to 5 pulls SP 20 down with it.
    EXPECT_EQ(foe->nStatus[STATUS_SP], 5);
    // Index 2 = 4 names the foe's character variable 4, and adding 3 to its 0 gives 3.
    Exec(*hero, CmdKind::Status, StatusParams({{2, 4}, {3, 1}, {4, STATUS_VAR}, {5, 1}, {7, 3}}));
    EXPECT_EQ(foe->vars.Get(4), 3);
    set(STATUS_DEFENCE, 7, 3);  // empty target 3
    EXPECT_EQ(foe->nStatus[STATUS_DEFENCE], 0);
}

TEST_F(StatusWorld, Status23GiantScaleSetsTheCrushGraceUnlessTheProjectSuppressesIt)
{
    // Status2 parameters are target, state and value. State 5 sets the scale, and the width
    // follows as 32 × scale.
    auto giant = [&](int32_t v) { Exec(*hero, CmdKind::Status2, {1, 5, v}); };
    giant(3);
    EXPECT_EQ(foe->nScale, 3);
    EXPECT_EQ(foe->nWidth, 96);
    // A changed scale sets a crush grace of 2.
    EXPECT_EQ(foe->nCrushGrace, 2);
    foe->nCrushGrace = 0;
    giant(3);
    EXPECT_EQ(foe->nCrushGrace, 0) << "no change, no grace";
    giant(0);
    EXPECT_EQ(foe->nScale, 1) << "a scale below 1 is 1";
    EXPECT_EQ(foe->nCrushGrace, 2);
    foe->nCrushGrace = 0;
    // The project flag suppresses the grace even though the scale changes from 1 to 2.
    SystemData().bNoGiantGrace = 1;
    giant(2);
    EXPECT_EQ(foe->nScale, 2);
    EXPECT_EQ(foe->nCrushGrace, 0);
}

TEST_F(StatusWorld, Status23StatesOfCharactersAndTheAutoScrollSwitch)
{
    foe->nInvState = 2;
    // States used here: 0 vanish, 1 transparency, 2 fixed direction, 3 flying, 4 invincibility, 6
    // scroll sync. Target 0 is the hero and target 1 the foe. Flying with value 2 also gives the
    // hero fly block mode 1.
    Exec(*hero, CmdKind::Status2, {1, 3, 2});
    EXPECT_EQ(foe->bFlying, 0u) << "only player-operated characters change flying";
    Exec(*hero, CmdKind::Status2, {0, 3, 2});
    EXPECT_EQ(hero->bFlying, 1u);
    EXPECT_EQ(hero->nFlyBlockMode, 1);
    Exec(*hero, CmdKind::Status2, {1, 1, 1});
    EXPECT_EQ(foe->look.bTransparent, 1);
    Exec(*hero, CmdKind::Status2, {1, 2, 0});
    EXPECT_EQ(foe->bDirFixed, 0);
    Exec(*hero, CmdKind::Status2, {1, 6, 1});
    EXPECT_EQ(foe->bScrollSync, 1u);
    Exec(*hero, CmdKind::Status2, {1, 4, 7});
    EXPECT_EQ(foe->nInvState, 2);
    Exec(*hero, CmdKind::Status2, {1, 0, 0});
    EXPECT_TRUE(foe->bRemoved) << "vanishes even while invincible";
    Exec(*hero, CmdKind::Status2, {0, 0, 0});
    EXPECT_EQ(hero->nHp, 0) << "the hero vanishing dies";

    // Target 5 addresses the system. State 0 switches horizontal auto scroll on, using the stage's
    // speed: 20 × 0.1 / N = 1 at N = 2.
    CurrentStage().nScrollSpeedX = 20;
    Exec(*hero, CmdKind::Status2, {5, 0, 1});
    EXPECT_EQ(world.sx.bAuto, 1);
    EXPECT_DOUBLE_EQ(world.sx.dSpeed, 20 * 0.1 / 2);
    // The speed written as a system value applies to the axis at once.
    Exec(*hero, CmdKind::Status, StatusParams({{3, 5}, {4, 1}, {5, 0}, {7, -900}}));
    EXPECT_EQ(CurrentStage().nScrollSpeedX, -480);
    EXPECT_DOUBLE_EQ(world.sx.dSpeed, -480 * 0.1 / 2);
    Exec(*hero, CmdKind::Status2, {5, 0, 0});
    EXPECT_EQ(world.sx.bAuto, 0);
}

TEST_F(StatusWorld, Code37WritesStatusesAndShowsTheExecutingCharactersHpAndSpChange)
{
    // RunCode returns false on an evaluation error such as division by zero. Writes made before
    // the error are kept, as the last check shows.
    EXPECT_TRUE(RunCode("my.hp = my.hp - 30", b, *hero));
    EXPECT_EQ(hero->nHp, 70);
    EXPECT_EQ(hero->look.hp.nShow, 120);
    EXPECT_TRUE(RunCode("my.sp = 5", b, *hero));
    EXPECT_EQ(hero->nStatus[STATUS_SP], 5);
    EXPECT_EQ(hero->look.sp.nShow, 120);
    EXPECT_TRUE(RunCode("my.mhp = 50", b, *hero));
    EXPECT_EQ(hero->nMaxHp, 50);
    EXPECT_EQ(hero->nHp, 50);
    EXPECT_TRUE(RunCode("tg.stop = 100", b, *hero));
    // tg is the hero's target 1, the foe. Stop ease 100 gives a deceleration step of 100 × 0.01 /
    // 4.
    EXPECT_DOUBLE_EQ(foe->dDecel, 100 * 0.01 / 4);
    EXPECT_TRUE(RunCode("tg.hp = -5", b, *hero));
    // Negative HP is written as 0.
    EXPECT_EQ(foe->nHp, 0);
    EXPECT_FALSE(RunCode("my.hp = 1 / 0", b, *hero));
    EXPECT_EQ(hero->nHp, 50);
    EXPECT_FALSE(RunCode("(my.hp = 20) + 1 / 0", b, *hero));
    EXPECT_EQ(hero->nHp, 20) << "written before the error: it stays";

    // Through the executor table, from a flow and from an item list.
    Exec(*hero, CmdKind::Code, {}, "C3 = 8");
    EXPECT_EQ(vars.Common(3), 8);
    std::vector<cFlowCmd> item;
    // Item lists use the command kinds shifted down by kItemKindOffset and flagged with bItemList.
    // The code adds 1 to C3 (8 becomes 9), then the status command multiplies common variable 3 by
    // 10, giving 90.
    item.push_back(test::Cmd(static_cast<CmdKind>(static_cast<int>(CmdKind::Code) - kItemKindOffset)));
    item.back().bItemList = 1;
    item.back().strText = "C3 = C3 + 1";
    item.push_back(test::Cmd(static_cast<CmdKind>(static_cast<int>(CmdKind::Status) - kItemKindOffset), 0,
                             StatusParams({{0, 1}, {2, 3}, {5, 3}, {7, 10}})));
    item.back().bItemList = 1;
    EXPECT_EQ(b.RunItemCommands(*hero, item), kItemGoOn);
    EXPECT_EQ(vars.Common(3), 90);
}

// A play scene on a small stage: a floor, the hero on it, and a computer
// character whose flow runs one command every frame.
struct StatusPlay : test::PlaySceneFixture {
    std::unique_ptr<cPlayScene> Start(const std::string& enemyCode, const std::string& heroCode = {})
    {
        // A 20 × 15 stage with a floor on row 14 and two palette entries each for blocks,
        // characters and items.
        cEdStage s = SmallStage(20, 15, 1, 0.5);
        s.vPalBlock.resize(2);
        s.vPalChara.resize(2);
        s.vPalItem.resize(2);
        for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(test::SolidBlock(x, 14));
        // Both characters stand on row 13 above the floor with 10 HP. Operator and group share one
        // value, 0 for the hero and 1 for the enemy. A one-command code flow is added only when
        // code is given.
        auto chara = [](int op, int x, const std::string& code) {
            cEdChara e;
            e.nOperator = static_cast<uint8_t>(op);
            e.nGroup = static_cast<uint8_t>(op);
            e.nImageNo = 1;
            e.nPosX = static_cast<int16_t>(x);
            e.nPosY = 13;
            e.nMaxHP = 10;
            e.nCarryItemNo = -1;
            e.nActRange = 3;
            if (!code.empty()) {
                cFlowCmd cmd = test::Cmd(CmdKind::Code);
                cmd.strText = code;
                std::vector<cFlowCmd> cmds;
                cmds.push_back(std::move(cmd));
                e.vFlow.push_back(test::FlowOf(0, std::move(cmds)));
            }
            return e;
        };
        s.vPutChara.push_back(chara(0, 3, heroCode));
        s.vPutChara.push_back(chara(1, 10, enemyCode));
        return test::PlaySceneFixture::Start(s);
    }
};

TEST_F(StatusPlay, Code37WritingTheHerosHpBelow1FromAnotherCharacterKillsItThroughTheDeathCheck)
{
    // The enemy's flow writes the hero's HP through pl during the first frame.
    auto scene = Start("pl.hp = 0");
    scene->Frame();
    EXPECT_TRUE(scene->bHeroDying) << "in the sub-step the enemy wrote it, not at the hero's next step";
    EXPECT_EQ(scene->world.Hero()->nHp, 0);
}

TEST_F(StatusPlay, Code37SystemValuesReachTheSceneAndUnlimitedLivesNeverChange)
{
    // The enemy writes lives and score, and the hero reads lives plus time into C1.
    auto scene = Start("(sys.life = 3) + (sys.score = 1234)", "C1 = sys.life + sys.time");
    PlayRecord().nLives = kUnlimitedLives;
    scene->Frame();
    EXPECT_EQ(scene->nStageScore, 1234);
    EXPECT_EQ(PlayRecord().nLives, kUnlimitedLives);
    EXPECT_EQ(scene->vars.Common(1), 100) << "unlimited lives read as 100; no time limit reads 0";
    SystemData().bInfiniteLivesZero = 1;
    scene->Frame();
    EXPECT_EQ(scene->vars.Common(1), 0) << "or as 0 when the lives are not shown";
    PlayRecord().nLives = 5;
    scene->Frame();
    EXPECT_EQ(PlayRecord().nLives, 3) << "limited lives are written";
}

}  // namespace
}  // namespace ulv
