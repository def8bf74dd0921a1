// The demo game's modes played headless with scripted inputs. The story: a
// new story in the first slot, the meadow from the world map to its goal,
// the result registered in the ranking, back on the map (auto-saved), saved
// again from the story menu into the second slot, quit; then continued
// from the first slot, where the tower is open now. The challenge: the
// meadow from the challenge list, its best score, progress and ranking.
#include "platform/FileSystem.h"
#include "core/Report.h"
#include "data/FileBytes.h"
#include "data/PlayRecord.h"
#include "data/Ranking.h"
#include "gfx/Bitmap.h"
#include "screens/ModeRecords.h"
#include "DemoStages.h"
#include "TestGameData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// The meadow's own input from the frame its play scene starts, to 30
// frames after its goal.
std::string Meadow(int start) { return test::StageInputFrom(test::DemoStageNamed("c01-1"), start); }

// Presses of one frame each, released two frames later.
std::string Presses(std::initializer_list<std::array<int, 3>> presses)
{
    std::string s;
    for (const auto& [frame, dir, buttons] : presses) s += Format("%d %d %d\n%d 0 0\n", frame, dir, buttons, frame + 2);
    return s;
}

// The title: "はじめから", slot 1; the map: three steps right to the meadow,
// its menu, "ステージに挑む" (the meadow starts at frame 131). After the
// clear: the result screen (the registration follows by itself), the
// ranking display, then the story menu: "セーブ", slot 2, "セーブする", back.
std::string StoryScript()
{
    return Presses({{30, 0, 1}, {40, 0, 1}, {80, 2, 0}, {90, 2, 0}, {100, 2, 0}, {110, 0, 1}, {120, 0, 1}}) +
           Meadow(131) +
           Presses({{1950, 0, 1}, {1970, 0, 1}, {2040, 0, 2}, {2100, 0, 1}, {2120, 8, 0}, {2130, 0, 1},
                    {2140, 0, 1}, {2160, 0, 2}});
}

// "つづきから", slot 1, four steps right to the tower, its menu, play.
std::string ContinueScript()
{
    return Presses({{30, 8, 0}, {40, 0, 1}, {50, 0, 1}, {90, 2, 0}, {100, 2, 0}, {110, 2, 0}, {120, 2, 0},
                    {130, 0, 1}, {140, 0, 1}});
}

// "チャレンジ", the first stage of the list (the meadow starts at frame
// 101), then the result screen and the ranking display.
std::string ChallengeScript()
{
    return Presses({{30, 8, 0}, {40, 8, 0}, {50, 0, 1}, {90, 0, 1}}) + Meadow(101) +
           Presses({{1920, 0, 1}, {1940, 0, 1}});
}

struct DemoModes : ::testing::Test {
    test::TempDir game;
    test::TempDir runtime;

    void SetUp() override
    {
        test::CopyDemoGame(game.Path());
        // Registration by itself with the fixed name "DEM".
        test::FileBytes options;
        options.I32(840).I32(4).I32(0).I32(1).I32(7).I32(3).I32(1).Str("DEM");
        test::WriteBytes(game.Path() / "user_data" / "Option.dat", options.b);
    }
    int Run(const std::string& script, int frames, const std::string& extra = {})
    {
        test::WriteText(runtime.Path() / "script.input", script);
        std::string cmd = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                          game.Path().string() + "' --headless --fast --seed 1 --input '" + (runtime / "script.input") +
                          "' --frames " + std::to_string(frames) + " " + extra + " > /dev/null 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    template <class T>
    T Read(const std::string& file)
    {
        std::vector<uint8_t> bytes;
        T rec;
        EXPECT_TRUE(ReadWholeFile((game.Path() / file).string(), bytes)) << file;
        EXPECT_TRUE(ReadRecordBytes(rec, bytes)) << file;
        return rec;
    }
    cPlayRecord Save(int number) { return Read<cPlayRecord>(Format("user_data/story/Story%02d.dat", number)); }
};

TEST_F(DemoModes, FromTheTitleThroughTheMeadowToASavedStoryThatContinues)
{
    ASSERT_EQ(Run(StoryScript(), 2200), 0);
    const std::string report = test::ReadText(game.Path() / "Report_Game.txt");
    EXPECT_NE(report.find("Stage clear: score 700"), std::string::npos) << report;

    // Slot 1 by the auto-save on the way back to the map, slot 2 from the
    // story menu; both with the meadow cleared and the icon on it.
    for (int number : {1, 2}) {
        SCOPED_TRACE(number);
        const cPlayRecord rec = Save(number);
        ASSERT_GT(rec.vStageCleared.size(), 2u);
        EXPECT_EQ(rec.vStageCleared[1], 1);
        EXPECT_EQ(rec.vStageCleared[2], 0);
        EXPECT_EQ(rec.nMapX, 5);
        EXPECT_EQ(rec.nMapY, 6);
        EXPECT_EQ(StoryBestScore(rec, "001_c01-1"), 700);
        EXPECT_EQ(rec.nSaveSlot, number - 1);
    }
    EXPECT_EQ(Save(1).bAutoSave, 1);

    // The meadow's ranking of the story, registered on closing the result.
    const cRanking ranking = Read<cRanking>("user_data/story/001_c01-1.rnk4");
    EXPECT_EQ(ranking.vTable[RANK_SCORE].vEntry[0].strName, "DEM");
    EXPECT_EQ(ranking.vTable[RANK_SCORE].vEntry[0].nValue, 700);
    EXPECT_EQ(ranking.vTable[RANK_CLEAR_TIME].vEntry[0].nValue, 2565);

    // Continued from slot 1: the tower, which needs the meadow, plays.
    ASSERT_EQ(Run(ContinueScript(), 400, "--state '" + (runtime / "state.json") + "'"), 0);
    const nlohmann::json state = nlohmann::json::parse(test::ReadText(runtime.Path() / "state.json"));
    ASSERT_TRUE(state["stage"].is_string()) << state.dump();
    EXPECT_NE(state["stage"].get<std::string>().find("c02-1"), std::string::npos);
}

TEST_F(DemoModes, TheWorldMapShowsTheLivesIconBesideTheNumber)
{
    // On the map after "はじめから", slot 1: three lives, one digit, so the
    // frame stands at x 589 with the icon inside it.
    const std::string shot = runtime / "map.bmp";
    ASSERT_EQ(Run(Presses({{30, 0, 1}, {40, 0, 1}}), 75, "--draw d3d32 --screenshot '" + shot + "'"), 0);
    cBitmap screen, icons;
    std::string error;
    ASSERT_TRUE(LoadBmpFile(shot, screen, error)) << error;
    ASSERT_TRUE(LoadBmpFile((game.Path() / "bmp" / "Accessory.bmp").string(), icons, error)) << error;
    // The lives icon of the status window: the cell at (64, 32); its corner
    // is the transparent colour.
    const uint32_t clear = icons.rgb[static_cast<size_t>(32) * icons.width + 64];
    int inked = 0, shown = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t want = icons.rgb[static_cast<size_t>(32 + y) * icons.width + 64 + x];
            if (want == clear) continue;
            ++inked;
            if ((screen.rgb[static_cast<size_t>(20 + y) * screen.width + 593 + x] & 0xFFFFFF) == want) ++shown;
        }
    }
    ASSERT_GT(inked, 20);
    EXPECT_EQ(shown, inked);
}

TEST_F(DemoModes, ADamagedOptionsFileGivesTheDefaultsWithOneReportLine)
{
    test::FileBytes options;
    options.I32(840).I32(100).I32(1);  // a field count the options never had
    test::WriteBytes(game.Path() / "user_data" / "Option.dat", options.b);
    ASSERT_EQ(Run("", 30), 0);
    const std::string report = test::ReadText(game.Path() / "Report_Game.txt");
    size_t lines = 0;
    for (size_t at = report.find("Option.dat"); at != std::string::npos; at = report.find("Option.dat", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << report;
    EXPECT_EQ(report.find("err V"), std::string::npos) << report;
}

TEST_F(DemoModes, AChallengeStageClearedKeepsItsBestProgressAndRanking)
{
    ASSERT_EQ(Run(ChallengeScript(), 2000), 0);
    const cPlayRecord rec = Read<cPlayRecord>("user_data/challenge/Challenge.dat");
    ASSERT_EQ(rec.vPair.size(), 3u);
    EXPECT_EQ(rec.vPair[0].nCleared, 1);
    EXPECT_EQ(rec.vPair[0].nBestScore, 700);
    EXPECT_EQ(rec.vPair[1].nCleared, 0);
    EXPECT_EQ(rec.nBestSum, 700);
    EXPECT_EQ(rec.nChallengeOpen, 2);
    const cRanking ranking = Read<cRanking>("user_data/challenge/c01-1.rnk4");
    EXPECT_EQ(ranking.vTable[RANK_SCORE].vEntry[0].strName, "DEM");
    EXPECT_EQ(ranking.vTable[RANK_SCORE].vEntry[0].nValue, 700);
    EXPECT_EQ(ranking.vTable[RANK_HP].vEntry[0].nValue, 3);
}

}  // namespace
}  // namespace ulv
