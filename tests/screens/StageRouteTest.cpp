// Where a cleared stage leads and what it changes in the play record,
// played through the real play scene: game mode x next stage x the
// world's ending action x test play.
#include "modes/SceneFixture.h"

#include "data/Ranking.h"
#include "screens/ModeRecords.h"
#include "screens/ResultScreen.h"
#include "modes/FreePlay.h"
#include "modes/ModeFlow.h"

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Each test gets stage "a" and "next.stg4_840" under the game path, three challenge stages, and a
// 20 by 20 world map whose start cell is (2,3). The second-round case expects the map position to
// be reset to that start cell.
struct StageRoute : test::SceneFixture {
    void SetUp() override
    {
        SceneFixture::SetUp();
        WriteStage("a");
        test::WriteBytes(game.Path() / "next.stg4_840", WriteRecordBytes(test::MinimalStage()));
        SystemData().nChallengeStages = 3;
        WorldMap().nWidth = WorldMap().nHeight = 20;
        WorldMap().nShift = 5;
        WorldMap().vCell.assign(20 * 32, 0);
        WorldMap().nStartX = 2;
        WorldMap().nStartY = 3;
    }
    // The stage played until its end, with the next stage the clear names
    // ("" none); then the result screen is confirmed and the scene left.
    void PlayToTheEnd(const std::string& next)
    {
        // The play scene may take up to 40 frames to reach PS_PLAY. Only then is the stage end
        // requested, with exit 0 and the next stage named by the caller.
        mgr.nScene = SCENE_PLAY;
        for (int i = 0; i < 40; ++i) {
            Frame();
            if (ActivePlayScene() && ActivePlayScene()->nState == PS_PLAY) break;
        }
        cPlayScene* play = ActivePlayScene();
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(play->nState, PS_PLAY);
        play->RequestStageEnd(0, next);
        // One frame turns the request into PS_CLEAR. The next frame shows the result screen, and
        // Frame(0, 1) confirms it.
        Frame();
        ASSERT_EQ(play->nState, PS_CLEAR);
        Frame();
        Frame(0, 1);
        // The run goes on for up to 30 frames, until the manager leaves the play scene or the
        // scene falls back to PS_NOT_STARTED. The second condition covers replaying a stage inside
        // the same scene.
        for (int i = 0; i < 30; ++i) {
            Frame();
            if (mgr.nScene != SCENE_PLAY || play->nState == PS_NOT_STARTED) break;
        }
    }
};

TEST_F(StageRoute, AFinishedStageLeadsWhereItsModeGoesAndChangesTheRecord)
{
    // The expected columns are the scene reached, vStageCleared[5], the playthrough count,
    // vPair[1].nCleared, and a piece of the current stage path that must appear afterwards.
    struct Case {
        const char* name;
        int mode, kind;
        const char* next;
        int worldEnd;
        bool testPlay;
        int scene;
        int32_t stageFlag, playthrough, pairCleared;
        const char* stageAfter;  // a part of the current stage's path afterwards
    } cases[] = {
        {"story, the world goes on", MODE_NEW_STORY, PLAY_STORY, "", WORLD_END_NONE, false, SCENE_WORLDMAP, 1, 0, 0, "a."},
        {"story, second round", MODE_CONTINUE, PLAY_STORY, "", WORLD_END_SECOND_ROUND, false, SCENE_WORLDMAP, 0, 1, 0,
         "a."},
        {"story, back to the title", MODE_NEW_STORY, PLAY_STORY, "", WORLD_END_TITLE, false, SCENE_TITLE, 1, 0, 0,
         "a."},
        {"story, a next stage", MODE_NEW_STORY, PLAY_STORY, "next", WORLD_END_TITLE, false, SCENE_PLAY, 0, 0, 0,
         "next"},
        {"story, a next stage that is missing", MODE_NEW_STORY, PLAY_STORY, "gone", WORLD_END_NONE, false,
         SCENE_TITLE, 0, 0, 0, "a."},
        {"challenge, the chain's end", MODE_CHALLENGE, PLAY_CHALLENGE, "", WORLD_END_NONE, false, SCENE_CHALLENGE, 0,
         0, 1, "a."},
        {"challenge, a next stage", MODE_CHALLENGE, PLAY_CHALLENGE, "next", WORLD_END_NONE, false, SCENE_PLAY, 0, 0,
         0, "next"},
        {"free, the same stage again", MODE_FREE, PLAY_FREE, "", WORLD_END_NONE, false, SCENE_PLAY, 0, 0, 0, "a."},
        {"free, a next stage", MODE_FREE, PLAY_FREE, "next", WORLD_END_NONE, false, SCENE_PLAY, 0, 0, 0, "next"},
        {"test play, never a next stage", MODE_FREE, PLAY_FREE, "next", WORLD_END_NONE, true, SCENE_PLAY, 0, 0, 0,
         "a."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a fresh challenge folder, a freshly loaded stage a and an
        // empty record, so no case sees what an earlier one saved.
        fs::create_directories(game.Path() / "user_data" / "challenge");
        Process().bTestPlay = c.testPlay;
        ASSERT_TRUE(LoadModeStage("data\\stg4\\a.stg4_840"));
        cPlayRecord& rec = PlayRecord();
        rec = cPlayRecord{};
        // Slot 0 is cleared in advance, and the map stage number is 5 for story and 2 otherwise.
        // The checks on slot 5, the playthrough and pair 1 then show which part of the record the
        // clear changed.
        rec.vStageCleared.assign(1000, 0);
        rec.vStageCleared[0] = 1;
        rec.vPair.resize(3);
        rec.nMapStageNo = c.kind == PLAY_STORY ? 5 : 2;
        rec.nMapX = 9;
        rec.nLives = 3;
        ModeState() = cModeState{};
        ModeState().bMapEntry = c.kind == PLAY_STORY;
        ModeState().mapEntry.nMapStageNo = 5;
        ModeState().mapEntry.nEntryOpt6 = c.worldEnd;
        mgr.nGameMode = c.mode;
        mgr.nPlayKind = c.kind;
        mgr.nPrevScene = SCENE_TITLE;

        PlayToTheEnd(c.next);
        EXPECT_EQ(mgr.nScene, c.scene);
        EXPECT_EQ(PlayRecord().vStageCleared[5], c.stageFlag);
        EXPECT_EQ(Playthrough(PlayRecord()), c.playthrough);
        EXPECT_EQ(PlayRecord().vPair[1].nCleared, c.pairCleared);
        if (c.worldEnd == WORLD_END_SECOND_ROUND) {
            EXPECT_EQ(PlayRecord().nMapX, 2);
            EXPECT_EQ(PlayRecord().nMapY, 3);
        }
        // The challenge save file exists only in the case where pair 1 ends up cleared, that is,
        // at the chain's end.
        EXPECT_EQ(fs::exists(game.Path() / "user_data/challenge/Challenge.dat"), c.pairCleared == 1);
        EXPECT_NE(CurrentStage().strPath.find(c.stageAfter), std::string::npos) << CurrentStage().strPath;
        // Scenes are destroyed and user_data is removed, so a save written by one case cannot leak
        // into the next.
        mgr.DestroyAllScenes();
        fs::remove_all(game.Path() / "user_data");
    }
    // No case may raise a message box.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(StageRoute, AChallengeSaveThatFailsIsHeardAndShownAndTheOldSaveStays)
{
    // The challenge folder is a file: the save cannot be written.
    test::WriteText(game.Path() / "user_data" / "challenge", "not a folder");
    // The folder name is taken by a file, so the save fails. The scene still moves to
    // SCENE_CHALLENGE, exactly one box names Challenge.dat, and the file keeps its text.
    ASSERT_TRUE(LoadModeStage("data\\stg4\\a.stg4_840"));
    PlayRecord().vPair.resize(3);
    PlayRecord().nMapStageNo = 1;
    mgr.nGameMode = MODE_CHALLENGE;
    mgr.nPlayKind = PLAY_CHALLENGE;
    PlayToTheEnd("");
    EXPECT_EQ(mgr.nScene, SCENE_CHALLENGE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Challenge.dat"), std::string::npos) << boxes[0];
    EXPECT_EQ(test::ReadText(game.Path() / "user_data" / "challenge"), "not a folder");
}

TEST_F(StageRoute, TheBestScoreOfAStoryStageIsKeptUnderItsMapEntry)
{
    ASSERT_TRUE(LoadModeStage("data\\stg4\\a.stg4_840"));
    PlayRecord().vStageCleared.assign(1000, 0);
    ModeState().bMapEntry = true;
    // The best score is stored under a key built from the map entry: stage 4 with file "a.stg4"
    // gives "004_a", the number padded to three digits and then the file's stem.
    ModeState().mapEntry.nMapStageNo = 4;
    ModeState().mapEntry.strStageFile = "a.stg4";
    PlayRecord().nMapStageNo = 4;
    mgr.nGameMode = MODE_NEW_STORY;
    mgr.nPlayKind = PLAY_STORY;
    mgr.nScene = SCENE_PLAY;
    // The scene must already be running before the score is set on it. PlayToTheEnd's own wait
    // then stops at once.
    for (int i = 0; i < 40 && !(ActivePlayScene() && ActivePlayScene()->nState == PS_PLAY); ++i) Frame();
    ASSERT_NE(ActivePlayScene(), nullptr);
    ActivePlayScene()->nStageScore = 250;
    PlayToTheEnd("");
    EXPECT_EQ(StoryBestScore(PlayRecord(), "004_a"), 250);
    EXPECT_EQ(PlayRecord().nBestSum, 250);
}

// F3 on the result screen of a free play: the name entry over the stage,
// the registration into the stage's ranking file, the ranking display; a
// second F3 registers nothing more.
TEST_F(StageRoute, F3RegistersTheResultOnceUnderTheNameEntered)
{
    // The fake backend reports key 0x72, the F3 key code, as down only while `down` is set, and it
    // reports no joystick.
    struct F3Key : InputBackend {
        bool down = false;
        bool KeyDown(int vk) const override { return down && vk == 0x72; }
        bool ReadJoystick(int, bool, JoyState&) override { return false; }
    };
    auto keys = std::make_unique<F3Key>();
    F3Key* f3 = keys.get();
    // The backend is handed over, so f3 is the only handle left for pressing the key.
    Input().SetBackend(std::move(keys));
    fs::create_directories(game.Path() / "user_data" / "free");
    cEdStage keeps = test::MinimalStage();
    keeps.vRankKeep.assign(5, 1);
    WriteStage("r", keeps);
    ASSERT_TRUE(LoadModeStage("data\\stg4\\r.stg4_840"));
    mgr.nGameMode = MODE_FREE;
    mgr.nPlayKind = PLAY_FREE;
    mgr.nScene = SCENE_PLAY;
    PlayRecord().strRankName = "aaa";
    for (int i = 0; i < 40 && !(ActivePlayScene() && ActivePlayScene()->nState == PS_PLAY); ++i) Frame();
    cPlayScene* play = ActivePlayScene();
    ASSERT_NE(play, nullptr);
    play->nStageScore = 40;
    play->RequestStageEnd(0, "");
    Frame();
    ASSERT_EQ(play->nState, PS_CLEAR);
    // Score 40 is a new ranking at place 0.
    EXPECT_TRUE(play->bNewRanking);
    EXPECT_EQ(play->vRankPlace[0], 0);
    // F3 is held for a single frame, which opens the name entry over the result.
    f3->down = true;
    Frame();
    f3->down = false;
    ASSERT_NE(play->Result().NameEntry(), nullptr);
    // Down turns the first letter of the proposed "aaa" into b, and three confirms finish the
    // entry and register it. The entered name becomes the next proposal.
    Press(kDirDown, 0);  // a -> b
    for (int i = 0; i < 3; ++i) Press(0, 1);
    EXPECT_EQ(play->Result().Registration().Current(), cRankRegistration::Phase::Showing);
    EXPECT_EQ(PlayRecord().strRankName, "baa") << "the name entered is proposed next time";
    Press(0, 1);  // the ranking display closes
    EXPECT_EQ(play->nState, PS_CLEAR);
    // A second F3 opens no name entry, because the result is already registered.
    f3->down = true;
    Frame();
    f3->down = false;
    EXPECT_EQ(play->Result().NameEntry(), nullptr) << "registered once";

    // The ranking file for stage r holds "baa" with 40 at the top and an unused second entry,
    // which proves only one registration was made.
    const cRanking r = LoadRanking(PLAYKIND_FREE, "r");
    EXPECT_EQ(r.vTable[RANK_SCORE].vEntry[0].strName, "baa");
    EXPECT_EQ(r.vTable[RANK_SCORE].vEntry[0].nValue, 40);
    EXPECT_EQ(r.vTable[RANK_SCORE].vEntry[1].bUsed, 0);
    // The null input is restored so that later tests do not read the fake F3 backend.
    Input().SetBackend(CreateNullInput());
}

}  // namespace
}  // namespace ulv
