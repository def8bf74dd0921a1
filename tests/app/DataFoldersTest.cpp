/*
 * Tests the start-up handling of the player's data folder, each test running in a fresh scratch
 * folder made current. EnsureDataFolder uses an existing data folder, or asks through askCreate
 * and copies default into data, leaving nothing behind when the copy fails. CopyFolderTree reports
 * the destination path of the file it failed on. CreatePlayerFolders makes the player's folders,
 * and RemoveLeftovers deletes temporary files of processes that no longer run.
 */
#include "app/DataFolders.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct EnsureData : ::testing::Test {
    test::TempDir dir;
    // Declared after dir, so it is built once the folder exists and destroyed first, restoring the
    // old current folder before the folder is removed.
    test::ScopedCwd cwd{dir.Path()};
    // Counts askCreate calls; the tests check that no question is asked when data exists or when
    // default is missing too.
    int asked = 0;

    EnsureDataHooks Hooks(bool yes)
    {
        EnsureDataHooks h;
        h.askCreate = [this, yes] {
            ++asked;
            return yes;
        };
        return h;
    }
    void MakeDefault()
    {
        test::WriteText(dir.Path() / "default" / "System.dat", "sys");
        test::WriteText(dir.Path() / "default" / "database" / "Anime.dat", "anime");
    }
};

TEST_F(EnsureData, ExistingDataFolderIsUsedWithoutAsking)
{
    fs::create_directory(dir.Path() / "data");
    EXPECT_TRUE(EnsureDataFolder(Hooks(false)));
    EXPECT_EQ(asked, 0);
}

TEST_F(EnsureData, BothFoldersMissingFailsWithoutAsking)
{
    EXPECT_FALSE(EnsureDataFolder(Hooks(true)));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "data"));
}

TEST_F(EnsureData, YesCopiesTheDefaultData)
{
    MakeDefault();
    EXPECT_TRUE(EnsureDataFolder(Hooks(true)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::ReadText(dir.Path() / "data" / "System.dat"), "sys");
    EXPECT_EQ(test::ReadText(dir.Path() / "data" / "database" / "Anime.dat"), "anime");
    EXPECT_TRUE(fs::exists(dir.Path() / "default" / "System.dat"));
}

TEST_F(EnsureData, NoLeavesEverythingAsItWas)
{
    MakeDefault();
    EXPECT_FALSE(EnsureDataFolder(Hooks(false)));
    EXPECT_FALSE(fs::exists(dir.Path() / "data"));
}

TEST_F(EnsureData, AFailedCopyLeavesNothingBehind)
{
    MakeDefault();
    EnsureDataHooks h = Hooks(true);
    // A copy that writes part of the destination and then fails; afterwards only default may
    // remain in the scratch folder, so the partial copy must have been removed.
    h.copy = [](const std::string&, const std::string& to, CopyFailure& failure) {
        fs::create_directories(fs::path(to) / "database");
        test::WriteText(fs::path(to) / "System.dat", "half");
        failure.ec = std::make_error_code(std::errc::io_error);
        failure.path = to + "/System.dat";
        return false;
    };
    EXPECT_FALSE(EnsureDataFolder(h));
    for (auto& e : fs::directory_iterator(dir.Path())) EXPECT_EQ(e.path().filename(), "default");
}

TEST_F(EnsureData, ACopyThatRunsOutOfDiskSpaceSaysTheDiskIsFullAndNamesTheFile)
{
    MakeDefault();
    struct Case {
        std::errc reason;
        bool diskFull;
    };
    for (const Case c : {Case{std::errc::no_space_on_device, true}, Case{std::errc::io_error, false}}) {
        EnsureDataHooks h = Hooks(true);
        // Runs once with a full disk and once with another error. The hook names the file under
        // the staging path `to`, yet the message must name it under data.
        h.copy = [&](const std::string&, const std::string& to, CopyFailure& failure) {
            test::WriteText(fs::path(to) / "System.dat", "sys");
            failure.ec = std::make_error_code(c.reason);
            failure.path = to + "/database/Anime.dat";
            return false;
        };
        std::string message;
        EXPECT_FALSE(EnsureDataFolder(h, &message));
        EXPECT_FALSE(fs::exists(dir.Path() / "data"));
        if (c.diskFull) {
            EXPECT_NE(message.find("ディスクの空き容量が足りません"), std::string::npos) << message;
            // The file as the player knows it: in data, not in the staging folder.
            EXPECT_NE(message.find("data/database/Anime.dat を書き込めませんでした"), std::string::npos) << message;
            EXPECT_EQ(message.find("「default」フォルダに問題"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
        }
    }
}

TEST_F(EnsureData, TheCopyNamesTheFileItFailedOn)
{
    MakeDefault();
    // A link to a file that does not exist makes the copy fail at that entry, and the reported
    // path lies in the destination, not in default.
    fs::create_symlink(dir.Path() / "gone.bmp", dir.Path() / "default" / "database" / "Broken.dat");
    CopyFailure failure;
    EXPECT_FALSE(CopyFolderTree("default", "copy", failure));
    EXPECT_TRUE(failure.ec);
    EXPECT_EQ(failure.path, "copy/database/Broken.dat");
    fs::remove(dir.Path() / "default" / "database" / "Broken.dat");
    ASSERT_TRUE(CopyFolderTree("default", "copy2", failure));
    EXPECT_EQ(test::ReadText(dir.Path() / "copy2" / "database" / "Anime.dat"), "anime");
    // The destination must be new.
    EXPECT_FALSE(CopyFolderTree("default", "copy2", failure));
}

TEST_F(EnsureData, AFileNamedDataIsNeverDeleted)
{
    MakeDefault();
    // A plain file named data is neither taken as the data folder nor replaced, even though the
    // answer would be yes.
    test::WriteText(dir.Path() / "data", "the player's own file");
    EXPECT_FALSE(EnsureDataFolder(Hooks(true)));
    EXPECT_EQ(test::ReadText(dir.Path() / "data"), "the player's own file");
}

TEST_F(EnsureData, PlayerFoldersAreCreated)
{
    CreatePlayerFolders();
    for (const char* f : {"user_data/story", "user_data/rpl4", "data/stg4/old_ver", "bmp/hbt", "bgm"})
        EXPECT_TRUE(fs::is_directory(dir.Path() / f)) << f;
}

TEST_F(EnsureData, LeftoversOfRunsThatAreGoneAreRemovedAtTheNextStart)
{
    // A process number that is surely gone: a child that has ended.
    const pid_t child = ::fork();
    // _exit skips destructors and atexit handlers, so the child does not run the fixture's
    // clean-up, which would remove the scratch folder.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    test::WriteText(dir.Path() / "user_data" / ("Option.dat.tmp" + dead), "half");
    test::WriteText(dir.Path() / "user_data" / "rpl4" / ("a.rpl4_840.tmp" + dead), "half");
    test::WriteText(dir.Path() / ("data.copying-" + dead) / "System.dat", "half");
    test::WriteText(dir.Path() / "user_data" / ("Window.dat.tmp" + alive), "being written");
    test::WriteText(dir.Path() / "user_data" / "notes.tmp", "not ours");
    // Three leftovers carry the dead process's number: two .tmp files and the data.copying folder,
    // which counts as one. The live process's file and a .tmp name without a number stay.
    EXPECT_EQ(RemoveLeftovers(), 3);
    EXPECT_FALSE(fs::exists(dir.Path() / "user_data" / ("Option.dat.tmp" + dead)));
    EXPECT_FALSE(fs::exists(dir.Path() / "user_data" / "rpl4" / ("a.rpl4_840.tmp" + dead)));
    EXPECT_FALSE(fs::exists(dir.Path() / ("data.copying-" + dead)));
    EXPECT_TRUE(fs::exists(dir.Path() / "user_data" / ("Window.dat.tmp" + alive)));
    EXPECT_TRUE(fs::exists(dir.Path() / "user_data" / "notes.tmp"));
}

}  // namespace
}  // namespace ulv
