// The options screen: editing a value with wrap-around, cancelling an edit,
// the music switch on leaving, Option.dat written, and the ranges the
// options are kept in when they are read.
#include "SceneFixture.h"

#include "data/FileBytes.h"
#include "app/DataFolders.h"
#include "modes/OptionScene.h"

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Adds the options scene to the shared fixture. The first scene music entry is set to id 5, and
// every music switch the scene reports is recorded in order.
struct OptionScene : test::SceneFixture {
    std::vector<bool> switches;
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The save folder must exist up front. The failed-write test removes it and puts a file in
        // its place.
        fs::create_directories(game.Path() / "user_data");
        SystemData().vSceneBgm = {5, 0, 0, 0};
        SetMusicSwitchHandler([this](bool on) { switches.push_back(on); });
        mgr.nScene = SCENE_OPTION;
    }
    void TearDown() override
    {
        SetMusicSwitchHandler(nullptr);
        SceneFixture::TearDown();
    }
    cOptionScene* Options() { return Open<cOptionScene>(); }
    // Puts the cursor on a row and starts editing it.
    void EditRow(int row)
    {
        // Counts rows from the top, so this assumes the cursor starts on row 0 and the rows before
        // the target are shown. Button word 1 then starts the edit.
        for (int i = 0; i < row; ++i) Press(kDirDown, 0);
        Press(0, 1);
        ASSERT_TRUE(Options()->Editing());
    }
};

TEST_F(OptionScene, TheItemsFollowTheProjectsLabelsAndHiddenOnesAreLeftOut)
{
    ASSERT_NE(Options(), nullptr);
    EXPECT_EQ(Options()->Items(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Destroying the scene makes the next Open build a fresh one that reads the changed menu
    // labels.
    mgr.DestroyAllScenes();
    SystemData().vOptionMenu[0].bShown = 0;
    SystemData().vOptionMenu[5].bShown = 0;
    ASSERT_NE(Options(), nullptr);
    EXPECT_EQ(Options()->Items(), (std::vector<int>{OPT_VOLUME, OPT_NAME_MODE, OPT_RANK_NAME, OPT_BACK}));
}

TEST_F(OptionScene, ValuesWrapAtBothEndsOfTheirRange)
{
    // Each value starts at an edge of its range, so one step crosses the end: volume 0, name mode
    // 3, colour set 22.
    OptionData().nSoundVolume = 0;
    OptionData().nNameMode = 3;
    OptionData().nColorSet = 22;
    ASSERT_NE(Options(), nullptr);
    EditRow(OPT_VOLUME);
    Press(kDirLeft, 0);
    EXPECT_EQ(OptionData().nSoundVolume, 10) << "below 0 wraps to 10";
    Press(kDirRight, 0);
    EXPECT_EQ(OptionData().nSoundVolume, 0);
    Press(0, 1);
    EXPECT_FALSE(Options()->Editing());
    // After confirming, the cursor is still on the volume row, so one step down reaches the name
    // mode row.
    Press(kDirDown, 0);
    Press(0, 1);
    Press(kDirRight, 0);
    EXPECT_EQ(OptionData().nNameMode, 0) << "mode 3 wraps to 0";
    Press(0, 1);
    // Three more rows down from the name mode row reaches the colour set row.
    for (int i = 0; i < 3; ++i) Press(kDirDown, 0);
    Press(0, 1);
    Press(kDirRight, 0);
    EXPECT_EQ(OptionData().nColorSet, 0) << "the last colour set wraps to the first";
}

TEST_F(OptionScene, CancellingAnEditRestoresTheValueAfterSeveralChanges)
{
    OptionData().nSoundVolume = 7;
    ASSERT_NE(Options(), nullptr);
    EditRow(OPT_VOLUME);
    // Five steps right from 7 wrap past the top: 8, 9, 10, 0, 1.
    for (int i = 0; i < 5; ++i) Press(kDirRight, 0);
    EXPECT_EQ(OptionData().nSoundVolume, 1);
    // Button word 2 cancels. It restores the value from when the edit began, not the one before
    // the last step.
    Press(0, 2);
    EXPECT_FALSE(Options()->Editing());
    EXPECT_EQ(OptionData().nSoundVolume, 7);
    EXPECT_EQ(mgr.nScene, SCENE_OPTION) << "cancel ends the edit, not the screen";
}

TEST_F(OptionScene, LeavingWritesTheOptionsAndTheMusicFollowsItsSwitch)
{
    ASSERT_NE(Options(), nullptr);
    EditRow(OPT_MUSIC);
    // This step turns the music off here, and confirm keeps it.
    Press(kDirRight, 0);
    Press(0, 1);
    EXPECT_EQ(OptionData().bMusic, 0);
    // Cancel on the menu leaves the screen. Only on leaving is the switch reported and Option.dat
    // written.
    Press(0, 2);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    EXPECT_EQ(switches, std::vector<bool>{false});
    cOptionData saved;
    ASSERT_TRUE(Load(saved, paths::kOptionDat));
    EXPECT_EQ(saved.bMusic, 0);

    // Switched on again: the title's music is asked for anew.
    mgr.DestroyAllScenes();
    mgr.nScene = SCENE_OPTION;
    // Clears earlier requests so the check below sees only what followed turning the music back
    // on.
    host.requests.clear();
    ASSERT_NE(Options(), nullptr);
    EditRow(OPT_MUSIC);
    Press(kDirLeft, 0);
    Press(0, 1);
    for (int i = 0; i < 4; ++i) Press(kDirDown, 0);  // "もどる"
    Press(0, 1);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    EXPECT_EQ(switches, (std::vector<bool>{false, true}));
    // Slot 0 with id 5 is the scene music set in SetUp, asked for again now that music is on.
    EXPECT_NE(std::find(host.requests.begin(), host.requests.end(), std::make_pair(0, 5)), host.requests.end());
}

TEST_F(OptionScene, LeavingWithoutChangingTheMusicLeavesItAlone)
{
    ASSERT_NE(Options(), nullptr);
    // Leaving without an edit reports no switch but still writes the file.
    Press(0, 2);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    EXPECT_TRUE(switches.empty());
    EXPECT_TRUE(fs::exists(game.Path() / "user_data/Option.dat"));
}

TEST_F(OptionScene, AFailedWriteIsHeardAndShown)
{
    // A plain file where the save folder should be makes the write fail. The scene still reaches
    // the title, and one error box names Option.dat.
    fs::remove_all(game.Path() / "user_data");
    test::WriteText(game.Path() / "user_data", "not a folder");
    ASSERT_NE(Options(), nullptr);
    Press(0, 2);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Option.dat"), std::string::npos);
}

TEST_F(OptionScene, TheRankingNameIsEnteredInTheGame)
{
    OptionData().strRankName = "aaa";
    ASSERT_NE(Options(), nullptr);
    // Uses OPT_RANK_NAME as the row count, so the rank name row sits at that index.
    for (int i = 0; i < OPT_RANK_NAME; ++i) Press(kDirDown, 0);
    Press(0, 1);
    ASSERT_NE(Options()->NameEntry(), nullptr);
    Press(kDirDown, 0);  // a -> b
    // Each confirm moves to the next letter. The second confirm leaves the middle "a" unchanged,
    // and the final confirm closes the entry.
    Press(0, 1);
    Press(0, 1);
    Press(kDirUp, 0);  // a -> Z... the letter before a
    Press(0, 1);
    EXPECT_EQ(Options()->NameEntry(), nullptr);
    EXPECT_EQ(OptionData().strRankName, "baZ");
}

TEST(OptionData, ValuesOutsideTheirRangesArePulledInWhenRead)
{
    test::FileBytes f;
    // Raw record bytes holding out-of-range values. Reading clamps each one into its range and
    // cuts the name to three characters.
    f.I32(840).I32(4).I32(40).I32(7).I32(-3).I32(9).I32(1).Str("abcdef");
    cOptionData o;
    ASSERT_TRUE(ReadRecordBytes(o, f.b));
    EXPECT_EQ(o.nColorSet, 22);
    EXPECT_EQ(o.bMusic, 1);
    EXPECT_EQ(o.nSoundVolume, 0);
    EXPECT_EQ(o.nNameMode, 3);
    EXPECT_EQ(o.strRankName, "abc");
}

}  // namespace
}  // namespace ulv
