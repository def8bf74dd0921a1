// The real player binary, started headless in a scratch game folder.
#include "TestGameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Test fixture. gtest builds it anew for each test, so every test gets its own pair of TempDir
// folders and starts with an empty `out`.
struct Player : ::testing::Test {
    // The folder passed as --game. Tests write data/, default/ and stage files into it, and read
    // Report_Game.txt back from it.
    test::TempDir game;
    // It also receives Run's out.txt, scripted inputs and hash logs, so none of these land in the
    // game folder the player reads.
    test::TempDir runtime;  // its own single-instance lock, so parallel tests never meet
    // Everything the last Run printed on stdout and stderr, read after the process ended.
    // StartFirstCopy leaves it unchanged.
    std::string out;

    // Builds one shell line: XDG_RUNTIME_DIR set for the player alone, the game folder, then
    // `args` appended as is (so arguments quote their own paths, as the tests do), with both
    // streams sent to out.txt. `runtimeDir` changes only the environment value; out.txt always
    // goes into `runtime`.
    int Run(const std::string& args, const std::string& runtimeDir = "")
    {
        std::string cmd = "XDG_RUNTIME_DIR='" + (runtimeDir.empty() ? runtime.Path().string() : runtimeDir) +
                          "' '" ULVORAN_PLAYER "' --game '" + game.Path().string() + "' " + args + " > '" +
                          (runtime / "out.txt") + "' 2>&1";
        // std::system waits for the shell to finish and returns a wait status, not an exit code.
        int status = std::system(cmd.c_str());
        out = test::ReadText(runtime.Path() / "out.txt");
        // Gives the exit code of a normal exit and -1 for a death by signal. For example, a player
        // that exits with 2 yields 2, and one killed by SIGSEGV yields -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ReportText() { return test::ReadText(game.Path() / "Report_Game.txt"); }
    // The data goes under default/, so start-up has to offer to copy it; MakeData below puts it
    // straight into data/, so no question is asked.
    void MakeDefault() { test::WriteStartableData(game.Path() / "default"); }
    void MakeData() { test::WriteStartableData(game.Path() / "data"); }
    // A first copy of the player, headless with no end, in the game folder;
    // returned once it holds the single-copy lock (its folders are made).
    pid_t StartFirstCopy()
    {
        // The data is written before the fork so the child can get far enough to create user_data,
        // which the wait below depends on.
        MakeData();
        const pid_t pid = fork();
        if (pid == 0) {
            // This is set in the child's own environment, so the lock is taken in this test's
            // runtime folder, where the second copies started later look for it.
            setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            // Both streams are discarded because the child keeps the test's descriptors and would
            // otherwise print into the test's output.
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            // There is no --frames, so this copy runs until asked to quit or killed. The arguments
            // go straight to execl, with no shell quoting.
            execl(ULVORAN_PLAYER, ULVORAN_PLAYER, "--game", game.Path().c_str(), "--headless", (char*)nullptr);
            // This is reached only if execl fails; _exit skips the exit handlers and stdio flushes
            // that the child inherited from the test process.
            _exit(127);
        }
        // Polls every 10 ms for user_data, up to 200 tries (about 2 s), then returns the pid
        // whether or not it appeared. A failed fork (-1) skips the wait.
        for (int i = 0; pid > 0 && i < 200 && !fs::exists(game.Path() / "user_data"); ++i) usleep(10000);
        return pid;
    }
};

TEST_F(Player, EmptyGameFolderFailsWithTheDataFolderMessage)
{
    // The folder has neither data nor default, so start-up must fail; --frames 10 only bounds the
    // run.
    EXPECT_NE(Run("--headless --frames 10"), 0);
    std::string report = ReportText();
    // rfind with position 0 can match only at the start, so this checks that the report begins
    // with the header.
    EXPECT_EQ(report.rfind("App : ver 840\nOS : ", 0), 0u) << report;
    EXPECT_NE(report.find("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(game.Path() / "EC_Game.txt"));
}

TEST_F(Player, DefaultDataIsCopiedWhenThePlayerSaysYes)
{
    MakeDefault();
    EXPECT_EQ(Run("--headless --fast --frames 10 --answer yes"), 0) << out;
    // Byte-for-byte equal files show that the answer yes really copied default into data.
    EXPECT_EQ(test::ReadText(game.Path() / "data" / "System.dat"),
              test::ReadText(game.Path() / "default" / "System.dat"));
    // Folders the player is expected to create during a successful first start.
    for (const char* f : {"user_data/story", "user_data/challenge", "user_data/free", "user_data/rpl4", "data/work",
                          "bmp/picture", "wave", "bgm"})
        EXPECT_TRUE(fs::is_directory(game.Path() / f)) << f;
}

TEST_F(Player, NoLeavesTheGameFolderUntouchedAndFails)
{
    MakeDefault();
    EXPECT_NE(Run("--headless --frames 10 --answer no"), 0);
    // Answering no must not create even an empty data folder.
    EXPECT_FALSE(fs::exists(game.Path() / "data"));
}

TEST_F(Player, MissingOrDamagedProjectFilesEndStartUpWithTheirMessage)
{
    struct Case {
        const char* file;
        std::string contents;  // empty: the file is missing
        const char* message;
    } cases[] = {
        {"database/Sound.dat", "", "data\\database\\Sound.dat の読み込みに失敗しました！\nデータベースの読み込みに失敗…"},
        {"database/AnimeSet.dat", std::string("\x48\x03\x00\x00\x05\x00\x00\x00", 8),
         "data\\database\\AnimeSet.dat の読み込みに失敗しました！\nデータベースの読み込みに失敗…"},
        {"System.dat", "", "data\\System.dat の読み込みに失敗…"},
        {"System.dat", std::string("\x48\x03\x00", 3), "data\\System.dat の読み込みに失敗…"},
        {"System.dat", std::string("\x49\x03\x00\x00", 4),
         "data\\System.dat の読み込みに失敗…\nソフトより上位のバージョンのファイルは使用できません。"},
    };
    // Each case starts from freshly written data, so one case's damaged file never carries over
    // into the next.
    for (const Case& c : cases) {
        fs::remove_all(game.Path() / "data");
        MakeData();
        // An empty `contents` deletes the file, so a zero-length file is never part of this table.
        if (c.contents.empty()) fs::remove(game.Path() / "data" / c.file);
        else test::WriteText(game.Path() / "data" / c.file, c.contents);
        // Each of these start-up failures must end with exit code 1, not just any nonzero code.
        EXPECT_EQ(Run("--headless --fast --frames 2"), 1) << c.file;
        EXPECT_NE(ReportText().find(c.message), std::string::npos) << ReportText();
    }
}

TEST_F(Player, ReportStartsAnewAtEveryStart)
{
    MakeData();
    // The old text must be gone after the run: the report is rewritten at start, not appended to.
    test::WriteText(game.Path() / "Report_Game.txt", "old contents\n");
    EXPECT_EQ(Run("--headless --fast --frames 1"), 0);
    EXPECT_EQ(ReportText().find("old contents"), std::string::npos);
}

TEST_F(Player, StageOnTheCommandLineTakesItsNewestVersion)
{
    MakeData();
    // _005 is empty and _007 holds a valid stage. The player is given _005 and must play _007
    // instead, the higher number with the same name.
    test::WriteText(game.Path() / "stages" / "stage.stg4_005", "");
    test::WriteBytes(game.Path() / "stages" / "stage.stg4_007", WriteRecordBytes(test::MinimalStage()));
    EXPECT_EQ(Run("--headless --fast --frames 2 '" + (game / "stages/stage.stg4_005") + "'"), 0);
    EXPECT_NE(ReportText().find("stages/stage.stg4_007"), std::string::npos) << ReportText();
    // This line shows that the _007 stage was actually loaded, not merely named in the report.
    EXPECT_NE(ReportText().find("test play: stage loaded, hero placement 0"), std::string::npos) << ReportText();
}

TEST_F(Player, HashLogIsTheSameForTheSameSeedAndInput)
{
    MakeData();
    cEdStage stage = test::MinimalStage();
    stage.vPalBlock[1].nImageNo = 1;
    // A floor of 20 blocks at x 0..19 on row 14, each with image 1 and hit type 1. The hero is
    // then put on row 13, directly above it.
    for (int x = 0; x < 20; ++x) {
        cEdBlock floor;
        floor.nImageNo = 1;
        floor.nHitType = 1;
        floor.nPosX = static_cast<int16_t>(x);
        floor.nPosY = 14;
        stage.vPutBlock.push_back(floor);
    }
    stage.vPutChara[0].nPosY = 13;
    stage.bTimeLimit = 1;
    stage.nTimeLimit = 2;  // the hero runs out of time: death, a lost life, a new start
    test::WriteBytes(game.Path() / "s.stg4_001", WriteRecordBytes(stage));
    // Scripted input has one event per line, starting with its frame: here at frames 0, 40 and 90.
    test::WriteText(runtime.Path() / "in.txt", "0 2 0\n40 1 1\n90 0 0\n");
    // Every run uses the same stage, seed 9 and input file; only the hash log's file name differs.
    auto run = [&](const std::string& log) {
        return Run("--headless --fast --frames 400 --seed 9 --input '" + (runtime / "in.txt") + "' --hash-log '" +
                   (runtime / log) + "' '" + (game / "s.stg4_001") + "'");
    };
    // ASSERT stops the test here, so the comparison below never reads a log that a failed run did
    // not write.
    ASSERT_EQ(run("a.txt"), 0) << out;
    ASSERT_EQ(run("b.txt"), 0) << out;
    const std::string a = test::ReadText(runtime.Path() / "a.txt");
    // More than 300 lines from a 400-frame run shows the log is far from empty, so the equality
    // below actually compares something.
    EXPECT_GT(std::count(a.begin(), a.end(), '\n'), 300) << a;
    EXPECT_EQ(a, test::ReadText(runtime.Path() / "b.txt"));
    // The report checked here is from the second run, which must also have reached the time limit.
    EXPECT_NE(ReportText().find("Time up"), std::string::npos) << ReportText();
}

TEST_F(Player, UnplayableTestStageEndsStartUp)
{
    MakeData();
    cEdStage noHero = test::MinimalStage();
    noHero.vPutChara[0].nImageNo = 0;  // a player character without a picture is no hero
    std::vector<uint8_t> damaged = WriteRecordBytes(test::MinimalStage());
    damaged.back() ^= 1;  // the end marker
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {WriteRecordBytes(noHero), "主人公が配置されていないのでプレイできません！"},
        {damaged, "が破損しています！"},
        {{0x48, 0x03, 0, 0, 0x15, 0xCD, 0x5B, 0x07}, "の読み込みに失敗しました！"},  // the marker and nothing else
    };
    // All cases reuse one file name, each overwriting the previous bytes, and each must fail
    // start-up with exit code 1.
    for (const Case& c : cases) {
        test::WriteBytes(game.Path() / "s.stg4_001", c.bytes);
        EXPECT_EQ(Run("--headless --fast --frames 2 '" + (game / "s.stg4_001") + "'"), 1);
        EXPECT_NE(ReportText().find(c.message), std::string::npos) << ReportText();
    }
}

TEST_F(Player, WorldMapAndCommonPaletteAreRequired)
{
    for (const char* file : {"WorldMap.dat", "CommonPalette.cplt4"}) {
        fs::remove_all(game.Path() / "data");
        MakeData();
        // Only one required file is missing at a time, from a freshly written data folder.
        fs::remove(game.Path() / "data" / file);
        EXPECT_EQ(Run("--headless --fast --frames 2"), 1) << file;
        EXPECT_NE(ReportText().find(std::string("data\\") + file + " のロードに失敗！"), std::string::npos)
            << ReportText();
    }
}

TEST_F(Player, MissingStageIsReportedAndTheGameStartsAtTheTitle)
{
    MakeData();
    // The run goes on at the title, but its exit status says the stage was
    // not played: a missing file, or a folder where the stage should be.
    EXPECT_EQ(Run("--headless --fast --frames 2 '" + (game / "none.stg4_001") + "'"), 1);
    EXPECT_NE(ReportText().find("none.stg4_001」の読み込みに失敗しました！"), std::string::npos) << ReportText();
    // A directory named like a stage must fail the same way as a missing file.
    fs::create_directories(game.Path() / "folder.stg4_001");
    EXPECT_EQ(Run("--headless --fast --frames 2 '" + (game / "folder.stg4_001") + "'"), 1);
}

TEST_F(Player, APipeInPlaceOfAFileItReadsIsRefusedNotWaitedOn)
{
    // Pipes nobody writes to, where the start-up settings, the options and
    // a stage are read: each is a file that cannot be read, at once.
    MakeData();
    // user_data must exist before the Option.dat pipe can be made inside it.
    fs::create_directories(game.Path() / "user_data");
    // Any existing System.ini is removed first, because mkfifo fails on a path that already
    // exists.
    fs::remove(game.Path() / "System.ini");
    for (const char* name : {"System.ini", "user_data/Option.dat", "pipe.stg4_001"})
        ASSERT_EQ(::mkfifo((game / name).c_str(), 0600), 0) << name;
    EXPECT_EQ(Run("--headless --fast --frames 2 '" + (game / "pipe.stg4_001") + "'"), 1);
    const std::string report = ReportText();
    EXPECT_NE(report.find("System.ini の読み込みに失敗しました！"), std::string::npos) << report;
    EXPECT_NE(report.find("Option.dat could not be loaded (not a regular file)"), std::string::npos) << report;
    EXPECT_NE(report.find("pipe.stg4_001 の読み込みに失敗しました！"), std::string::npos) << report;
}

TEST_F(Player, AScreenshotThatCannotBeWrittenFailsTheRun)
{
    MakeData();
    // The missing folder makes the screenshot write fail (exit 1); the same shot in the existing
    // game folder succeeds (exit 0).
    EXPECT_EQ(Run("--headless --fast --frames 2 --screenshot '" + (game / "no-such-folder/shot.png") + "'"), 1);
    EXPECT_EQ(Run("--headless --fast --frames 2 --screenshot '" + (game / "shot.png") + "'"), 0);
}

TEST_F(Player, EditorStartWritesBothNotifications)
{
    MakeData();
    EXPECT_EQ(Run("--headless --fast --frames 3 --editor"), 0);
    // The exact output must be these two lines, in this order.
    EXPECT_EQ(out, "notify 1 1\nnotify 0 1\n");
    fs::remove_all(game.Path() / "data");
    EXPECT_NE(Run("--headless --frames 3 --editor"), 0);
    // 11 is the length of "notify 1 1\n": the first notification comes even when start-up then
    // fails, and "notify 0 0" follows later.
    EXPECT_EQ(out.substr(0, 11), "notify 1 1\n");
    EXPECT_NE(out.find("notify 0 0\n"), std::string::npos) << out;
}

TEST_F(Player, AGameFolderThatCannotBeWrittenIsPlayedFromTheUsersOwnFolder)
{
    // The game as the system installs it: default data, no data/, and no
    // write access for the user who plays it (root writes anywhere, so
    // root plays as nobody here).
    MakeDefault();
    // Passed as XDG_DATA_HOME, the base under which the player keeps its own folder for this game.
    test::TempDir home;
    // Read and search for everyone but no write bit, so nothing can be created, removed or renamed
    // inside.
    const auto all = fs::perms::all, readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The scratch folders must be writable by any user, in case the player runs as nobody rather
    // than as their owner.
    fs::permissions(home.Path(), all);
    fs::permissions(runtime.Path(), all);
    // Only directories lose their write bits here; the files inside keep their modes.
    for (const auto& e : fs::recursive_directory_iterator(game.Path()))
        if (e.is_directory()) fs::permissions(e.path(), readOnly);
    fs::permissions(game.Path(), readOnly);
    // Root ignores permission bits, so a root test runs the player as uid and gid 65534 with no
    // extra groups.
    const std::string as = ::getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The folder the player is expected to use instead: XDG_DATA_HOME/ulvoran/<game folder name>.
    const fs::path own = home.Path() / "ulvoran" / game.Path().filename();
    // Works like Run, but also sets XDG_DATA_HOME, optionally switches user, and always answers
    // yes.
    auto play = [&] {
        const std::string cmd = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' XDG_DATA_HOME='" +
                                home.Path().string() + "' " + as + "'" ULVORAN_PLAYER "' --game '" +
                                game.Path().string() + "' --headless --fast --frames 10 --answer yes > '" +
                                (runtime / "out.txt") + "' 2>&1";
        const int status = std::system(cmd.c_str());
        out = test::ReadText(runtime.Path() / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(play(), 0) << out;
    EXPECT_TRUE(fs::exists(own / "data" / "System.dat")) << "the default data copied into the user's folder";
    EXPECT_TRUE(fs::is_directory(own / "user_data" / "story"));
    // default is reached through a symlink, not a copy.
    EXPECT_TRUE(fs::is_symlink(own / "default"));
    const std::string report = test::ReadText(own / "Report_Game.txt");
    EXPECT_NE(report.find("the game folder " + game.Path().string() +
                          " cannot be written: its data, saves and report are kept in " + own.string()),
              std::string::npos)
        << report;
    // Nothing the player writes may appear in the read-only game folder.
    for (const char* written : {"data", "user_data", "Report_Game.txt"}) EXPECT_FALSE(fs::exists(game / written));

    // Found again at the next start, with what the first one wrote.
    test::WriteText(own / "user_data" / "mark.txt", "kept");
    ASSERT_EQ(play(), 0) << out;
    // The second start must reuse the user's folder rather than starting it over.
    EXPECT_EQ(test::ReadText(own / "user_data" / "mark.txt"), "kept");
    // Write access is restored so the TempDir can remove the tree afterwards.
    fs::permissions(game.Path(), all);
    for (const auto& e : fs::recursive_directory_iterator(game.Path()))
        if (e.is_directory()) fs::permissions(e.path(), all);
}

TEST_F(Player, CommandLineErrorsAreUsageErrors)
{
    // A bad option value and an unknown option both exit with 2; --version exits with 0.
    EXPECT_EQ(Run("--frames lots"), 2);
    EXPECT_EQ(Run("--bogus"), 2);
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_NE(out.find("ulvoran"), std::string::npos);
}

TEST_F(Player, SecondCopyAnsweredNoDoesNotStartAndYesReplacesTheFirst)
{
    const pid_t pid = StartFirstCopy();
    // fork returns -1 on failure, which ends the test here.
    ASSERT_GE(pid, 0);

    // The second copy's game folder stays empty for the no answer; it gets data only before the
    // yes answer.
    test::TempDir game2;
    std::string second = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                         game2.Path().string() + "' --headless --frames 1 ";
    int st = std::system((second + "--answer no > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(st), 3);
    // Signal 0 sends nothing; kill returns 0 only while the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "the first copy still runs";
    // Refused in the first copy's own folder, it leaves that copy's report alone.
    const std::string report = ReportText();
    ASSERT_NE(report.find("App : ver"), std::string::npos);
    // A second copy started in the first copy's own game folder, and answered no.
    st = std::system(("XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                      game.Path().string() + "' --headless --frames 1 --answer no > /dev/null 2>&1")
                         .c_str());
    EXPECT_EQ(WEXITSTATUS(st), 3);
    // The earlier text must still lead the report: later lines may be added, but it was not
    // rewritten.
    EXPECT_EQ(ReportText().substr(0, report.size()), report) << "not started anew";

    // The data is written only now, so the yes copy can start, play one frame and exit with 0.
    test::WriteStartableData(game2.Path() / "data");
    st = std::system((second + "--answer yes > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // The first copy quits on its own when asked.
    int status = 0;
    bool gone = false;
    // Reaps the first copy without blocking, up to 300 tries at 10 ms (about 3 s).
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = waitpid(pid, &status, WNOHANG) == pid;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone);
    if (!gone) {
        // If the first copy never quit, it is killed and reaped so that no player outlives the
        // test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(Player, ASecondCopyNeverRunsBesideAFirstThatDoesNotQuit)
{
    const pid_t pid = StartFirstCopy();
    ASSERT_GE(pid, 0);
    // Waits a further 100 ms after user_data appears before stopping the first copy.
    usleep(100000);
    // Stopped, the first copy cannot answer the request to quit.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    test::TempDir game2;
    test::WriteStartableData(game2.Path() / "data");
    const int st = std::system(("XDG_RUNTIME_DIR='" + runtime.Path().string() + "' '" ULVORAN_PLAYER "' --game '" +
                                game2.Path().string() + "' --headless --frames 1 --answer yes > /dev/null 2>&1")
                                   .c_str());
    // A refused second copy exits with 3, and the absent report shows it never began its game.
    EXPECT_EQ(WEXITSTATUS(st), 3) << "not started beside it";
    EXPECT_FALSE(fs::exists(game2.Path() / "Report_Game.txt"));
    // SIGKILL ends even a stopped process, and the waitpid below reaps it.
    kill(pid, SIGKILL);
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace ulv
