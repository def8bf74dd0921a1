// フローの操作 and フローの変更: which flows an operation acts on and what each
// operation leaves, the command's own condition list, erasing by ID at once
// on a target and at the end of the step on the character itself, the flow
// changes of items (deferred while the hero's flows step), and the system
// values conditions read.
#include "behaviour/FakeStage.h"
#include "behaviour/WorldHost.h"

#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "stage/exec/FlowOpExec.h"
#include "stage/PlayScene.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::Cmd;
using test::FakeChara;
using test::FakeStage;
using test::FlowOf;

enum : int32_t { OP_START = 0, OP_END = 1, OP_PAUSE = 2, OP_RESUME = 3, OP_DELETE = 4, OP_STOP = 5 };
enum : int32_t { THIS_FLOW = 0, OTHER_FLOWS = 1, BY_ID = 2 };
constexpr uint8_t kTriggerNone = 22;  // started only by a flow operation
constexpr uint8_t kTriggerBeforeStart = 21;

cFlowCmd FlowOpCmd(int32_t op, int32_t which, int32_t id = 0, int32_t who = 0, uint8_t nonBlocking = 0)
{
    return Cmd(CmdKind::FlowOp, 0, {op, which, id, who}, nonBlocking);
}

cFlow WithId(uint8_t id, cFlow f)
{
    f.nFlowId = id;
    return f;
}

// A common-variable condition "variable 1 is `value`".
cCond VarIs(int32_t value)
{
    cCond c;
    c.nCondKind = 1;
    c.nIndex = 1;
    c.nValue = value;
    return c;
}

// An item command フローの変更 (item kind 1).
cFlowCmd FlowChange(int32_t change, int32_t id, std::vector<cFlow> flows)
{
    cFlowCmd c;
    c.bItemList = 1;
    c.nKind = 1;
    c.vParam = {change, id};
    c.vAddFlow = std::move(flows);
    return c;
}

// Records the number of flows its character has when it runs.
std::vector<size_t>* g_counts = nullptr;
int CountFlows(cBehaviour&, cFlowChara& c, cCmdState&)
{
    g_counts->push_back(c.FlowSet().vFlow.size());
    return 0;
}

// Plays sound p0: marks that a flow ran its command.
int Mark(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    b.Host().PlaySound(cs.pCmd->Param(0));
    return 0;
}

// Gives the hero the item list `g_item` (the pick-up of an item).
std::vector<cFlowCmd>* g_item = nullptr;
int TakeItem(cBehaviour& b, cFlowChara&, cCmdState&)
{
    return b.RunItemCommands(*b.Host().Hero(), *g_item);
}

struct FlowOp : ::testing::Test {
    FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{stage, vars, settings};
    FakeChara chara;
    FakeChara other;
    std::vector<size_t> counts;

    void SetUp() override
    {
        g_counts = &counts;
        chara.serial = 1;
        other.serial = 2;
        stage.Add(chara);
        stage.Add(other);
        RegisterFlowControlExecutors(b);
        b.SetExecutor(CmdKind::Sound, {ParamBlock::None, 0, Mark});
        b.SetExecutor(CmdKind::Bgm, {ParamBlock::None, 0, CountFlows});
    }
    void TearDown() override
    {
        g_counts = nullptr;
        TakeCloseRequest();
    }
    void SubStep(FakeChara& c)
    {
        b.FireTrigger(c, 0);
        b.RunFlows(c);
    }
    std::vector<int> Ids(FakeChara& c)
    {
        std::vector<int> ids;
        for (const cFlow& f : c.set.vFlow) ids.push_back(f.nFlowId);
        return ids;
    }
};

TEST_F(FlowOp, AllButThisFlowStartsEveryOtherFlowWithoutItsTriggerOrConditions)
{
    cFlow guarded = FlowOf(7, {Cmd(CmdKind::Sound, 0, {2}), Cmd(CmdKind::Wait, 5)});
    guarded.vCond.push_back(VarIs(5));  // false: variable 1 is 0
    b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(OP_START, OTHER_FLOWS)}),
                       FlowOf(kTriggerNone, {Cmd(CmdKind::Sound, 0, {1}), Cmd(CmdKind::Wait, 5)}), guarded},
               false);
    SubStep(chara);
    EXPECT_TRUE(chara.set.vState[1].bRunning);
    EXPECT_TRUE(chara.set.vState[2].bRunning);
    EXPECT_EQ(stage.sounds, (std::vector<int>{1, 2}));
    // The operating flow itself was not restarted: its one command finished.
    EXPECT_FALSE(chara.set.vState[0].bRunning);
}

TEST_F(FlowOp, EachOperationOnATargetsFlowById)
{
    struct Case {
        int32_t op;
        bool pausedBefore;
        bool running, paused, stopped;
    } cases[] = {
        {OP_START, false, true, false, false}, {OP_END, false, false, false, false},
        {OP_PAUSE, false, true, true, false},  {OP_RESUME, true, true, false, false},
        {OP_STOP, false, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        chara.set = {};
        other.set = {};
        chara.set.nTarget[1] = other.serial;  // ターゲット2
        b.AddFlows(other, {WithId(2, FlowOf(kTriggerNone, {Cmd(CmdKind::Wait, 9)}))}, false);
        b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(k.op, BY_ID, 2, 2)})}, false);
        cFlowState& g = other.set.vState[0];
        b.StartFlow(other, g);
        g.nFlowFrame = 4;
        g.bPaused = k.pausedBefore;
        SubStep(chara);
        EXPECT_EQ(g.bRunning != 0, k.running);
        EXPECT_EQ(g.bPaused != 0, k.paused);
        EXPECT_EQ(g.bStopped != 0, k.stopped);
        if (k.op == OP_START) {
            EXPECT_EQ(g.nFlowFrame, 0);  // from its first command again
        }
    }
}

TEST_F(FlowOp, ThisFlowStopsForTheSubStepOrRestartsFromItsFirstCommand)
{
    // "終了" ends the flow at once: the command after it does not run.
    b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(OP_END, THIS_FLOW, 0, 0, 1), Cmd(CmdKind::Sound, 0, {9}, 1)})}, false);
    SubStep(chara);
    EXPECT_TRUE(stage.sounds.empty());
    EXPECT_FALSE(chara.set.vState[0].bRunning);

    // "開始" restarts it: its first command runs again in the next sub-step,
    // and the command after the operation is never reached.
    chara.set = {};
    b.AddFlows(chara, {FlowOf(kTriggerNone, {Cmd(CmdKind::Sound, 0, {1}), FlowOpCmd(OP_START, THIS_FLOW),
                                             Cmd(CmdKind::Sound, 0, {2})})},
               false);
    b.StartFlow(chara, chara.set.vState[0]);
    for (int i = 0; i < 4; ++i) SubStep(chara);
    EXPECT_EQ(stage.sounds, (std::vector<int>{1, 1}));
}

TEST_F(FlowOp, DeleteByIdErasesATargetsFlowsAtOnceAndOwnFlowsAtTheEndOfTheStep)
{
    // Three flows with ID B on the target: all erased by one command.
    chara.set.nTarget[0] = other.serial;
    b.AddFlows(other, {WithId(2, FlowOf(kTriggerNone, {})), WithId(0, FlowOf(kTriggerNone, {})),
                       WithId(2, FlowOf(kTriggerNone, {})), WithId(3, FlowOf(kTriggerNone, {})),
                       WithId(2, FlowOf(kTriggerNone, {}))},
               false);
    b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(OP_DELETE, BY_ID, 2, 1, 1), Cmd(CmdKind::Bgm, 0, {}, 1)})}, false);
    SubStep(chara);
    EXPECT_EQ(Ids(other), (std::vector<int>{0, 3}));

    // On the character itself they are marked, still there for the rest of
    // the step, and gone after it.
    chara.set = {};
    b.AddFlows(chara, {WithId(2, FlowOf(kTriggerNone, {})),
                       FlowOf(0, {FlowOpCmd(OP_DELETE, BY_ID, 2, 0, 1), Cmd(CmdKind::Bgm, 0, {}, 1)}),
                       WithId(2, FlowOf(kTriggerNone, {}))},
               false);
    SubStep(chara);
    EXPECT_EQ(counts.back(), 3u);
    EXPECT_EQ(Ids(chara), (std::vector<int>{0}));
}

TEST_F(FlowOp, IdZeroNeverNamesAFlow)
{
    b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(OP_START, BY_ID, 0, 0)}),
                       FlowOf(kTriggerNone, {Cmd(CmdKind::Sound, 0, {1}), Cmd(CmdKind::Wait, 5)})},
               false);
    SubStep(chara);
    EXPECT_FALSE(chara.set.vState[1].bRunning);
    EXPECT_TRUE(stage.sounds.empty());
}

TEST_F(FlowOp, AnEmptyTargetSlotLeavesEverythingAlone)
{
    b.AddFlows(chara, {FlowOf(0, {FlowOpCmd(OP_DELETE, BY_ID, 2, 3)}), WithId(2, FlowOf(kTriggerNone, {}))}, false);
    chara.set.nTarget[2] = 77;  // an object that is gone
    SubStep(chara);
    EXPECT_EQ(chara.set.vFlow.size(), 2u);
}

TEST_F(FlowOp, TheCommandsConditionListGuardsIt)
{
    struct Case {
        uint8_t enabled;
        int32_t variable;
        bool acts;
    } cases[] = {{1, 0, false}, {1, 5, true}, {0, 0, true}};
    for (const Case& k : cases) {
        chara.set = {};
        vars.SetCommon(1, k.variable);
        cFlowCmd op = FlowOpCmd(OP_START, OTHER_FLOWS);
        op.pCond = std::make_unique<cCondList>();
        op.pCond->bEnabled = k.enabled;
        op.pCond->vCond.push_back(VarIs(5));
        b.AddFlows(chara, {FlowOf(0, {std::move(op)}), FlowOf(kTriggerNone, {Cmd(CmdKind::Wait, 5)})}, false);
        SubStep(chara);
        EXPECT_EQ(chara.set.vState[1].bRunning != 0, k.acts) << int(k.enabled) << " " << k.variable;
    }
}

TEST_F(FlowOp, AStartOfStageFlowStartedOnATargetCannotEraseTheOperatorsFlowsUnderIt)
{
    // The target's flow B runs at once when started; it deletes the
    // operator's flows with ID 7, which lie before the flow that is
    // executing: they are marked and erased after the operator's step.
    chara.set.nTarget[0] = other.serial;
    other.set.nTarget[0] = chara.serial;
    b.AddFlows(other, {WithId(2, FlowOf(kTriggerBeforeStart, {FlowOpCmd(OP_DELETE, BY_ID, 7, 1, 1)}))}, false);
    b.AddFlows(chara, {WithId(7, FlowOf(kTriggerNone, {})), WithId(7, FlowOf(kTriggerNone, {})),
                       FlowOf(0, {FlowOpCmd(OP_START, BY_ID, 2, 1, 1), Cmd(CmdKind::Bgm, 0, {}, 1)})},
               false);
    SubStep(chara);
    EXPECT_EQ(counts, (std::vector<size_t>{3}));
    EXPECT_EQ(Ids(chara), (std::vector<int>{0}));
}

TEST_F(FlowOp, FlowChangeAddsReplacesAndErases)
{
    struct Case {
        int32_t change, id;
        std::vector<int> ids;
    } cases[] = {
        {0, 2, {1, 2, 2, 3, 9, 8}},  // 追加
        {1, 2, {1, 9, 8, 3}},        // 変更: in place of the first with the ID
        {1, 0, {9, 8}},              // 変更 "全て削除": all replaced
        {1, 5, {1, 2, 2, 3, 9, 8}},  // 変更 of an ID no flow has: appended
        {2, 2, {1, 3}},              // 削除
        {2, 0, {}},                  // 削除 "全て削除"
    };
    cFlow added = WithId(8, FlowOf(kTriggerNone, {}));
    added.bKeyRepeat = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change * 10 + k.id);
        chara.set = {};
        b.AddFlows(chara, {WithId(1, FlowOf(0, {})), WithId(2, FlowOf(0, {})), WithId(2, FlowOf(0, {})),
                           WithId(3, FlowOf(0, {}))},
                   false);
        std::vector<cFlowCmd> item{FlowChange(k.change, k.id, {WithId(9, FlowOf(kTriggerNone, {})), added})};
        EXPECT_EQ(b.RunItemCommands(chara, item), kItemGoOn);
        EXPECT_EQ(Ids(chara), k.ids);
    }
    // Flows added by the command wait for their keys to be let go first.
    chara.set = {};
    std::vector<cFlowCmd> item{FlowChange(0, 0, {added})};
    b.RunItemCommands(chara, item);
    EXPECT_EQ(chara.set.vState[0].bKeyHeld, 1);
}

// The hero of a small stage, whose flows run as in the play step.
struct HeroFlowChange : ::testing::Test {
    cEdStage stageRecord = test::SmallStage(20, 15);
    test::MoveWorld mw{stageRecord};
    cHero* hero = nullptr;
    std::vector<size_t> counts;
    std::vector<cFlowCmd> item{FlowChange(0, 0, {WithId(9, FlowOf(kTriggerNone, {}))})};

    void SetUp() override
    {
        g_counts = &counts;
        g_item = &item;
        mw.world.heroes.push_back(test::MakeChara<cHero>(mw.world, 400, 400, 0, 0));
        hero = mw.world.Hero();
        RegisterFlowControlExecutors(mw.b);
        mw.b.SetExecutor(CmdKind::Bgm, {ParamBlock::None, 0, CountFlows});
        mw.b.SetExecutor(CmdKind::Code, {ParamBlock::None, 0, TakeItem});
    }
    void TearDown() override
    {
        g_counts = nullptr;
        g_item = nullptr;
    }
};

TEST_F(HeroFlowChange, AnItemTakenDuringTheHerosStepChangesItsFlowsAfterTheStep)
{
    mw.b.AddFlows(*hero, {FlowOf(0, {Cmd(CmdKind::Code, 0, {}, 1), Cmd(CmdKind::Bgm, 0, {}, 1)})}, false);
    mw.b.FireTrigger(*hero, 0);
    mw.b.RunFlows(*hero);
    EXPECT_EQ(counts, (std::vector<size_t>{1}));  // unchanged while the step ran
    EXPECT_EQ(hero->flows.vFlow.size(), 2u);      // applied at its end
    EXPECT_TRUE(hero->vQueuedFlowChange.empty());

    // Taken outside the hero's step (the pick-up of the play step): at once.
    mw.b.RunItemCommands(*hero, item);
    EXPECT_EQ(hero->flows.vFlow.size(), 3u);
}

TEST_F(HeroFlowChange, AnItemTakenByAStartOfStageFlowWaitsForTheHerosFirstStep)
{
    mw.b.AddFlows(*hero, {FlowOf(kTriggerBeforeStart, {Cmd(CmdKind::Code, 0, {}, 1), Cmd(CmdKind::Bgm, 0, {}, 1)})},
                  false);
    mw.b.FireTrigger(*hero, kTriggerBeforeStart);
    EXPECT_EQ(counts, (std::vector<size_t>{1}));
    EXPECT_EQ(hero->flows.vFlow.size(), 1u);
    mw.b.RunFlows(*hero);
    EXPECT_EQ(hero->flows.vFlow.size(), 2u);
}

// The system values conditions read on a play scene.
struct SystemValues : ::testing::Test {
    VirtualClock clock;
    FrameHost host;
    cSceneManager manager{clock, host, [](int) { return std::unique_ptr<cScene>(); }};
    cPlayScene scene{manager};
    FakeChara subject;

    void SetUp() override
    {
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
    }
    void TearDown() override
    {
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
    }
    // "システム value `what` is `value`".
    bool Holds(int what, int32_t value)
    {
        cCond c;
        c.nCondKind = 4;
        c.nWho = 5;
        c.nWhat = static_cast<uint8_t>(what);
        c.nValue = value;
        return scene.Behaviour().CheckCond(c, subject);
    }
};

TEST_F(SystemValues, TimeWithoutALimitReadsZero)
{
    scene.bNoTimeLimit = 1;
    scene.nTimeLeft = 999;
    EXPECT_TRUE(Holds(0, 0));
    scene.bNoTimeLimit = 0;
    scene.nTimeLeft = 42;
    EXPECT_TRUE(Holds(0, 42));
}

TEST_F(SystemValues, UnlimitedLivesReadAsOneHundredOrMakeTheConditionFalse)
{
    PlayRecord().nLives = 3;
    EXPECT_TRUE(Holds(4, 3));
    PlayRecord().nLives = kUnlimitedLives;
    EXPECT_TRUE(Holds(4, 100));
    SystemData().bInfiniteLivesZero = 1;
    EXPECT_EQ(scene.SystemValue(4), std::nullopt);
    EXPECT_FALSE(Holds(4, 100));
    EXPECT_FALSE(Holds(4, 0));
    // Counted lives read as they are whatever the setting.
    PlayRecord().nLives = 2;
    EXPECT_TRUE(Holds(4, 2));
}

}  // namespace
}  // namespace ulv
