// The shipped demo game, copied into a scratch folder and started headless.
#include "TestGameData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct DemoGame : ::testing::Test {
    test::TempDir game;
    test::TempDir runtime;

    void SetUp() override
    {
        const fs::path demo = ULVORAN_DEMO_GAME;
        fs::copy(demo / "default", game / "data", fs::copy_options::recursive);
        for (const char* media : {"bmp", "wave", "bgm"})
            fs::copy(demo / media, game / media, fs::copy_options::recursive);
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

}  // namespace
}  // namespace ulv
