// The game browser: the games it finds, and the player started with no
// game choosing one, playing it and coming back.
#include "TestGameData.h"
#include "app/GameBrowser.h"
#include "data/SystemData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Writes data the browser treats as startable, then replaces System.dat with one carrying the
// given title, so the browser shows that title; the titles here are ASCII.
void WriteTitledGame(const fs::path& data, const std::string& cp932Title)
{
    test::WriteStartableData(data);
    cSystemData sys;
    sys.strTitle = cp932Title;
    test::WriteBytes(data / "System.dat", WriteRecordBytes(sys));
}

TEST(GameBrowser, ListsTheGamesOfItsPlacesRecentFirstWithTheirProblems)
{
    test::TempDir places;
    // Two places to search; zeta also appears as a root of its own to check it is listed once.
    const fs::path games = places.Path() / "games", more = places.Path() / "more";
    WriteTitledGame(games / "zeta" / "data", "Zeta");
    WriteTitledGame(games / "alpha" / "default", "Alpha");  // as shipped: default data only
    fs::create_directories(games / "notes");                // no game
    // The damaged game has an unreadable System.dat, so it is listed by its folder name with a
    // problem.
    test::WriteText(games / "damaged" / "data" / "System.dat", "not a record");
    // Pictures, but not all a game needs: it would not start.
    WriteTitledGame(more / "pictures" / "data", "Pictures");
    test::WriteText(more / "pictures" / "bmp" / "plt" / "Palette.bmp", "x");

    cBrowserPlaces p;
    p.roots = {games.string(), more.string(), (games / "zeta").string()};
    p.recentFile = (places.Path() / "recent.txt").string();
    // RememberGame writes the recent file; the later call ends up first in it, as the final check
    // shows, and the gone entry stays in the file although FindGames leaves it out.
    RememberGame(p, (games / "zeta").string());
    RememberGame(p, (places.Path() / "gone").string());  // no longer there: left out

    const std::vector<cGameEntry> found = FindGames(p);
    // Four games: zeta, alpha, pictures and damaged; notes has no game data and is skipped.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].title, "Zeta");
    EXPECT_TRUE(found[0].recent) << "played lately: first, and listed once";
    EXPECT_EQ(found[1].title, "Alpha");
    EXPECT_EQ(found[1].problem, "");
    EXPECT_EQ(found[2].title, "Pictures");
    EXPECT_EQ(found[2].problem, "bmp/Debug.bmp is missing");
    EXPECT_EQ(found[3].title, "damaged");
    EXPECT_EQ(found[3].problem.rfind("System.dat is damaged: ", 0), 0u) << found[3].problem;
    EXPECT_EQ(test::ReadText(p.recentFile), (places.Path() / "gone").string() + "\n" + (games / "zeta").string() + "\n");
}

TEST(GameBrowser, APlayerStartedWithNoGameChoosesOnePlaysItAndComesBack)
{
    test::TempDir home, cwd, runtime;
    const fs::path games = home.Path() / "share" / "ulvoran" / "games";
    WriteTitledGame(games / "first" / "data", "First");
    WriteTitledGame(games / "second" / "data", "Second");
    // Down once, then button 1: the second game plays for 5 frames.
    test::WriteText(runtime.Path() / "pick.input", "10 8 0\n11 0 0\n20 0 1\n21 0 0\n");
    // ULVORAN_GAME_PATH is set empty and HOME and XDG_DATA_HOME point into temporary folders, so
    // the browser searches only share/ulvoran/games there; the temporary cwd lets the test check
    // that nothing is written where the player started.
    const std::string cmd = "cd '" + cwd.Path().string() + "' && HOME='" + home.Path().string() + "' XDG_DATA_HOME='" +
                            (home.Path() / "share").string() + "' XDG_RUNTIME_DIR='" + runtime.Path().string() +
                            "' ULVORAN_GAME_PATH= '" ULVORAN_PLAYER "' --headless --fast --frames 40 --play-frames 5 "
                            "--input '" + (runtime / "pick.input") + "' > '" + (runtime / "out.txt") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadText(runtime.Path() / "out.txt");
    EXPECT_TRUE(fs::exists(games / "second" / "Report_Game.txt")) << "the chosen game ran";
    EXPECT_FALSE(fs::exists(games / "first" / "Report_Game.txt"));
    // The recent list lives under XDG_DATA_HOME/ulvoran and holds only the game that was played.
    EXPECT_EQ(test::ReadText(home.Path() / "share" / "ulvoran" / "recent.txt"), (games / "second").string() + "\n");
    EXPECT_TRUE(fs::is_empty(cwd.Path())) << "the browser writes nothing where it was started";
}

}  // namespace
}  // namespace ulv
