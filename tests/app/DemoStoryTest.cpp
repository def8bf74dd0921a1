// The whole story of the demo game played headless in one run: a new story
// in the first slot, then every stage of the world map in order, each
// reached by walking the map and played with its own scripted input, until
// the last stage's world-end action starts the second round.
#include "platform/FileSystem.h"
#include "core/Report.h"
#include "data/PlayRecord.h"
#include "data/Record.h"
#include "screens/ModeRecords.h"
#include "modes/WorldMapRules.h"
#include "DemoStages.h"
#include "TestGameData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// One press of a frame, released two frames later.
std::string Press(int frame, int dir, int buttons)
{
    return Format("%d %d %d\n%d 0 0\n", frame, dir, buttons, frame + 2);
}

// The title: "はじめから", slot 1. For each stage: the walk on the map, a
// step each ten frames; its menu (opened by confirm, or by itself), then
// "ステージに挑む" (the stage starts 11 frames later); after the clear,
// the result screen and the ranking display are closed.
std::string WholeStory(int& lastFrame)
{
    std::string s = Press(30, 0, 1) + Press(40, 0, 1);
    int t = 80;
    for (const test::DemoStage& stage : test::DemoStages()) {
        for (int dir : stage.mapSteps) {
            s += Press(t, dir, 0);
            t += 10;
        }
        if (!stage.startsByItself) {
            s += Press(t, 0, 1);
            t += 10;
        }
        s += Press(t, 0, 1);
        const int start = t + 11;
        s += test::StageInputFrom(stage, start);
        const int cleared = start + stage.goalFrame + 30 + stage.resultDelay;
        s += Press(cleared + 70, 0, 1) + Press(cleared + 90, 0, 1);
        t = cleared + 160;
    }
    lastFrame = t;
    return s;
}

TEST(DemoStory, TheWholeStoryPlaysFromTheTitleToItsEndInOneRun)
{
    test::TempDir game, runtime;
    test::CopyDemoGame(game.Path());
    int lastFrame = 0;
    test::WriteText(runtime.Path() / "story.input", WholeStory(lastFrame));
    const std::string cmd = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                            game.Path().string() + "' --headless --fast --seed 1 --input '" +
                            (runtime / "story.input") + "' --frames " + std::to_string(lastFrame + 40) + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Every stage cleared in order, each as its input clears it alone.
    const std::string report = test::ReadText(game.Path() / "Report_Game.txt");
    size_t at = 0;
    for (const test::DemoStage& stage : test::DemoStages()) {
        SCOPED_TRACE(stage.name);
        at = report.find(stage.ClearLine(), at);
        ASSERT_NE(at, std::string::npos) << report;
    }
    EXPECT_EQ(report.find("Game over"), std::string::npos) << report;

    // The hall's world-end action starts the second round: the slot, saved
    // when the walker is back on the map, counts one playthrough, has the
    // cleared marks reset for the new round and keeps every stage's best.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile((game.Path() / "user_data/story/Story01.dat").string(), bytes));
    cPlayRecord rec;
    ASSERT_TRUE(ReadRecordBytes(rec, bytes));
    EXPECT_EQ(Playthrough(rec), 1);
    int no = 0;
    for (const test::DemoStage& stage : test::DemoStages()) {
        ++no;
        EXPECT_EQ(StoryBestScore(rec, Format("%03d_%s", no, stage.name)), stage.score) << stage.name;
        EXPECT_FALSE(StageCleared(rec, no)) << stage.name;
    }
}

}  // namespace
}  // namespace ulv
