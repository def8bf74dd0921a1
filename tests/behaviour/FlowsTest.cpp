#include "FakeStage.h"

#include "core/Process.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::Cmd;
using test::FakeChara;
using test::FakeStage;
using test::FlowOf;

// Sub-steps at which test executors acted, and what they saw.
struct Trace {
    int subStep = 0;
    std::vector<std::string> lines;
};
Trace* g_trace = nullptr;

void Log(const std::string& what)
{
    g_trace->lines.push_back(std::to_string(g_trace->subStep) + " " + what);
}

// ステータスの操作 reduced to "stage variable p2 += p7".
int AddToStageVar(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    b.Vars().SetStage(cs.pCmd->Param(2), int64_t{b.Vars().Stage(cs.pCmd->Param(2))} + cs.pCmd->Param(7));
    Log("var");
    return 0;
}

int PlaySound(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    b.Host().PlaySound(cs.pCmd->Param(0));
    Log("sound");
    return 0;
}

// フローの操作 reduced to "開始" of the executing flow: a restart.
int RestartOwnFlow(cBehaviour& b, cFlowChara& c, cCmdState&)
{
    cFlowState& st = *b.Context().pFlow;
    b.EndFlow(c, st);
    b.StartFlow(c, st);
    st.bBreak = 1;
    Log("restart");
    return 0;
}

// フローの操作 reduced to "開始" of flow p0 of the executing character.
int StartOtherFlow(cBehaviour& b, cFlowChara& c, cCmdState& cs)
{
    cFlowState& st = c.FlowSet().vState.at(static_cast<size_t>(cs.pCmd->Param(0)));
    b.EndFlow(c, st);
    b.StartFlow(c, st);
    st.bBreak = 1;
    Log("start " + std::to_string(cs.pCmd->Param(0)));
    return 0;
}

struct Flows : ::testing::Test {
    FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{stage, vars, settings};
    FakeChara chara;
    Trace trace;

    void SetUp() override
    {
        g_trace = &trace;
        stage.Add(chara);
        b.SetExecutor(CmdKind::Status, {ParamBlock::None, 0, AddToStageVar});
        b.SetExecutor(CmdKind::Sound, {ParamBlock::None, 0, PlaySound});
        b.SetExecutor(CmdKind::FlowOp, {ParamBlock::None, 0, RestartOwnFlow});
    }
    void TearDown() override
    {
        g_trace = nullptr;
        TakeCloseRequest();
    }
    // One play sub-step of the character: trigger 0, then its flows.
    void SubStep()
    {
        b.FireTrigger(chara, 0);
        b.RunFlows(chara);
        ++trace.subStep;
    }
    void Frame()
    {
        b.NewFrame(chara);
        for (int s = 0; s < stage.n; ++s) SubStep();
    }
    cFlowState& State(size_t i) { return chara.set.vState.at(i); }
};

TEST_F(Flows, VariableChangesOnTheSubStepsTheUsageTimesGive)
{
    stage.n = 2;  // a tick is 12 sub-steps
    b.AddFlows(chara, {FlowOf(0, {Cmd(CmdKind::Sound, 0, {5}), Cmd(CmdKind::Wait, 2),
                                  Cmd(CmdKind::Status, 0, {0, 1, 3, 0, 0, 0, 0, 4}), Cmd(CmdKind::Wait, 1),
                                  Cmd(CmdKind::Status, 0, {0, 1, 3, 0, 0, 0, 0, 4})})},
               false);
    std::vector<int> changes;
    int last = 0;
    for (int f = 0; f < 22; ++f) {
        b.NewFrame(chara);
        for (int s = 0; s < stage.n; ++s) {
            SubStep();
            if (vars.Stage(3) != last) changes.push_back(trace.subStep - 1);
            last = vars.Stage(3);
        }
    }
    // Sound at 0; the wait of 24 sub-steps runs 1..24; the variable at 25;
    // the wait of 12 runs 26..37; the variable at 38, then the flow restarts
    // (trigger 0) at 39 with the sound again.
    EXPECT_EQ(changes, (std::vector<int>{25, 38}));
    EXPECT_EQ(trace.lines.front(), "0 sound");
    EXPECT_EQ(trace.lines[3], "39 sound");
    EXPECT_EQ(stage.sounds.size(), 2u);
}

TEST_F(Flows, NonBlockingCommandsStartTogetherWithTheBlockingOneAfterThem)
{
    b.AddFlows(chara, {FlowOf(22, {Cmd(CmdKind::Sound, 1, {1}, 1), Cmd(CmdKind::Status, 3, {0, 1, 0, 0, 0, 0, 0, 1}, 1),
                                   Cmd(CmdKind::Sound, 0, {2})})},
               false);
    b.StartFlow(chara, State(0));
    b.RunFlows(chara);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 sound", "0 var", "0 sound"}));
    // The last command finished: the flow is over though the others still run.
    EXPECT_EQ(State(0).bRunning, 0);
}

TEST_F(Flows, BlockingCommandOfNoTimeTakesOneSubStep)
{
    b.AddFlows(chara, {FlowOf(0, {Cmd(CmdKind::Sound, 0, {1}), Cmd(CmdKind::Sound, 0, {2})})}, false);
    SubStep();
    SubStep();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 sound", "1 sound"}));
}

TEST_F(Flows, TriggerStartsAFlowOnlyOncePerFrame)
{
    stage.n = 3;
    b.AddFlows(chara, {FlowOf(4, {Cmd(CmdKind::Sound, 0, {1})})}, false);
    for (uint8_t noLimit : {0, 1}) {
        cFlowSettings s;
        s.bNoFireLimit = noLimit;
        cBehaviour engine(stage, vars, s);
        engine.SetExecutor(CmdKind::Sound, {ParamBlock::None, 0, PlaySound});
        stage.sounds.clear();
        for (int frame = 0; frame < 2; ++frame) {
            engine.NewFrame(chara);
            for (int sub = 0; sub < 3; ++sub) {
                engine.FireTrigger(chara, 4, nullptr, 0);  // touching another character every sub-step
                engine.RunFlows(chara);
            }
        }
        EXPECT_EQ(stage.sounds.size(), 2u) << int(noLimit);  // once in each frame
    }
}

TEST_F(Flows, GroupLetsOnlyTheFirstFlowStart)
{
    cFlow a = FlowOf(0, {Cmd(CmdKind::Wait, 1)});
    a.nGroup = 200;
    cCond once;
    once.nCondKind = 2;  // stage variable 0 is 0: only the first time
    a.vCond = {once};
    cFlow c = FlowOf(0, {Cmd(CmdKind::Sound, 0, {1})});
    c.nGroup = 200;
    b.AddFlows(chara, {a, c}, false);
    std::vector<int> secondRan;
    for (int f = 0; f < 9; ++f) {
        Frame();
        vars.SetStage(0, 1);
        if (!stage.sounds.empty()) secondRan.push_back(f);
        stage.sounds.clear();
    }
    // The first runs frames 0..5 and ends in frame 5; the second can start
    // only in the frames after that.
    EXPECT_EQ(secondRan, (std::vector<int>{6, 7, 8}));
}

TEST_F(Flows, TargetStaysWhenConditionsFailAndAttacksFilterByFlowId)
{
    FakeChara attacker;
    attacker.serial = 7;
    stage.Add(attacker);
    chara.set.nTarget[1] = 3;
    cFlow f = FlowOf(18, {Cmd(CmdKind::Wait, 1)});
    f.bSetTarget = 1;
    f.nTargetSlot = 1;
    f.nFlowId = 2;
    cCond c;
    c.nCondKind = 2;
    c.nValue = 1;  // stage variable 0 must be 1
    f.vCond = {c};
    b.AddFlows(chara, {f}, false);
    b.FireTrigger(chara, 18, &attacker, 0);
    EXPECT_EQ(chara.set.nTarget[1], 3);
    EXPECT_EQ(State(0).bRunning, 0);
    vars.SetStage(0, 1);
    b.NewFrame(chara);
    b.FireTrigger(chara, 18, &attacker, 1);  // an attack of flow A: not for flow B
    EXPECT_EQ(State(0).bRunning, 0);
    b.NewFrame(chara);
    b.FireTrigger(chara, 18, &attacker, 2);
    EXPECT_EQ(State(0).bRunning, 1);
    EXPECT_EQ(chara.set.nTarget[1], 7);
}

TEST_F(Flows, BeforeStartFlowRunsItsNonBlockingCommandsOnce)
{
    b.AddFlows(chara, {FlowOf(21, {Cmd(CmdKind::Sound, 0, {1}, 1), Cmd(CmdKind::Sound, 0, {2}),
                                   Cmd(CmdKind::Wait, 0, {}, 1), Cmd(CmdKind::Status, 5, {0, 0, 0, 0, 0, 0, 0, 1}, 1)})},
               false);
    b.FireTrigger(chara, 21);
    // The blocking sound never runs; a command lasting longer goes to the trace box.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 sound", "0 var"}));
    EXPECT_EQ(stage.traceErrors, std::vector<std::string>{"使用時間0なので、ここにくることはあり得ないはず！"});
    EXPECT_EQ(State(0).bRunning, 0);
}

TEST_F(Flows, BeforeStartFlowsThatStartThemselvesOrEachOtherEnd)
{
    b.SetExecutor(CmdKind::FlowOp, {ParamBlock::None, 0, StartOtherFlow});
    // Flow 0 starts itself; flows 1 and 2 start each other.
    b.AddFlows(chara, {FlowOf(21, {Cmd(CmdKind::FlowOp, 0, {0}, 1)}), FlowOf(21, {Cmd(CmdKind::FlowOp, 0, {2}, 1)}),
                       FlowOf(21, {Cmd(CmdKind::FlowOp, 0, {1}, 1)})},
               false);
    b.FireTrigger(chara, 21);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(State(i).bRunning, 0) << i;
    EXPECT_LT(trace.lines.size(), 10u);
}

TEST_F(Flows, FlowThatRestartsItselfRunsAgainFromItsFirstCommand)
{
    // As last command, and as a middle command.
    for (bool middle : {false, true}) {
        FakeChara c;
        stage.Add(c);
        trace.lines.clear();
        trace.subStep = 0;
        std::vector<cFlowCmd> cmds{Cmd(CmdKind::Sound, 0, {1}), Cmd(CmdKind::Wait, 1), Cmd(CmdKind::FlowOp)};
        if (middle) std::swap(cmds[1], cmds[2]);
        b.AddFlows(c, {FlowOf(22, cmds)}, false);
        b.StartFlow(c, c.set.vState[0]);
        for (int s = 0; s < 17; ++s) {
            b.NewFrame(c);
            b.RunFlows(c);
            ++trace.subStep;
        }
        std::vector<std::string> expected = middle
            ? std::vector<std::string>{"0 sound", "1 restart", "2 sound", "3 restart", "4 sound", "5 restart", "6 sound",
                                       "7 restart", "8 sound", "9 restart", "10 sound", "11 restart", "12 sound",
                                       "13 restart", "14 sound", "15 restart", "16 sound"}
            : std::vector<std::string>{"0 sound", "7 restart", "8 sound", "15 restart", "16 sound"};
        EXPECT_EQ(trace.lines, expected) << middle;
        EXPECT_EQ(c.set.vState[0].bRunning, 1);
    }
}

TEST_F(Flows, LoopsUnroll)
{
    auto kinds = [](const std::vector<cFlowCmd>& l) {
        std::vector<int> k;
        for (const cFlowCmd& c : l) k.push_back(c.nKind);
        return k;
    };
    std::vector<cFlowCmd> l{Cmd(CmdKind::Loop, 0, {3, 2}), Cmd(CmdKind::Wait), Cmd(CmdKind::Sound), Cmd(CmdKind::Jump)};
    ExpandLoops(l);
    EXPECT_EQ(kinds(l), (std::vector<int>{1, 35, 1, 35, 1, 35, 10}));

    struct Case {
        std::vector<cFlowCmd> in;
        std::vector<int> out;
    } cases[] = {
        {{Cmd(CmdKind::Loop, 0, {1, 1}), Cmd(CmdKind::Wait)}, {1}},
        {{Cmd(CmdKind::Loop, 0, {-5, 1}), Cmd(CmdKind::Wait)}, {1}},
        {{Cmd(CmdKind::Loop, 0, {2, 9}), Cmd(CmdKind::Wait)}, {1, 1}},  // the body ends with the list
        {{Cmd(CmdKind::Loop, 0, {2})}, {}},                                 // missing length reads 0
        {{Cmd(CmdKind::Loop, 0, {2, 2}), Cmd(CmdKind::Loop, 0, {2, 1}), Cmd(CmdKind::Sound)}, {35, 35, 35, 35}},
    };
    for (Case& c : cases) {
        ExpandLoops(c.in);
        EXPECT_EQ(kinds(c.in), c.out);
    }
    // Item lists number the loop 24.
    cFlowCmd itemLoop = Cmd(CmdKind::None, 0, {2, 1});
    itemLoop.bItemList = 1;
    itemLoop.nKind = 24;
    std::vector<cFlowCmd> items{itemLoop, Cmd(CmdKind::Sound)};
    ExpandLoops(items);
    EXPECT_EQ(kinds(items), (std::vector<int>{35, 35}));
}

TEST_F(Flows, HugeAndNestedLoopsStopAtTheCap)
{
    std::vector<cFlowCmd> l{Cmd(CmdKind::Loop, 0, {INT32_MAX, 1}), Cmd(CmdKind::Wait)};
    ExpandLoops(l);
    EXPECT_EQ(l.size(), kMaxExpandedCommands);
    std::vector<cFlowCmd> nested;
    for (int i = 0; i < 30; ++i) nested.push_back(Cmd(CmdKind::Loop, 0, {1000, 100}));
    nested.push_back(Cmd(CmdKind::Sound));
    ExpandLoops(nested);
    EXPECT_LE(nested.size(), kMaxExpandedCommands);
    for (const cFlowCmd& c : nested) EXPECT_NE(c.Kind(), CmdKind::Loop);
    // Many loops are one walk through the list, not one search per loop.
    std::vector<cFlowCmd> many(200000, Cmd(CmdKind::Loop, 0, {1, 1}));
    many.push_back(Cmd(CmdKind::Wait));
    ExpandLoops(many);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(many[0].Kind(), CmdKind::Wait);
}

TEST_F(Flows, ArrangementsChangeTheNextCommandOfTheirKind)
{
    vars.SetCommon(1, 10);
    vars.SetStage(2, 0);
    cFlowCmd shot = Cmd(CmdKind::Shot, 0);
    shot.pShot = std::make_unique<cEdShot>();
    shot.pShot->nCount = 120;
    shot.pShot->nPower = 50;
    shot.pShot->nForm[1] = 30000;
    std::vector<std::vector<int32_t>> pending{
        {11, 5, 1, 0, 1},      // 発射数 + common 1 -> 130, kept at 127
        {11, 27, 4, 1, 2},     // 威力 / stage 2 (0): unchanged
        {11, 3, 3, 0, 1},      // フォーメーション固有2 x 10: kept within the field
        {12, 0, 0, 0, 1},      // another kind: ignored
        {11, 27, 1, 0, 5000},  // variable index out of range: ignored
    };
    b.ApplyArrangements(chara, pending, shot);
    EXPECT_EQ(shot.pShot->nCount, 127);
    EXPECT_EQ(shot.pShot->nPower, 50);
    EXPECT_EQ(shot.pShot->nForm[1], 32767);

    // Parameters of the list, percentages rounded away from zero; a
    // character variable counted from 0.
    chara.vars.Set(1, -3);
    cFlowCmd colour = Cmd(CmdKind::ScreenColour, 0, {200, 50, 0, 0});
    b.ApplyArrangements(chara, {{33, 0, 6, 2, 0}, {33, 1, 0, 0, 1}}, colour);
    EXPECT_EQ(colour.vParam, (std::vector<int32_t>{0, 10, 0, 0}));  // 200 x -3 % = -6 -> 0; 10
    // A parameter the command does not carry reads 0 and the write is dropped.
    cFlowCmd bare = Cmd(CmdKind::Background, 0, {});
    b.ApplyArrangements(chara, {{34, 0, 0, 0, 1}}, bare);
    EXPECT_TRUE(bare.vParam.empty());

    // In a flow, アレンジ waits for the next command and is then used up.
    b.SetExecutor(CmdKind::Shot, {ParamBlock::Shot, 1, [](cBehaviour&, cFlowChara&, cCmdState& cs) {
                                      Log("shot " + std::to_string(cs.pCmd->pShot->nCount));
                                      return 0;
                                  }});
    cFlowCmd s2 = Cmd(CmdKind::Shot, 0);
    s2.pShot = std::make_unique<cEdShot>();
    s2.pShot->nCount = 1;
    b.AddFlows(chara, {FlowOf(22, {Cmd(CmdKind::Arrange, 0, {11, 5, 1, 0, 1}, 1), s2, s2})}, false);
    b.StartFlow(chara, State(0));
    for (int i = 0; i < 3; ++i) b.RunFlows(chara);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 shot 11", "0 shot 1"}));
}

TEST_F(Flows, TickRuleAndMissingBlocks)
{
    stage.n = 2;
    b.SetExecutor(CmdKind::Shot, {ParamBlock::Shot, 1, [](cBehaviour&, cFlowChara&, cCmdState&) {
                                      Log("shot");
                                      return 0;
                                  }});
    cFlowCmd five = Cmd(CmdKind::Shot, 5);
    five.pShot = std::make_unique<cEdShot>();
    five.nSound = 9;
    five.bSoundOnScreen = 1;
    cFlowCmd none = Cmd(CmdKind::Shot, 0);
    none.pShot = std::make_unique<cEdShot>();
    cFlowCmd missing = Cmd(CmdKind::Shot, 1);  // its block flag was 0 in the file
    b.AddFlows(chara, {FlowOf(22, {five, none, missing, Cmd(CmdKind::Sound, 0, {1})})}, false);
    b.StartFlow(chara, State(0));
    chara.onScreen = false;
    for (int s = 0; s < 5 * 12 + 1 + 12 + 1; ++s) {
        b.RunFlows(chara);
        ++trace.subStep;
        if (s == 20) chara.onScreen = true;
    }
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 shot", "12 shot", "24 shot", "36 shot", "48 shot", "60 shot",
                                                     "73 sound"}));
    // Sound database entry 9 (table index 16 + 9), not while off the screen
    // at 0 and 12.
    EXPECT_EQ(stage.sounds, (std::vector<int>{25, 25, 25, 1}));
}

TEST_F(Flows, NestedExecutionKeepsTheOuterContext)
{
    static FakeChara* victim;
    static bool sawOuter;
    FakeChara other;
    other.serial = 5;
    victim = &other;
    sawOuter = false;
    b.SetExecutor(CmdKind::Sword, {ParamBlock::None, 0, [](cBehaviour& b, cFlowChara& c, cCmdState& cs) {
                                       b.FireTrigger(*victim, 1, &c, 0);  // the stroke damages another character
                                       sawOuter = b.Context().pChara == &c && b.Context().pCmd == &cs &&
                                                  b.Context().pFlow != nullptr;
                                       return 0;
                                   }});
    b.AddFlows(other, {FlowOf(1, {Cmd(CmdKind::Sound, 0, {3}, 1)})}, false);
    b.AddFlows(chara, {FlowOf(22, {Cmd(CmdKind::Sword)})}, false);
    b.StartFlow(chara, State(0));
    b.RunFlows(chara);
    EXPECT_TRUE(sawOuter);
    EXPECT_EQ(b.Context().pChara, nullptr);
}

TEST_F(Flows, ItemCommandsReachedFromInsideThemselvesStopAtTheDepthCap)
{
    static std::vector<cFlowCmd>* list;
    b.SetExecutor(CmdKind::GameWait, {ParamBlock::None, 0, [](cBehaviour& b, cFlowChara& c, cCmdState&) {
                                          Log("item");
                                          return b.RunItemCommands(c, *list);
                                      }});
    cFlowCmd item = Cmd(CmdKind::None);
    item.bItemList = 1;
    item.nKind = 3;  // ゲームウエイト in the item numbering
    std::vector<cFlowCmd> commands{item};
    list = &commands;
    EXPECT_EQ(b.RunItemCommands(chara, commands), kItemGoOn);
    EXPECT_EQ(trace.lines.size(), static_cast<size_t>(kMaxItemDepth)) << "one run at each depth";
    chara.hp = 0;
    EXPECT_EQ(b.RunItemCommands(chara, commands), kItemHeroDied);
}

TEST_F(Flows, DeletedAndRemovedFlowsAreErasedAndTheRestRebound)
{
    cFlow a = FlowOf(22, {Cmd(CmdKind::Wait, 1)});
    a.nFlowId = 1;
    cFlow c = FlowOf(22, {Cmd(CmdKind::Sound, 0, {7})});
    c.nFlowId = 2;
    b.AddFlows(chara, {a, c, a}, false);
    b.MarkDelete(chara, State(0));
    b.StartFlow(chara, State(1));
    b.RunFlows(chara);
    ASSERT_EQ(chara.set.vState.size(), 2u);
    EXPECT_EQ(State(0).pFlow->nFlowId, 2);
    EXPECT_EQ(State(0).vCmdState[0].pCmd, &chara.set.vFlow[0].vCmd[0]);
    EXPECT_EQ(b.RemoveFlowsById(chara, 1), 1);
    EXPECT_EQ(chara.set.vState.size(), 1u);
    b.AddFlows(chara, {a}, true, 0);
    EXPECT_EQ(State(0).nFlowKey, 3);  // every added flow gets the next key
    EXPECT_EQ(State(0).bKeyHeld, 1);  // added by a command, edge mode: keys must be released first
    EXPECT_EQ(b.RemoveFlowsById(chara, 0), 0);
    EXPECT_TRUE(chara.set.vFlow.empty());
}

TEST_F(Flows, AnimationLeadsIntoItsCommand)
{
    stage.n = 2;
    stage.animFrames[4] = 5;  // 10 sub-steps
    cFlowCmd move = Cmd(CmdKind::Sound, 1, {1});
    move.nAnim = 4;
    cFlowCmd early = Cmd(CmdKind::Sound, 0, {2});
    early.nAnim = 4;
    b.AddFlows(chara, {FlowOf(22, {early, Cmd(CmdKind::Wait, 2), move})}, false);
    const auto& schedule = State(0).vAnimSchedule;
    ASSERT_EQ(schedule.size(), 2u);
    EXPECT_EQ(schedule[0].nStart, 0);  // no time before it: starts at once, 5 frames skipped
    EXPECT_EQ(schedule[0].nSkip, 5);
    EXPECT_EQ(schedule[1].nStart, 24 - 10);  // ends when the command starts at sub-step 24
    EXPECT_EQ(schedule[1].nSkip, 0);
    EXPECT_EQ(schedule[1].nHold, 6);
    b.StartFlow(chara, State(0));
    for (int s = 0; s < 20; ++s) b.RunFlows(chara);
    EXPECT_EQ(chara.log, (std::vector<std::string>{"anim 4 key 0", "anim 4 key 0"}));
}

}  // namespace
}  // namespace ulv
