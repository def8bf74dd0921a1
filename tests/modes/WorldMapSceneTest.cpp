// The world map scene driven through the scene manager: walking, the stage
// sub-menu, stages that start by themselves, the auto-save on the return
// from a stage and the way back after a stage was given up.
#include "SceneFixture.h"

#include "modes/ModeFlow.h"
#include "modes/WorldMapScene.h"

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Builds a kind-0 entry with the given number, file, confirm flag and required stage, and a fixed
// name.
cMapEntry Stage(int no, const char* file, int confirm, int needStage = 0)
{
    cMapEntry e;
    e.nKind = 0;
    e.nMapStageNo = no;
    e.bNeedConfirm = confirm;
    e.nNeedStage = needStage;
    e.strStageFile = file;
    e.strName = "st";
    return e;
}

// A road of 8 cells on row 1 between water: the icon starts at (0, 1);
// stage 1 at (2, 1) needs a confirm, stage 2 at (4, 1) starts by itself,
// stage 3 at (6, 1) names a file that is not there.
struct WorldMapScene : test::SceneFixture {
    void SetUp() override
    {
        SceneFixture::SetUp();
        cWorldMap& map = WorldMap();
        map.nWidth = 8;
        map.nHeight = 3;
        map.nShift = 3;
        map.nStride = 8;
        map.vChip.resize(2);
        map.vChip[1].bBlocked = 1;
        // All 24 cells start as the blocked chip 1; row 1, cells 8 to 15, is then made walkable,
        // so cell (x, 1) is index 8 + x.
        map.vCell.assign(24, 1);
        for (int x = 0; x < 8; ++x) map.vCell[static_cast<size_t>(8 + x)] = 0;
        map.nStartX = 0;
        map.nStartY = 1;
        auto spot = [&](int x, cMapEntry e) {
            map.vSpot.emplace_back();
            map.vSpot.back().nX = x;
            map.vSpot.back().nY = 1;
            map.vSpot.back().vEntry.push_back(e);
        };
        spot(2, Stage(1, "one.stg4", 1));
        spot(4, Stage(2, "two.stg4", 0));
        spot(6, Stage(3, "three.stg4", 1));
        // Only one and two get stage files, which leaves stage 3's file missing.
        WriteStage("one");
        WriteStage("two");
        PlayRecord().ResetForNewGame(PLAYKIND_STORY);
        mgr.nScene = SCENE_WORLDMAP;
        mgr.nGameMode = MODE_NEW_STORY;
        mgr.nPlayKind = PLAY_STORY;
    }
    cWorldMapScene* Map() { return dynamic_cast<cWorldMapScene*>(mgr.SceneObject(SCENE_WORLDMAP)); }
    cWorldMapScene* OpenMap() { return Open<cWorldMapScene>(WM_MAP); }
};

TEST_F(WorldMapScene, ConfirmOnAStageOpensItsMenuAndTheFirstItemStartsIt)
{
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_EQ(Map()->IconX(), 0);
    // In these tests Press takes the held directions and a button, where 1 confirms and 2 cancels;
    // two steps right take the icon from 0 to stage 1 at x 2.
    Press(kDirRight, 0);
    Press(kDirRight, 0);
    ASSERT_EQ(Map()->IconX(), 2);
    ASSERT_NE(Map()->Entry(), nullptr);
    EXPECT_EQ(Map()->Step(), WM_MAP) << "this stage waits for the confirm button";
    Press(0, 1);
    EXPECT_EQ(Map()->Step(), WM_SUBMENU);
    Press(0, 1);
    // The first menu item starts the stage: the record takes map stage 1, play stage 1 and the
    // icon's cell, and the stage path is built from the entry's file.
    ASSERT_TRUE(RunUntilScene(SCENE_PLAY));
    EXPECT_EQ(PlayRecord().nMapStageNo, 1);
    EXPECT_EQ(PlayRecord().nStageNo, 1);
    EXPECT_EQ(PlayRecord().nMapX, 2);
    EXPECT_TRUE(ModeState().bMapEntry);
    EXPECT_NE(CurrentStage().strPath.find("one.stg4_840"), std::string::npos);
}

TEST_F(WorldMapScene, WaterStopsTheIconAndCancelOpensTheStoryMenu)
{
    ASSERT_NE(OpenMap(), nullptr);
    // Up from row 1 is water and left from x 0 is the edge: neither moves, but left still turns
    // the facing to 0.
    Press(kDirUp, 0);
    Press(kDirLeft, 0);
    EXPECT_EQ(Map()->IconX(), 0);
    EXPECT_EQ(Map()->IconY(), 1);
    EXPECT_EQ(Map()->Facing(), 0);
    Press(0, 2);
    EXPECT_TRUE(RunUntilScene(SCENE_STORYMENU));
}

TEST_F(WorldMapScene, CancellingTheMenuOfASelfStartingStagePutsTheIconBack)
{
    PlayRecord().nMapX = 3;
    ASSERT_NE(OpenMap(), nullptr);
    Press(kDirRight, 0);  // onto stage 2, which starts by itself
    EXPECT_EQ(Map()->IconX(), 4);
    EXPECT_EQ(Map()->Step(), WM_SUBMENU) << "the menu opens at once";
    // Cancelling puts the icon back on the cell it came from, x 3, both in the scene and in the
    // record.
    Press(0, 2);
    EXPECT_EQ(Map()->Step(), WM_MAP);
    EXPECT_EQ(Map()->IconX(), 3);
    EXPECT_EQ(PlayRecord().nMapX, 3);
    // The second item closes it the same way.
    Press(kDirRight, 0);
    Press(kDirDown, 0);
    // Down then confirm chooses the second item.
    Press(0, 1);
    EXPECT_EQ(Map()->IconX(), 3);
}

TEST_F(WorldMapScene, ASelfStartingStageStartsOnArrivalExceptBackFromTheStoryMenu)
{
    PlayRecord().nMapX = 4;
    mgr.nPrevScene = SCENE_TITLE;
    ASSERT_TRUE(RunUntilScene(SCENE_PLAY, 20)) << "a saved story continued on it starts it";
    EXPECT_EQ(PlayRecord().nMapStageNo, 2);

    mgr.DestroyAllScenes();
    mgr.nScene = SCENE_WORLDMAP;
    mgr.nPrevScene = SCENE_STORYMENU;
    PlayRecord().nMapX = 4;
    ASSERT_NE(Open<cWorldMapScene>(WM_SUBMENU), nullptr);
    EXPECT_EQ(Map()->Step(), WM_SUBMENU) << "back from the story menu it asks first";
    EXPECT_EQ(mgr.nScene, SCENE_WORLDMAP);
}

TEST_F(WorldMapScene, AStageFileThatIsMissingIsShownAndThePlayerStaysOnTheMap)
{
    PlayRecord().nMapX = 6;
    ASSERT_NE(OpenMap(), nullptr);
    // Confirm on stage 3 opens its menu and shows one box naming the file that could not be read;
    // the first item is then refused, and cancel returns to the map.
    Press(0, 1);
    EXPECT_EQ(Map()->Step(), WM_SUBMENU);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("three.stg4 が読み込めません！"), std::string::npos) << boxes[0];
    Press(0, 1);  // "ステージに挑む" with nothing loaded: refused
    EXPECT_EQ(Map()->Step(), WM_SUBMENU);
    Press(0, 2);
    EXPECT_EQ(Map()->Step(), WM_MAP);
    EXPECT_EQ(mgr.nScene, SCENE_WORLDMAP);
}

TEST_F(WorldMapScene, ReturningFromAStageWithAutoSaveWritesTheSlot)
{
    // Slot 4 is written as Story05.dat; the save happens while the map opens, and only when the
    // previous scene was play and auto-save is on.
    fs::create_directories(game.Path() / "user_data" / "story");
    PlayRecord().nSaveSlot = 4;
    PlayRecord().bAutoSave = 1;
    PlayRecord().nMapX = 2;
    PlayRecord().vStageCleared[1] = 1;
    mgr.nPrevScene = SCENE_PLAY;
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_TRUE(fs::exists(game.Path() / "user_data/story/Story05.dat"));
    EXPECT_FALSE(Map()->SaveFailed());

    // Not from a stage, or with auto-save off, nothing is written.
    fs::remove(game.Path() / "user_data/story/Story05.dat");
    mgr.DestroyAllScenes();
    mgr.nPrevScene = SCENE_STORYMENU;
    ASSERT_NE(OpenMap(), nullptr);
    mgr.DestroyAllScenes();
    PlayRecord().bAutoSave = 0;
    mgr.nPrevScene = SCENE_PLAY;
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_FALSE(fs::exists(game.Path() / "user_data/story/Story05.dat"));
}

TEST_F(WorldMapScene, AnAutoSaveThatFailsIsHeardAndShown)
{
    // A plain file where the story folder should be makes the auto-save fail.
    test::WriteText(game.Path() / "user_data" / "story", "not a folder");
    PlayRecord().nSaveSlot = 0;
    PlayRecord().bAutoSave = 1;
    mgr.nPrevScene = SCENE_PLAY;
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_TRUE(Map()->SaveFailed());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(WorldMapScene, AStageGivenUpSendsTheIconBackWhereItCameFrom)
{
    // After giving up, the icon goes back to the previous cell (1, 1), the record follows, and the
    // flag is cleared so it acts only once.
    PlayRecord().nMapX = 2;
    ModeState().nPrevMapX = 1;
    ModeState().nPrevMapY = 1;
    ModeState().bGaveUp = true;
    mgr.nPrevScene = SCENE_PLAY;
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_EQ(Map()->IconX(), 1);
    EXPECT_EQ(PlayRecord().nMapX, 1);
    EXPECT_FALSE(ModeState().bGaveUp);

    // A cleared stage keeps the icon on it.
    mgr.DestroyAllScenes();
    PlayRecord().nMapX = 2;
    // Stage 1 at x 2 is now cleared, so the same flag leaves the icon where it is.
    PlayRecord().vStageCleared[1] = 1;
    ModeState().nPrevMapX = 1;
    ModeState().bGaveUp = true;
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_EQ(Map()->IconX(), 2);
}

TEST_F(WorldMapScene, AnIconSavedWhereItCannotStandStartsAgainFromTheStartCell)
{
    PlayRecord().nMapX = 5;
    PlayRecord().nMapY = 0;  // water all around
    // Row 0 is water, so the scene falls back to the start cell (0, 1) and says so in the report.
    ASSERT_NE(OpenMap(), nullptr);
    EXPECT_EQ(Map()->IconX(), 0);
    EXPECT_EQ(Map()->IconY(), 1);
    EXPECT_NE(ReportText().find("cannot stand on cell (5, 0)"), std::string::npos);
}

TEST_F(WorldMapScene, AStageThatNeedsAnotherOpensOnceThatOneIsCleared)
{
    // Spot 1 is stage 2 at x 4. It now needs stage 1, and a wall of kind 2 follows it in the list,
    // so the wall is offered while stage 2 cannot be.
    WorldMap().vSpot[1].vEntry[0].nNeedStage = 1;
    cMapEntry wall;
    wall.nKind = 2;
    WorldMap().vSpot[1].vEntry.push_back(wall);
    PlayRecord().nMapX = 3;
    ASSERT_NE(OpenMap(), nullptr);
    Press(kDirRight, 0);
    EXPECT_EQ(Map()->IconX(), 3) << "a wall until stage 1 is cleared";
    PlayRecord().vStageCleared[1] = 1;
    Press(kDirRight, 0);
    EXPECT_EQ(Map()->IconX(), 4);
    EXPECT_EQ(Map()->Step(), WM_SUBMENU);
}

}  // namespace
}  // namespace ulv
