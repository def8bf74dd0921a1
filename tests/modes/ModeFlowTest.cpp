/*
 * Checks the mode flow's routing tables directly, without running any scene: which play kind,
 * scene and title step each title item picks, where a finished stage goes in every mode, when the
 * hero's carried state is stored, how next-stage names are built, and which file a built name
 * resolves to. Only the last test touches the disk. It writes stage files into a scratch folder
 * that is made the working directory.
 */
#include "core/Scene.h"
#include "TestUtil.h"
#include "modes/ModeFlow.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

TEST(TitleItems, EachItemSetsItsPlayKindSceneAndStep)
{
    // One row per title item. A playKind or nextScene of -1 is what the choice reports when it
    // names no play kind or no next scene.
    struct Case {
        int item, playKind, nextScene, step;
        bool openStage, openReplay, quit;
    };
    const Case cases[] = {
        {MODE_NEW_STORY, PLAY_STORY, -1, TITLE_NEW_SLOT, false, false, false},
        {MODE_CONTINUE, PLAY_STORY, -1, TITLE_LOAD_SLOT, false, false, false},
        {MODE_CHALLENGE, PLAY_CHALLENGE, SCENE_CHALLENGE, TITLE_LEAVE, false, false, false},
        {MODE_FREE, PLAY_FREE, SCENE_PLAY, TITLE_LEAVE, true, false, false},
        {MODE_REPLAY, PLAY_REPLAY, SCENE_PLAY, TITLE_LEAVE, false, true, false},
        {MODE_OPTION, -1, SCENE_OPTION, TITLE_LEAVE, false, false, false},
        {MODE_QUIT, -1, -1, TITLE_MENU, false, false, true},
    };
    for (const Case& c : cases) {
        TitleChoice t = ChooseTitleItem(c.item);
        // Tags each failure with the item number, because one loop checks every row.
        SCOPED_TRACE(c.item);
        EXPECT_EQ(t.playKind, c.playKind);
        EXPECT_EQ(t.nextScene, c.nextScene);
        EXPECT_EQ(t.step, c.step);
        EXPECT_EQ(t.openStage, c.openStage);
        EXPECT_EQ(t.openReplay, c.openReplay);
        EXPECT_EQ(t.quit, c.quit);
    }
    // These two flags are checked only for the item that sets them, since the table does not cover
    // them.
    EXPECT_TRUE(ChooseTitleItem(MODE_NEW_STORY).takePlayKind);
    EXPECT_TRUE(ChooseTitleItem(MODE_CHALLENGE).startChallenge);
}

// Game mode x next stage x world end x test play -> scene and record changes.
TEST(ModeRouting, AFinishedStageLeadsWhereItsModeGoes)
{
    // The StageOutcome fields are, in order: game mode, whether a next stage exists, world-end
    // kind, test play, and whether the stage keeps the hero's state. The last is false in every
    // row here and is tested on its own below.
    struct Case {
        const char* name;
        StageOutcome in;
        int scene;
        bool load, cleared, mapState, secondRound, titleCursor, challengeCleared, drop, closeReplay;
    };
    // A next stage wins over the world end. The first story row loads its next stage and stays in
    // play even though its world end is WORLD_END_TITLE. Free play with no next stage, and free
    // test play with one, stay in SCENE_PLAY but drop the carried state.
    const Case cases[] = {
        {"story, next stage", {MODE_NEW_STORY, true, WORLD_END_TITLE, false, false}, SCENE_PLAY, true, false, false,
         false, false, false, false, false},
        {"story, world goes on", {MODE_CONTINUE, false, WORLD_END_NONE, false, false}, SCENE_WORLDMAP, false, true,
         true, false, false, false, false, false},
        {"story, second round", {MODE_NEW_STORY, false, WORLD_END_SECOND_ROUND, false, false}, SCENE_WORLDMAP,
         false, true, true, true, false, false, false, false},
        {"story, back to title", {MODE_CONTINUE, false, WORLD_END_TITLE, false, false}, SCENE_TITLE, false, true,
         true, false, true, false, false, false},
        {"challenge, next stage", {MODE_CHALLENGE, true, WORLD_END_NONE, false, false}, SCENE_PLAY, true, false,
         false, false, false, false, false, false},
        {"challenge, stage done", {MODE_CHALLENGE, false, WORLD_END_TITLE, false, false}, SCENE_CHALLENGE, false,
         false, false, false, false, true, false, false},
        {"free, no next stage", {MODE_FREE, false, WORLD_END_NONE, false, false}, SCENE_PLAY, false, false, false,
         false, false, false, true, false},
        {"free, next stage", {MODE_FREE, true, WORLD_END_NONE, false, false}, SCENE_PLAY, true, false, false, false,
         false, false, false, false},
        {"free, next stage in test play", {MODE_FREE, true, WORLD_END_NONE, true, false}, SCENE_PLAY, false, false,
         false, false, false, false, true, false},
        {"replay", {MODE_REPLAY, true, WORLD_END_NONE, false, false}, SCENE_PLAY, false, false, false, false, false,
         false, false, true},
        {"options never play", {MODE_OPTION, false, WORLD_END_NONE, false, false}, SCENE_TITLE, false, false, false,
         false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeRoute r = RouteAfterStage(c.in);
        EXPECT_EQ(r.nextScene, c.scene);
        EXPECT_EQ(r.loadNextStage, c.load);
        EXPECT_EQ(r.markStageCleared, c.cleared);
        EXPECT_EQ(r.storeWorldMapState, c.mapState);
        EXPECT_EQ(r.secondRound, c.secondRound);
        EXPECT_EQ(r.titleCursorOnMode, c.titleCursor);
        EXPECT_EQ(r.markChallengeCleared, c.challengeCleared);
        EXPECT_EQ(r.dropCarriedState, c.drop);
        EXPECT_EQ(r.closeReplay, c.closeReplay);
        // Any route that loads a next stage must fall back to the title when that load fails.
        if (r.loadNextStage) {
            EXPECT_EQ(r.sceneIfLoadFails, SCENE_TITLE);
        }
    }
}

// Carrying needs both a next stage and a stage that keeps the state. Free play without a next
// stage, and story whose stage does not keep it, both report false.
TEST(ModeRouting, TheHeroStateIsCarriedOnlyWhereTheStageKeepsIt)
{
    EXPECT_TRUE(RouteAfterStage({MODE_NEW_STORY, true, 0, false, true}).storeCarriedState);
    EXPECT_TRUE(RouteAfterStage({MODE_CHALLENGE, true, 0, false, true}).storeCarriedState);
    EXPECT_TRUE(RouteAfterStage({MODE_FREE, true, 0, false, true}).storeCarriedState);
    EXPECT_FALSE(RouteAfterStage({MODE_FREE, false, 0, false, true}).storeCarriedState);
    EXPECT_FALSE(RouteAfterStage({MODE_NEW_STORY, true, 0, false, false}).storeCarriedState);
}

// Named stages append the extension to the current base, and numbered ones add "-N". Mode stages
// pad the number to at least two digits and end in "-1", so 7 becomes 07 while 123 stays as
// written.
TEST(ModeRouting, NextStagesAreNamedFromTheCurrentStage)
{
    EXPECT_EQ(NamedNextStage("data\\stg4\\cave", "stg4"), "data\\stg4\\cave.stg4");
    EXPECT_EQ(NumberedNextStage("data\\stg4\\world1", 3, "stg4"), "data\\stg4\\world1-3.stg4");
    EXPECT_EQ(ModeStage("data\\stg4\\challenge", 7, "stg4"), "data\\stg4\\challenge07-1.stg4");
    EXPECT_EQ(ModeStage("data\\stg4\\c", 123, "stg4"), "data\\stg4\\c123-1.stg4");
}

// With _003 and _012 present, _012 is returned. A request ending stg4_835 still finds the _840
// file, so the requested suffix does not limit the match. A missing file, or a name that climbs
// out of the folder with "..", gives nullopt.
TEST(ModeRouting, BuiltNamesLoadTheirNewestVersionAndStayInTheGame)
{
    test::TempDir game;
    test::ScopedCwd cwd(game.Path());
    test::WriteText(game.Path() / "data/stg4/world1-2.stg4_003", "x");
    test::WriteText(game.Path() / "data/stg4/world1-2.stg4_012", "x");
    test::WriteText(game.Path() / "data/stg4/c01-1.stg4_840", "x");
    EXPECT_EQ(ModeStageFile(NumberedNextStage("data\\stg4\\world1", 2, "stg4")), "data\\stg4\\world1-2.stg4_012");
    EXPECT_EQ(ModeStageFile(ModeStage("data\\stg4\\c", 1, "stg4_835")), "data\\stg4\\c01-1.stg4_840");
    EXPECT_EQ(ModeStageFile(ModeStage("data\\stg4\\c", 2, "stg4")), std::nullopt);
    EXPECT_EQ(ModeStageFile(NamedNextStage("..\\..\\world1-2", "stg4")), std::nullopt);
}

}  // namespace
}  // namespace ulv
