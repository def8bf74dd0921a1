// Replays through the player binary: the demo's shipped replays verified
// headless with --replay, an attempt recorded with --record played back to
// the hashes it was recorded with, refused replay files, and System.ini in
// the game folder (the frame-rate display).
#include "DemoStages.h"
#include "TestGameData.h"
#include "input/Replay.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh copy of the demo game and its own runtime folder, which serves as
// XDG_RUNTIME_DIR and holds out.txt; out keeps the player's stdout from the latest Run only.
struct DemoReplay : ::testing::Test {
    test::TempDir game;
    test::TempDir runtime;
    std::string out;

    void SetUp() override
    {
        test::CopyDemoGame(game.Path());
    }
    // Runs the player headless and fast with the given arguments appended, sends stdout to out.txt
    // and drops stderr, and returns the exit code, or -1 when the process did not exit normally
    // (for example, killed by a signal).
    int Run(const std::string& args)
    {
        const std::string cmd = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                                game.Path().string() + "' --headless --fast " + args + " > '" + (runtime / "out.txt") +
                                "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // Read after std::system returns, so the file is complete; each Run replaces out, so
        // checks on it must come before the next Run.
        out = test::ReadText(runtime.Path() / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ReportText() { return test::ReadText(game.Path() / "Report_Game.txt"); }
};

// Every stage in DemoStages must have a shipped replay, and stdout must be exactly its ReplayLine,
// e.g. "cleared score 700 time 2565 hash 269bd41dd5cff594\n" for c01-1.
TEST_F(DemoReplay, EveryShippedReplayPlaysToClearedWithItsHash)
{
    for (const test::DemoStage& stage : test::DemoStages()) {
        SCOPED_TRACE(stage.name);
        const fs::path replay = fs::path(ULVORAN_DEMO_GAME) / "user_data" / "rpl4" / (std::string(stage.name) + ".rpl4_840");
        ASSERT_TRUE(fs::exists(replay)) << "the build ships the demo's replays";
        EXPECT_EQ(Run("--replay '" + replay.string() + "'"), 0) << ReportText();
        EXPECT_EQ(out, stage.ReplayLine());
    }
}

TEST_F(DemoReplay, ARecordedAttemptPlaysBackToTheHashesItWasRecordedWith)
{
    const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/c03-1.input";
    const std::string replay = game / "skyway.rpl4_840";
    // The stage file is given as a positional argument, and --hash-log writes each frame's state
    // hash while recording.
    ASSERT_EQ(Run("--frames 3600 --seed 3 --input '" + input + "' --record '" + replay + "' --hash-log '" +
                  (game / "recorded.log") + "' '" + (game / "data/stg4/c03-1.stg4_840") + "'"),
              0);
    EXPECT_NE(ReportText().find("replay " + replay + " written"), std::string::npos) << ReportText();
    ASSERT_EQ(Run("--replay '" + replay + "' --hash-log '" + (game / "played.log") + "'"), 0) << ReportText();
    // An rfind at position 0 that returns 0 checks for a prefix; score 1500 and time 1998 match
    // c03-1's entry in DemoStages.
    EXPECT_EQ(out.rfind("cleared score 1500 time 1998 hash ", 0), 0u) << out;
    const std::string recorded = test::ReadText(game.Path() / "recorded.log");
    const std::string played = test::ReadText(game.Path() / "played.log");
    ASSERT_FALSE(played.empty());
    // The recording runs up to 3600 frames but playback stops at the clear, so the played log must
    // be a prefix of the recorded one.
    EXPECT_EQ(recorded.substr(0, played.size()), played) << "every frame's hash, up to the clear";
    // rfind starts at size - 2 to step over the final newline and find the space before the last
    // hash; the 16 characters after it are that hash, which must also appear on the stdout line.
    EXPECT_NE(out.find(played.substr(played.rfind(' ', played.size() - 2) + 1, 16)), std::string::npos)
        << "the line ends with the last frame's hash";
}

TEST_F(DemoReplay, ARecordingThatCannotBeWrittenFailsTheRun)
{
    // The attempt clears the stage, but the folder it is to go to is missing.
    const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/c04-1.input";
    // The folder "missing" is never created, so writing the replay fails after the clear and the
    // run must exit with 1.
    const std::string replay = game / "missing/cave.rpl4_840";
    EXPECT_EQ(Run("--frames 1200 --seed 1 --input '" + input + "' --record '" + replay + "' '" +
                  (game / "data/stg4/c04-1.stg4_840") + "'"),
              1);
    EXPECT_NE(ReportText().find("replay " + replay + " could not be written: "), std::string::npos) << ReportText();
}

TEST_F(DemoReplay, AReplayThatCannotBeReadIsRefusedWithItsName)
{
    const std::string shipped = (fs::path(ULVORAN_DEMO_GAME) / "user_data" / "rpl4" / "c03-1.rpl4_840").string();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(shipped, bytes));
    // The recording's direction count, made negative: it follows the stage.
    ByteReader r(bytes);
    cReadContext ctx;
    cEdStage stage;
    ASSERT_TRUE(ReadFileVersion(r, ctx) && stage.Read(r, ctx));
    // 12 bytes after the stage comes the direction count; setting its byte 3 to 0xFF makes the
    // count negative, which the expected reason "count -" checks.
    const size_t dirCount = r.Position() + 12;  // after the seed field
    bytes[dirCount + 3] = 0xFF;
    test::WriteBytes(game.Path() / "bad.rpl4_840", bytes);
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"bad.rpl4_840", "refused: direction values: count -"},
        {"none.rpl4_840", "refused: missing"},
    };
    // For both the damaged file and the absent one, the run exits with 1, prints nothing, and the
    // report names the file with both the reason and the Japanese load-failure line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run("--replay '" + (game / c.name) + "'"), 1);
        EXPECT_EQ(out, "");
        const std::string report = ReportText();
        EXPECT_NE(report.find(std::string(c.name) + " " + c.reason), std::string::npos) << report;
        EXPECT_NE(report.find(std::string(c.name) + " の読み込みに失敗しました！"), std::string::npos) << report;
    }
    // Exit code 2 marks a usage error, distinct from the 1 for a refused file.
    EXPECT_EQ(Run("--replay '" + shipped + "' '" + (game / "data/stg4/c01-1.stg4_840") + "'"), 2)
        << "a replay brings its own stage: a stage file with it is a usage error";
}

// The pixels of a 640x480 24-bit bottom-up BMP screenshot.
std::vector<uint8_t> Pixels(const fs::path& bmp)
{
    // Skips the 54-byte BMP file and info headers; min keeps a short or missing file from indexing
    // past its end.
    const std::string text = test::ReadText(bmp);
    return std::vector<uint8_t>(text.begin() + std::min<size_t>(54, text.size()), text.end());
}

// True only when every pixel outside the rectangle from (left, top) to the bottom-right corner is
// identical in both shots and the shots differ somewhere; a buffer too short for a pixel gives
// false.
bool DiffersIn(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int top)
{
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rows are 640 * 3 = 1920 bytes with no padding, stored bottom-up, so screen row y
            // sits at file row 479 - y.
            const size_t at = static_cast<size_t>(479 - y) * 1920 + static_cast<size_t>(x) * 3;
            const bool inside = x >= left && y >= top;
            if (at + 3 > a.size() || at + 3 > b.size()) return false;
            const bool same = std::equal(a.begin() + at, a.begin() + at + 3, b.begin() + at);
            if (!inside && !same) return false;
        }
    // With everything outside proven equal, any difference must lie inside the rectangle.
    return a != b;
}

TEST_F(DemoReplay, ShowFpsInSystemIniDrawsTheFrameRateDisplay)
{
    // Each call rewrites System.ini and runs 40 frames again, so the shots compare only the ini
    // setting.
    auto shot = [&](const std::string& ini) {
        test::WriteText(game.Path() / "System.ini", ini);
        EXPECT_EQ(Run("--frames 40 --screenshot '" + (game / "shot.bmp") + "'"), 0);
        return Pixels(game.Path() / "shot.bmp");
    };
    const std::vector<uint8_t> none = shot("ShowFps=0\r\nExit\r\n");
    // A text box at (495, 463) with its border, or plain text at (549, 469).
    EXPECT_TRUE(DiffersIn(none, shot("ShowFps=1\r\nExit\r\n"), 494, 462)) << "a text box in the corner";
    EXPECT_TRUE(DiffersIn(none, shot("ShowFps=2\r\nExit\r\n"), 549, 469)) << "plain text";
    // Without the Exit line the file counts as unreadable, the setting falls back to off, and the
    // shot equals the one with ShowFps=0.
    EXPECT_EQ(shot("ShowFps=1\r\n"), none) << "a file without Exit gives the project's setting (off)";
    // The report is the one from this last run without Exit.
    EXPECT_NE(ReportText().find("System.ini の読み込みに失敗しました！"), std::string::npos);
}

TEST_F(DemoReplay, FreeStageInSystemIniIsPlayedAtOnceUnlessTheCommandLineNamesOne)
{
    // The FreeStage path uses backslashes, but the report line is matched against the path built
    // with forward slashes.
    test::WriteText(game.Path() / "System.ini", "FreeStage=data\\stg4\\c03-1.stg4_840\r\nExit\r\n");
    const std::string input = std::string(ULVORAN_GAME_SOURCE) + "/input/c03-1.input";
    ASSERT_EQ(Run("--frames 3600 --seed 1 --input '" + input + "'"), 0);
    std::string report = ReportText();
    EXPECT_NE(report.find("test play: " + (game / "data/stg4/c03-1.stg4_840")), std::string::npos) << report;
    EXPECT_NE(report.find("Stage clear: score 1500"), std::string::npos) << report;

    // A stage named on the command line wins over FreeStage; c03-1 must then be absent from the
    // report, which this run writes again.
    ASSERT_EQ(Run("--frames 10 '" + (game / "data/stg4/c01-1.stg4_840") + "'"), 0);
    report = ReportText();
    EXPECT_NE(report.find("test play: " + (game / "data/stg4/c01-1.stg4_840")), std::string::npos) << report;
    EXPECT_EQ(report.find("c03-1"), std::string::npos) << report;
}

}  // namespace
}  // namespace ulv
