// ulvoran-data verify: the game's replays played again on its stages as
// they are now, set against the outcomes recorded with them.
#include "TestGameData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct VerifyTool : ::testing::Test {
    test::TempDir dir;
    std::string out;

    int Run(const std::string& args)
    {
        const std::string cmd = "cd '" + dir.Path().string() + "' && '" ULVORAN_DATA_TOOL "' " + args +
                                " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        out = test::ReadText(dir.Path() / "out.txt") + test::ReadText(dir.Path() / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The demo as built: default data, media, replays and their outcomes.
    fs::path CopyBuiltDemo()
    {
        const fs::path game = dir.Path() / "game";
        fs::create_directories(game);
        for (const char* part : {"default", "bmp", "wave", "bgm", "user_data", "replays", "System.ini"})
            fs::copy(fs::path(ULVORAN_DEMO_GAME) / part, game / part, fs::copy_options::recursive);
        return game;
    }
    size_t Count(const std::string& what) const
    {
        size_t n = 0;
        for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(VerifyTool, TheDemosReplaysComeToTheirRecordedOutcomes)
{
    EXPECT_EQ(Run("verify '" ULVORAN_DEMO_GAME "'"), 0) << out;
    EXPECT_EQ(Count("; hash same\n"), 8u) << out;
    EXPECT_NE(out.find("user_data/rpl4/c03-1.rpl4_840 (stage c03-1): recorded cleared score 1500 time 1998; now "
                       "cleared score 1500 time 1998; hash same"),
              std::string::npos)
        << out;
}

TEST_F(VerifyTool, AnEditedStageShowsWhichPlayThroughItBrokeUntilUpdated)
{
    const fs::path game = CopyBuiltDemo();
    // The hero of c01-1 starts three blocks further on: the recorded input
    // no longer plays the same.
    const std::string stage = (game / "default/stg4/c01-1.stg4_840").string();
    ASSERT_EQ(Run("dump '" + stage + "'"), 0) << out;
    nlohmann::json j = nlohmann::json::parse(test::ReadText(dir.Path() / "out.txt"));
    nlohmann::json& hero = j["record"]["vPutChara"][0];
    hero["nPosX"] = hero["nPosX"].get<int>() + 3;
    test::WriteText(dir.Path() / "edited.json", j.dump());
    ASSERT_EQ(Run("build edited.json '" + stage + "'"), 0) << out;
    // A replay that cannot be read is not played, and says so.
    test::WriteText(game / "replays" / "broken.rpl4_840", "not a replay");

    EXPECT_EQ(Run("verify game"), 1) << out;
    EXPECT_NE(out.find("user_data/rpl4/c01-1.rpl4_840 (stage c01-1): recorded cleared score 700 time 2565; now "),
              std::string::npos)
        << out;
    EXPECT_EQ(Count("CHANGED"), 1u) << out;
    EXPECT_EQ(Count("; hash same\n"), 7u) << out;
    EXPECT_NE(out.find("replays/broken.rpl4_840 (): recorded nothing; now cannot be read; NOT PLAYED"),
              std::string::npos)
        << out;

    fs::remove(game / "replays" / "broken.rpl4_840");
    EXPECT_EQ(Run("verify game --update"), 0) << out;
    EXPECT_EQ(Run("verify game"), 0) << out;
    EXPECT_EQ(Count("; hash same\n"), 8u) << out;
}

}  // namespace
}  // namespace ulv
