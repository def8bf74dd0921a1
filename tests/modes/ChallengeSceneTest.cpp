// The challenge list: which stages it offers, starting one, a stage file
// that is missing, the list reopening where it was left, and the start of
// a challenge game from the title.
#include "SceneFixture.h"

#include "modes/ChallengeScene.h"
#include "modes/ModeFlow.h"
#include "modes/TitleScene.h"

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct ChallengeScene : test::SceneFixture {
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Three challenge stages but only two stage files, so the third row is the missing-file
        // case.
        SystemData().nChallengeStages = 3;
        SystemData().vLivesInfinite.assign(4, 0);
        SystemData().vLivesInit.assign(4, 4);
        WriteStage("c01-1");
        WriteStage("c02-1");
        mgr.nGameMode = MODE_CHALLENGE;
        mgr.nPlayKind = PLAY_CHALLENGE;
        // The challenge game is started before the scene is set, as the title does.
        StartChallengeGame();
        mgr.nScene = SCENE_CHALLENGE;
    }
    cChallengeScene* List() { return Open<cChallengeScene>(); }
};

TEST_F(ChallengeScene, WithoutFreeChoiceOnlyTheStagesOpenedAreListed)
{
    SystemData().bChallengeFree = 0;
    ASSERT_NE(List(), nullptr);
    // Without free choice only the one stage opened so far is listed, and down cannot leave row 0.
    EXPECT_EQ(List()->Selectable(), 1);
    EXPECT_EQ(List()->VisibleRows(), 1);
    Press(kDirDown, 0);
    EXPECT_EQ(List()->Cursor(), 0);

    mgr.DestroyAllScenes();
    SystemData().bChallengeFree = 1;
    ASSERT_NE(List(), nullptr);
    // With free choice all three are listed, including the stage with no file.
    EXPECT_EQ(List()->Selectable(), 3);
}

TEST_F(ChallengeScene, ConfirmStartsTheStageWithTheChallengesLives)
{
    ASSERT_NE(List(), nullptr);
    Press(kDirDown, 0);
    Press(0, 1);
    ASSERT_TRUE(RunUntilScene(SCENE_PLAY));
    // Row 1 picks the second stage file, c02-1.
    EXPECT_NE(CurrentStage().strPath.find("c02-1.stg4_840"), std::string::npos);
    EXPECT_EQ(PlayRecord().nMapStageNo, 2);
    EXPECT_EQ(PlayRecord().nStageNo, 1);
    EXPECT_EQ(PlayRecord().nLivesInit, 4);
    // Lives start from vLivesInit's 4, and the record shows 3 once play begins.
    EXPECT_EQ(PlayRecord().nLives, 3);
    EXPECT_EQ(mgr.bChallengeSeq, 1);
}

TEST_F(ChallengeScene, TheThirdButtonShowsTheRankingOnlyWhenTheChallengeRecordsOne)
{
    ASSERT_NE(List(), nullptr);
    // Button value 4 toggles the ranking and 8 switches its kind.
    Press(0, 4);
    EXPECT_TRUE(List()->RankingShown());
    const int kind = List()->RankKind();
    Press(0, 8);
    EXPECT_NE(List()->RankKind(), kind) << "the fourth button switches the kind";
    Press(0, 4);
    EXPECT_FALSE(List()->RankingShown());

    mgr.DestroyAllScenes();
    // With the challenge play kind not keeping a ranking, button 4 shows nothing.
    SystemData().vPlayKind[PLAYKIND_CHALLENGE].bRanking = 0;
    ASSERT_NE(List(), nullptr);
    Press(0, 4);
    EXPECT_FALSE(List()->RankingShown());
}

TEST_F(ChallengeScene, AMissingStageFileIsShownAndTheListStays)
{
    ASSERT_NE(List(), nullptr);
    Press(kDirDown, 0);
    Press(kDirDown, 0);
    Press(0, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // Row 2's file c03-1 does not exist; exactly one box is shown, naming it.
    EXPECT_NE(boxes[0].find("c03-1.stg4 が読み込めません！"), std::string::npos) << boxes[0];
    // The list stays open at step 1 instead of moving to play.
    EXPECT_EQ(List()->Step(), 1);
    EXPECT_EQ(mgr.nScene, SCENE_CHALLENGE);
}

TEST_F(ChallengeScene, TheListReopensOnTheRowItWasLeftOn)
{
    ASSERT_NE(List(), nullptr);
    Press(kDirDown, 0);
    Press(0, 1);
    ASSERT_TRUE(RunUntilScene(SCENE_PLAY));
    mgr.DestroyAllScenes();
    mgr.nScene = SCENE_CHALLENGE;
    ASSERT_NE(List(), nullptr);
    // After starting row 1 and leaving, the reopened list puts the cursor back on row 1.
    EXPECT_EQ(List()->Cursor(), 1);
}

TEST_F(ChallengeScene, CancelReturnsToTheTitleWithTheCursorOnTheChallenge)
{
    ASSERT_NE(List(), nullptr);
    // Button value 2 cancels.
    Press(0, 2);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    auto* title = Open<cTitleScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Items()[size_t(title->Cursor())], MODE_CHALLENGE);
}

TEST_F(ChallengeScene, TheChallengeGameReadsItsSaveAndClampsWhatItOpened)
{
    // With nRecordKind at -1, StartChallengeGame reads the save, as the checks after it show.
    ModeState().nRecordKind = -1;
    PlayRecord().nTotalScore = 77;
    PlayRecord().vPair.resize(3);
    PlayRecord().vPair[0].nCleared = 1;
    // The opened count of 12 is clamped to the 3 stages.
    PlayRecord().nChallengeOpen = 12;  // more than the three stages
    fs::create_directories(game.Path() / "user_data" / "challenge");
    ASSERT_TRUE(SaveChallenge());
    PlayRecord() = cPlayRecord{};
    StartChallengeGame();
    EXPECT_EQ(PlayRecord().vPair[0].nCleared, 1);
    EXPECT_EQ(PlayRecord().nChallengeOpen, 3);
    // A game in progress is kept as it is.
    PlayRecord().vPair[1].nCleared = 1;
    // Called again without resetting nRecordKind, the record in memory is kept.
    StartChallengeGame();
    EXPECT_EQ(PlayRecord().vPair[1].nCleared, 1);
    // A damaged save starts the challenge anew, with a report line.
    ModeState().nRecordKind = -1;
    // Six 0x7f bytes make the save unreadable, so the challenge restarts with only stage 1 open.
    test::WriteText(game.Path() / "user_data/challenge/Challenge.dat", std::string(6, '\x7f'));
    StartChallengeGame();
    EXPECT_EQ(PlayRecord().vPair[0].nCleared, 0);
    EXPECT_EQ(PlayRecord().nChallengeOpen, 1);
    EXPECT_NE(ReportText().find("Challenge.dat could not be read"), std::string::npos);
}

}  // namespace
}  // namespace ulv
