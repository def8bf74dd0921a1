// The story menu: saving into a slot after the question, the auto-save
// switch (and its message without a slot), back to the map and the return
// to the title.
#include "SceneFixture.h"

#include "modes/StoryMenuScene.h"
#include "modes/TitleSlots.h"

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Starts a fresh story record and opens the story menu scene, with the story save folder already
// made.
struct StoryMenu : test::SceneFixture {
    void SetUp() override
    {
        SceneFixture::SetUp();
        fs::create_directories(game.Path() / "user_data" / "story");
        PlayRecord().ResetForNewGame(PLAYKIND_STORY);
        mgr.nScene = SCENE_STORYMENU;
    }
    // Waits until the menu reaches the given step, the main menu by default.
    cStoryMenuScene* Menu(int step = SM_MENU) { return Open<cStoryMenuScene>(step); }
};

TEST_F(StoryMenu, SaveAsksFirstThenWritesTheChosenSlot)
{
    ASSERT_NE(Menu(), nullptr);
    Press(0, 1);  // "セーブ"
    ASSERT_EQ(Menu(SM_SAVE)->Step(), SM_SAVE);
    // Two rows down picks the third slot. It is written as Story03.dat and recorded as slot index
    // 2.
    Press(kDirDown, 0);
    Press(kDirDown, 0);
    Press(0, 1);
    EXPECT_TRUE(Menu(SM_SAVE)->Asking());
    Press(kDirDown, 0);  // "やっぱりやめる"
    Press(0, 1);
    // Declining the question returns to the slot list and writes nothing.
    EXPECT_FALSE(Menu(SM_SAVE)->Asking());
    EXPECT_FALSE(fs::exists(game.Path() / "user_data/story/Story03.dat"));
    // Confirming the same slot asks again, and the question's first row saves.
    Press(0, 1);
    Press(0, 1);  // "セーブする"
    EXPECT_TRUE(fs::exists(game.Path() / "user_data/story/Story03.dat"));
    EXPECT_EQ(PlayRecord().nSaveSlot, 2);
    EXPECT_EQ(Menu()->Step(), SM_MENU);
    EXPECT_TRUE(TitleSlots().Used(2));
}

TEST_F(StoryMenu, AutoSaveWithoutASlotShowsWhyAndChangesNothing)
{
    // A fresh record has no save slot, so choosing auto-save only shows the message and leaves
    // bAutoSave at 0.
    ASSERT_NE(Menu(), nullptr);
    Press(kDirDown, 0);
    Press(0, 1);  // "オートセーブ"
    EXPECT_EQ(Menu(SM_AUTOSAVE)->Step(), SM_AUTOSAVE);
    Press(0, 1);
    EXPECT_EQ(Menu()->Step(), SM_MENU);
    EXPECT_EQ(PlayRecord().bAutoSave, 0);
}

TEST_F(StoryMenu, AutoSaveOnSavesAtOnceAndOffOnlySwitches)
{
    PlayRecord().nSaveSlot = 0;
    PlayRecord().bAutoSave = 0;
    ASSERT_NE(Menu(), nullptr);
    Press(kDirDown, 0);
    Press(0, 1);
    EXPECT_EQ(Menu(SM_AUTOSAVE)->QuestionCursor(), 1) << "the cursor on the current state";
    Press(kDirUp, 0);
    Press(0, 1);
    EXPECT_EQ(PlayRecord().bAutoSave, 1);
    EXPECT_TRUE(fs::exists(game.Path() / "user_data/story/Story01.dat"));
    // Cleared in memory so the load can show the saved value came from Story01.dat.
    PlayRecord().bAutoSave = 0;
    ASSERT_TRUE(LoadStory(0));
    EXPECT_EQ(PlayRecord().bAutoSave, 1) << "the saved slot keeps the choice";
    // Removing the file shows that turning auto-save off writes nothing.
    fs::remove(game.Path() / "user_data/story/Story01.dat");
    // The cursor is still on the auto-save row, so confirm reopens the question, and down picks
    // off.
    Press(0, 1);
    Press(kDirDown, 0);
    Press(0, 1);
    EXPECT_EQ(PlayRecord().bAutoSave, 0);
    EXPECT_FALSE(fs::exists(game.Path() / "user_data/story/Story01.dat"));
}

TEST_F(StoryMenu, CancelGoesBackToTheMapAndTheTitleNeedsAYes)
{
    ASSERT_NE(Menu(), nullptr);
    Press(0, 2);
    ASSERT_TRUE(RunUntilScene(SCENE_WORLDMAP));
    mgr.DestroyAllScenes();
    mgr.nScene = SCENE_STORYMENU;
    ASSERT_NE(Menu(), nullptr);
    for (int i = 0; i < 3; ++i) Press(kDirDown, 0);
    Press(0, 1);  // "タイトルへ": the cursor starts on "やっぱりやめる"
    EXPECT_EQ(Menu(SM_TITLE)->QuestionCursor(), 1);
    // Confirming the default answer goes back to the menu without leaving.
    Press(0, 1);
    EXPECT_EQ(Menu()->Step(), SM_MENU);
    Press(0, 1);
    // Up picks the other answer, which leaves for the title.
    Press(kDirUp, 0);
    Press(0, 1);
    ASSERT_TRUE(RunUntilScene(SCENE_TITLE));
    EXPECT_EQ(mgr.nPrevScene, SCENE_STORYMENU);
}

}  // namespace
}  // namespace ulv
