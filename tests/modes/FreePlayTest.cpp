// The start of free play: the stage, the play record, and a failed load
// that never ends the game.
#include "TestGameData.h"
#include "core/Process.h"
#include "core/Report.h"
#include "data/PlayRecord.h"
#include "modes/FreePlay.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

struct StartFreePlay : ::testing::Test {
    test::TempDir game;
    std::optional<test::ScopedCwd> cwd;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        test::WriteBytes(game.Path() / "data/stg4/meadow.stg4_840", WriteRecordBytes(test::MinimalStage()));
        test::WriteBytes(game.Path() / "outside.stg4_840", WriteRecordBytes(test::MinimalStage()));
        cEdStage noHero = test::MinimalStage();
        noHero.vPutChara.clear();
        test::WriteBytes(game.Path() / "data/stg4/empty.stg4_840", WriteRecordBytes(noHero));
        cwd.emplace(game.Path());
        SystemData() = cSystemData{};
        SystemData().SetDefaults();
        SystemData().vLivesInfinite.assign(4, 0);
        SystemData().vLivesInit.assign(4, 5);
        PlayRecord() = cPlayRecord{};
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
        TakeCloseRequest();
    }
    void TearDown() override
    {
        SetErrorBoxHandler(nullptr);
        cwd.reset();
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
        TakeCloseRequest();
    }
};

TEST_F(StartFreePlay, ANewGameOfTheStageWithTheFreePlayLives)
{
    PlayRecord().nTotalScore = 50;
    PlayRecord().vCommonVar[3] = 7;
    ASSERT_TRUE(StartFree("meadow.stg4_840", true));
    EXPECT_GE(CurrentStage().FindHero(), 0);
    EXPECT_EQ(PlayRecord().nStageNo, 1);
    EXPECT_EQ(PlayRecord().nMapStageNo, 1);
    EXPECT_EQ(PlayRecord().vCommonVar[3], 0);
    EXPECT_EQ(PlayRecord().nLivesInit, 5);
    EXPECT_EQ(PlayRecord().nLives, 4);
    EXPECT_EQ(PlayRecord().strStageBase, "data\\stg4\\meadow");

    // Test play has unlimited lives; a chosen path is used as it stands.
    ASSERT_TRUE(StartFree("outside.stg4_840", false, true));
    EXPECT_EQ(PlayRecord().nLives, kUnlimitedLives);
    EXPECT_EQ(PlayRecord().nLivesInit, kUnlimitedLives);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(TakeCloseRequest());
}

TEST_F(StartFreePlay, AFailedLoadLeavesTheRecordAndTheGameRunning)
{
    PlayRecord().nTotalScore = 50;
    EXPECT_FALSE(StartFree("empty.stg4_840", true));  // no hero: the loader asks to close
    EXPECT_FALSE(StartFree("missing.stg4_840", true));
    // A path from the game's data never leaves its folder.
    EXPECT_FALSE(StartFree("..\\..\\..\\outside.stg4_840", true));
    EXPECT_EQ(PlayRecord().nTotalScore, 50);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(TakeCloseRequest());

    // A close the player asked for before is kept.
    PostClose();
    EXPECT_FALSE(StartFree("empty.stg4_840", true));
    EXPECT_TRUE(TakeCloseRequest());
}

}  // namespace
}  // namespace ulv
