// The shipped demo game, copied into a scratch folder and started headless.
#include "DemoStages.h"
#include "TestGameData.h"
#include "behaviour/FakeStage.h"
#include "gfx/Bitmap.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct DemoGame : ::testing::Test {
    test::TempDir game;
    test::TempDir runtime;

    void SetUp() override
    {
        test::CopyDemoGame(game.Path());
    }
    int Run(const std::string& args)
    {
        std::string cmd = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                          game.Path().string() + "' --headless --fast " + args + " > /dev/null 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ReportText() { return test::ReadText(game.Path() / "Report_Game.txt"); }
};

TEST_F(DemoGame, StartsOnItsOwnPicturesSoundsAndMusicInEveryDrawingMode)
{
    for (const char* mode : {"d3d32", "d3d16", "dd32", "dd16", "dd8"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run(std::string("--frames 20 --draw ") + mode + " --screenshot '" + (game / "shot.png") + "'"), 0);
        std::string report = ReportText();
        EXPECT_EQ(report.find("is missing"), std::string::npos) << report;
        EXPECT_EQ(report.find("失敗"), std::string::npos) << report;
        EXPECT_EQ(report.find("err "), std::string::npos) << report;
        EXPECT_GT(fs::file_size(game / "shot.png"), 20000u);
    }
}

TEST_F(DemoGame, EveryStagePlaysToItsGoalWithItsScriptedInput)
{
    for (const test::DemoStage& stage : test::DemoStages()) {
        SCOPED_TRACE(stage.name);
        const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/" + stage.name + ".input";
        ASSERT_EQ(Run("--frames 3600 --seed 1 --input '" + input + "' '" + (game / "data/stg4/") + stage.name +
                      ".stg4_840'"),
                  0);
        const std::string report = ReportText();
        const size_t clear = report.find("Stage clear");
        ASSERT_NE(clear, std::string::npos) << report;
        EXPECT_EQ(report.substr(clear, report.find('\n', clear) - clear), stage.ClearLine());
        EXPECT_EQ(report.find("Game over"), std::string::npos) << report;
    }
}

TEST_F(DemoGame, TheStateFileShowsWhatAHeadlessRunDid)
{
    // The meadow just before its goal: six coins taken (each adds 100 by a
    // status command and counts in stage variable 1 by a code line), the
    // door in the sky opened by that count, the walker beyond the pond shot
    // down (its score, its heart given to the hero).
    const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/c01-1.input";
    const fs::path state = runtime / "state.json";
    ASSERT_EQ(Run("--frames 1650 --seed 1 --input '" + input + "' --state '" + state.string() + "' '" +
                  (game / "data/stg4/c01-1") + ".stg4_840'"),
              0);
    const nlohmann::json j = nlohmann::json::parse(test::ReadText(state));
    EXPECT_NE(j["stage"].get<std::string>().find("c01-1"), std::string::npos);
    EXPECT_GT(j["frame"].get<int>(), 1000) << "frames of play, after the start caption";
    EXPECT_EQ(j["score"], 700);
    EXPECT_EQ(j["stageVars"]["1"], 6);
    EXPECT_EQ(j["hero"]["hp"], 3);
    EXPECT_TRUE(j["hero"]["alive"].get<bool>());
    EXPECT_EQ(j["hero"]["palette"], "common");
    EXPECT_EQ(j["hero"]["paletteNo"], 1);
    std::vector<int> left;
    for (const auto& c : j["charas"]) left.push_back(c["paletteNo"].get<int>());
    EXPECT_EQ(left, (std::vector<int>{3, 2, 4})) << "the door (8) and the shot walker (2 at the pond) are gone";
    EXPECT_TRUE(j["shots"].is_array());
    EXPECT_TRUE(j["items"].is_array());
}

TEST_F(DemoGame, AHeadlessScreenshotShowsTheStageWithItsStatusBarAndTheSignpostsMessage)
{
    // Frame 260 of the meadow: the signpost's picture and message stand
    // over the stage while the message waits for the key.
    const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/c01-1.input";
    const fs::path shot = runtime / "shot.bmp";
    for (const char* mode : {"d3d32", "dd8"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run(std::string("--frames 260 --seed 1 --draw ") + mode + " --input '" + input + "' --screenshot '" +
                      shot.string() + "' '" + (game / "data/stg4/c01-1") + ".stg4_840'"),
                  0);
        cBitmap bm;
        std::string error;
        ASSERT_TRUE(LoadBmpFile(shot.string(), bm, error)) << error;
        ASSERT_EQ(bm.width, 640);
        auto at = [&](int x, int y) { return bm.rgb[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF; };
        const uint32_t sky = at(600, 300);
        EXPECT_NE(at(5, 5), sky) << "the status bar";
        EXPECT_NE(at(320, 120), sky) << "the picture";
        EXPECT_NE(at(204, 371), sky) << "the message window";
    }
}

TEST(DemoGameData, TheCheckFindsNothingBrokenOrCorrected)
{
    // The game as built, before a first start has made its data/ folder.
    namespace fs = std::filesystem;
    test::TempDir game;
    for (const char* part : {"default", "bmp", "wave", "bgm"})
        fs::copy(fs::path(ULVORAN_DEMO_GAME) / part, game / part, fs::copy_options::recursive);
    const std::string cmd =
        "'" ULVORAN_DATA_TOOL "' check '" + game.Path().string() + "' > '" + (game / "check.txt") + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::string text = test::ReadText(game.Path() / "check.txt");
    EXPECT_FALSE(fs::exists(game.Path() / "data"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("0 broken, 0 corrected"), std::string::npos) << text;
}

TEST(DemoGameData, EveryStageHasAHeroAndAGoal)
{
    namespace fs = std::filesystem;
    const fs::path stages = fs::path(ULVORAN_DEMO_GAME) / "default" / "stg4";
    cPaletteFile common;
    std::vector<uint8_t> paletteBytes;
    ASSERT_TRUE(ReadWholeFile((fs::path(ULVORAN_DEMO_GAME) / "default" / "CommonPalette.cplt4").string(), paletteBytes));
    ASSERT_TRUE(ReadRecordBytes(common, paletteBytes));
    for (const test::DemoStage& demo : test::DemoStages()) {
        SCOPED_TRACE(demo.name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile((stages / (std::string(demo.name) + ".stg4_840")).string(), bytes));
        cPaletteView view = common.View();
        cEdStage stage;
        ASSERT_TRUE(ReadStageBytes(bytes, stage, &view));
        ASSERT_GE(stage.FindHero(), 0);
        // The goal: an item whose commands clear the stage (item kind 2)
        // with a block under it that runs the same item for the hero; or,
        // in the boss's hall, the boss's own flow that clears it (kind 17).
        auto clears = [](const cEdItem& item) {
            for (const cFlowCmd& cmd : item.vCmd)
                if (cmd.bItemList && cmd.nKind == 2) return true;
            return false;
        };
        auto clearedByAFlow = [](const cEdChara& c) {
            for (const cFlow& f : c.vFlow)
                for (const cFlowCmd& cmd : f.vCmd)
                    if (!cmd.bItemList && cmd.Kind() == CmdKind::StageClear) return true;
            return false;
        };
        if (std::any_of(stage.vPutChara.begin(), stage.vPutChara.end(), clearedByAFlow) ||
            std::any_of(stage.vPalChara.begin(), stage.vPalChara.end(), clearedByAFlow))
            continue;
        EXPECT_TRUE(std::any_of(stage.vPutItem.begin(), stage.vPutItem.end(), clears));
        EXPECT_TRUE(std::any_of(stage.vPutBlock.begin(), stage.vPutBlock.end(), [&](const cEdBlock& b) {
            return b.nItemSrc == 1 && static_cast<size_t>(b.nItemNo) < common.vItem.size() &&
                   clears(common.vItem[static_cast<size_t>(b.nItemNo)]);
        }));
    }
}

// The hero of the demo's common palette, its flows run by the flow engine
// on a fake stage: which flow the keys start.
struct DemoHero : ::testing::Test {
    test::FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{stage, vars, settings};
    test::FakeChara hero;

    void SetUp() override
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(std::string(ULVORAN_DEMO_GAME) + "/default/CommonPalette.cplt4", bytes));
        cPaletteFile palette;
        ASSERT_TRUE(ReadRecordBytes(palette, bytes));
        ASSERT_GE(palette.vChara.size(), 2u);
        ASSERT_EQ(palette.vChara[1].nOperator, 0);
        hero.op = 0;
        stage.Add(hero);
        stage.hero = &hero;
        b.AddFlows(hero, palette.vChara[1].vFlow, false);
        ASSERT_EQ(hero.set.vState.size(), 6u);
    }
    // Holds the words for a frame and runs the hero's flows once; the
    // flows started in the frame or still running ("crouch", "run", "walk",
    // "jump", "shoot", "sword"; a jump or a shot is over within its frame).
    std::string Frame(uint16_t dir, uint16_t buttons)
    {
        stage.device.SetWords(dir, buttons);
        stage.device.UpdateStateLists();
        b.NewFrame(hero);
        b.FireTrigger(hero, 0);
        b.RunFlows(hero);
        static const char* kNames[] = {"crouch", "run", "walk", "jump", "shoot", "sword"};
        std::string running;
        for (size_t i = 0; i < 6; ++i)
            if (hero.set.vState[i].bRunning || hero.set.vState[i].bStartedThisFrame) running += std::string(running.empty() ? "" : " ") + kNames[i];
        return running;
    }
    // Lets every running flow end.
    void Release()
    {
        for (int i = 0; i < 30; ++i) Frame(0, 0);
    }
};

TEST_F(DemoHero, TheKeysStartWalkRunCrouchJumpShotAndSword)
{
    EXPECT_EQ(Frame(0, 0), "");
    EXPECT_EQ(Frame(kDirRight, 0), "walk");
    Release();
    EXPECT_EQ(Frame(kDirLeft, 0), "walk");
    Release();
    EXPECT_EQ(Frame(kDirRight, 4), "run");  // button 3 with a direction
    Release();
    EXPECT_EQ(Frame(kDirDown, 0), "crouch");
    Release();
    // The jump starts on the press, not again while the button is held.
    std::string first = Frame(kDirRight, 1);
    EXPECT_NE(first.find("jump"), std::string::npos) << first;
    EXPECT_NE(first.find("walk"), std::string::npos) << first;
    for (int i = 0; i < 30; ++i) Frame(kDirRight, 1);
    EXPECT_EQ(Frame(kDirRight, 1), "walk");
    Release();
    // Button 2 shoots, button 4 swings the sword.
    EXPECT_EQ(Frame(0, 2), "shoot");
    Release();
    EXPECT_EQ(Frame(0, 8), "sword");
}

}  // namespace
}  // namespace ulv
