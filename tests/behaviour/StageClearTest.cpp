// ステージクリア: the next stage by each mode, the world-map and start
// positions left in the play record, and the end of flows and item lists.
#include "FakeStage.h"

#include "core/Process.h"
#include "core/Report.h"
#include "behaviour/StageClear.h"
#include "data/PlayRecord.h"
#include "data/WorldMap.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::Cmd;
using test::FakeChara;
using test::FakeStage;
using test::FlowOf;

// Records each RequestStageEnd call as a pair of next stage number and name, so tests can inspect
// it rather than end the stage.
struct EndProbe : FakeStage {
    std::vector<std::pair<int32_t, std::string>> ends;
    void RequestStageEnd(int32_t next, const std::string& name) override { ends.emplace_back(next, name); }
};

// The text goes into strText, which the path mode reads as the stage path.
cFlowCmd Clear(std::vector<int32_t> params, const std::string& text = {})
{
    cFlowCmd c = Cmd(CmdKind::StageClear, 0, std::move(params));
    c.strText = text;
    return c;
}

// The fixture sets up a hero with serial 1 on operator 0 and a goal character with serial 2, whose
// flows run the clear command.
struct StageClear : ::testing::Test {
    EndProbe stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{stage, vars, settings};
    FakeChara hero;
    FakeChara goal;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        hero.serial = 1;
        hero.op = 0;
        goal.serial = 2;
        stage.Add(hero);
        stage.Add(goal);
        stage.hero = &hero;
        RegisterStageClearExecutors(b);
        // PlayRecord and WorldMap are shared state that the clear writes to, so both are reset in
        // SetUp and again in TearDown. nStageNo 4 makes mode 0 name stage 5.
        PlayRecord() = cPlayRecord{};
        PlayRecord().nStageNo = 4;
        WorldMap() = cWorldMap{};
        // These are the map bounds that the world-map position is clamped into: columns 0 to 9 and
        // rows 0 to 7.
        WorldMap().nWidth = 10;
        WorldMap().nHeight = 8;
        // The handler captures this, so TearDown clears it before the fixture is destroyed.
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
    }
    void TearDown() override
    {
        SetErrorBoxHandler(nullptr);
        PlayRecord() = cPlayRecord{};
        WorldMap() = cWorldMap{};
        TakeCloseRequest();
    }
    // Runs one command in a flow of the goal character for one sub-step.
    void Run(cFlowCmd cmd)
    {
        // Clearing the flow set leaves exactly one flow. Trigger 0 starts it, and RunFlows then
        // executes the command.
        goal.set = {};
        b.AddFlows(goal, {FlowOf(0, {std::move(cmd)})}, false);
        b.FireTrigger(goal, 0);
        b.RunFlows(goal);
    }
};

TEST_F(StageClear, EachModeNamesTheNextStage)
{
    struct Case {
        std::vector<int32_t> params;
        std::string text;
        int32_t next;
        std::string name;
    };
    const Case cases[] = {
        {{0}, "", 5, ""},                                    // "次のステージへ": nStageNo + 1
        {{1, 7}, "", 7, ""},                                 // "番号で指定" whatever the current number
        {{2}, "world2\\cave.stg4_840", 4, "world2\\cave"},   // "パスで指定": the extension goes
        {{2}, "cave", 4, "cave"},                            // a name without "." is kept
        {{2}, "v1.0\\cave", 4, "v1.0\\cave"},                // only a "." of the file name starts it
        {{3, 9}, "ignored", 0, ""},                          // "ワールドクリア": no next stage
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case's text and mode.
        SCOPED_TRACE(c.text + " mode " + std::to_string(c.params[0]));
        stage.ends.clear();
        Run(Clear(c.params, c.text));
        ASSERT_EQ(stage.ends.size(), 1u);
        EXPECT_EQ(stage.ends[0].first, c.next);
        EXPECT_EQ(stage.ends[0].second, c.name);
    }
    // None of these paths raises an error box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StageClear, AnEmptyOrEscapingPathIsReportedAndTheClearStillHappens)
{
    // Each of these texts is an empty path, a path climbing with "..", a drive-letter path or a
    // rooted path.
    for (const char* text : {"", "..\\..\\etc\\passwd", "C:\\games\\x.stg4_840", "\\abs\\x.stg4_840"}) {
        SCOPED_TRACE(text);
        stage.ends.clear();
        boxes.clear();
        Run(Clear({2}, text));
        ASSERT_EQ(stage.ends.size(), 1u);
        // Even when the path is rejected, the clear still ends the stage with the current number 4
        // and no name.
        EXPECT_EQ(stage.ends[0].first, 4);  // nStageNo
        EXPECT_EQ(stage.ends[0].second, "");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("ステージファイルとして認識できません。"), std::string::npos) << boxes[0];
    }
}

TEST_F(StageClear, TheWorldMapPositionIsKeptOnTheMap)
{
    cPlayRecord& rec = PlayRecord();
    rec.nRecOpt220 = 5;
    // Parameter 2 switches the map position on, and parameters 3 and 4 are x and y. Setting the
    // position also resets nRecOpt220 to 0.
    Run(Clear({3, 0, 1, 3, 2}));
    EXPECT_EQ(rec.nMapX, 3);
    EXPECT_EQ(rec.nMapY, 2);
    EXPECT_EQ(rec.nRecOpt220, 0);
    // The position is clamped to the map: 10 becomes 9 and 999 becomes 7. Below, -5 becomes 0.
    Run(Clear({3, 0, 1, 10, 999}));
    EXPECT_EQ(rec.nMapX, 9);  // width 10: the last column
    EXPECT_EQ(rec.nMapY, 7);
    Run(Clear({3, 0, 1, -5, 3}));
    EXPECT_EQ(rec.nMapX, 0);
    // Without the switch the position stays.
    rec.nRecOpt220 = 5;
    Run(Clear({3, 0, 0, 1, 1}));
    // With the switch at 0, nMapX keeps the 0 from the previous run, and nRecOpt220 keeps 5.
    EXPECT_EQ(rec.nMapX, 0);
    EXPECT_EQ(rec.nRecOpt220, 5);
}

TEST_F(StageClear, TheStartPositionOfTheNextStage)
{
    cPlayRecord& rec = PlayRecord();
    // Parameters 5 to 8 are the start-position flag, x, y and the direction mode.
    Run(Clear({0, 0, 0, 0, 0, 1, 12, 30, 0}));
    EXPECT_EQ(rec.bStartPos, 1);
    EXPECT_EQ(rec.nStartX, 12);
    EXPECT_EQ(rec.nStartY, 30);
    EXPECT_EQ(rec.nStartDir, 0);
    // "ステージクリア時の向きと同じ": the hero's facing, not the goal's.
    hero.facing = 1;
    goal.facing = 0;
    Run(Clear({0, 0, 0, 0, 0, 1, 2, 3, 2}));
    EXPECT_EQ(rec.nStartDir, 1);
    hero.facing = 0;
    Run(Clear({0, 0, 0, 0, 0, 1, 2, 3, 2}));
    EXPECT_EQ(rec.nStartDir, 0);
    // A command without parameter 5 clears bStartPos again.
    Run(Clear({0}));
    EXPECT_EQ(rec.bStartPos, 0);
}

TEST_F(StageClear, AnItemListStopsAtTheClear)
{
    // This executor plays sound 1, so any run of the second item would show up in stage.sounds.
    b.SetExecutor(CmdKind::Sound, {ParamBlock::None, 0, [](cBehaviour& b, cFlowChara&, cCmdState&) {
                                       b.Host().PlaySound(1);
                                       return 0;
                                   }});
    std::vector<cFlowCmd> list(2);
    list[0].bItemList = 1;
    list[0].nKind = 2;  // item numbering: ステージクリア
    // In the item numbering, mode 1 with 3 names stage 3 directly.
    list[0].vParam = {1, 3};
    list[1].bItemList = 1;
    list[1].nKind = 20;  // 効果音の再生, never reached
    // The clear ends the list: RunItemCommands returns kItemStageEnd before the sound item runs.
    EXPECT_EQ(b.RunItemCommands(hero, list), kItemStageEnd);
    EXPECT_TRUE(stage.sounds.empty());
    ASSERT_EQ(stage.ends.size(), 1u);
    EXPECT_EQ(stage.ends[0].first, 3);
}

}  // namespace
}  // namespace ulv
