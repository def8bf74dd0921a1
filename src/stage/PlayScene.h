// The scene in which a stage is played. It sets the stage up from the
// loaded stage record, runs its states (fade in, start caption, play, pause
// menu, stage result, retry menu, game over, fade out) and, in the play
// state, the play step: one input point, the clocks, N sub-steps with the
// activation pass, the character and hero steps and the hero's death
// checks, and the bookkeeping at the stage's end. It is the stage host the
// flows of its characters run against.
#pragma once

#include "core/Scene.h"
#include "data/CharaEntry.h"
#include "behaviour/Behaviour.h"
#include "stage/world/Combat.h"
#include "stage/world/StageWorld.h"
#include "stage/draw/Presentation.h"
#include "stage/draw/StageDraw.h"
#include "stage/exec/ExecHost.h"
#include "stage/PlayModes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

class cSceneManager;
class cEdStage;
class cInputDevice;
class cReplayChooser;
class cResultScreen;
class cSystemData;

// The play scene's states.
enum PlayState : int32_t {
    PS_NOT_STARTED = -1,
    PS_FADE_IN = 0,
    PS_CAPTION = 1,
    PS_PLAY = 2,
    PS_PAUSE = 3,
    PS_CLEAR = 4,
    PS_RETRY = 5,
    PS_GAME_OVER = 6,
    PS_FADE_OUT = 7,
};

// Rows of the word picture: the captions over a stage, then the digits.
enum WordRow : int {
    WORD_STAGE = 0,
    WORD_READY = 32,
    WORD_CLEAR = 64,
    WORD_GAME_OVER = 96,
    WORD_REPLAY = 128,
    WORD_DIGITS = kWordDigitsY,
};

// Results of the steps that may end the stage.
enum : int { STEP_GO_ON = 0, STEP_STAGE_END = 1, STEP_HERO_DIES = 2, STEP_LEAVE = 3 };

// The sub-steps of a frame that run attack judgement: N entries, all 1 when
// K is 0 or not below N, else the entries floor(i x N / K), and the last one
// when fewer than K were set.
std::vector<int32_t> BuildAttackSteps(int32_t n, int32_t k);

// The judgement settings of a stage: invincibility and attacker-memory
// frames from the stage's knock-back settings (player, computer, player
// memory, computer memory), the on-screen option, and the project's rules.
cJudgeSettings JudgeSettingsFor(const cEdStage& stage, const cSystemData& sys);

struct cPauseEntry {
    std::string strText;
    int32_t bEnabled = 0;
};

class cPlayScene : public cScene, public cStageHost, public cCombatHost, public cExecHost {
public:
    // `modes` answers what the game modes decide around the stage (the
    // scene factory of the modes hands theirs in).
    explicit cPlayScene(cSceneManager& manager, cPlayModes& modes = NoPlayModes());
    ~cPlayScene() override;

    void Frame() override;
    // Loads the scene's pictures and sets the stage up.
    void Init() override;
    void Enter() override;
    void Leave() override;

    // Sets up the current stage. False when the set-up failed (the close
    // was requested; no state runs on the unbuilt stage).
    bool SetStage(bool bLoadStage, bool bRestart);

    // The play step of one frame (state 2).
    void PlayStep();
    // Opens the pause menu over the current state.
    void OpenPause();

    // cStageHost
    cFlowChara* FindChara(int32_t serial) override;
    cFlowChara* Hero() override;
    const cInputDevice& InputDevice(int n) override;
    cRandom& Random() override;
    int SubSteps() const override { return world.phys.N; }
    std::optional<int32_t> SystemValue(int what) const override;
    int32_t AutoScroll(int axis) const override;
    void PlaySound(int sound) override;
    void RequestStageEnd(int32_t nextStage, const std::string& nextStageName) override;
    // The frames an animation's lead-in is reckoned at: each frame time of
    // its frames before the first control frame, six times over.
    int32_t AnimFrames(int anim) const override;

    // cCombatHost
    void FireHit(cCharaBase& c, int trigger, cCharaBase* object, int attackFlowId) override;
    void PlayHitSound(int sound) override { PlaySound(sound); }
    int KillChara(cCharaBase& c) override;
    int GiveItemToHero(int src, int no) override;

    // cExecHost
    cStageWorld& World() override { return world; }
    cStageDraw& Draw() override { return draw; }
    cPresentation& Present() override { return present; }
    bool Quitting() const override { return bQuit != 0; }
    void WaitLoop() override;
    void RequestMusic(int32_t id, bool loop) override;
    void MarkDeathPending() override { bDeathPending = 1; }
    void SetTimeLeft(int32_t value) override { nTimeLeft = value; }
    void SetStageScore(int32_t value) override { nStageScore = value; }

    // The state hash of the game: positions, speeds, HP, the object lists,
    // clocks, variables and the random state.
    uint64_t StateHash() const;
    // The play state as JSON (--state): stage, clocks, score, lives, the
    // hero and every character, the shots and the variables.
    std::string StateJson() const;

    int32_t nState = PS_NOT_STARTED;
    int32_t nSubState = 0;
    int32_t nPauseRetState = 0, nPauseRetSub = 0;
    int32_t nEndRequest = 0;
    int32_t bQuit = 0;
    int32_t nHeroCount = 1;
    int32_t nSubStep = 0;
    int32_t nSubStepCount = 0;
    std::vector<int32_t> vAttackStep;
    int32_t nTimeLeft = 999;
    int32_t bNoTimeLimit = 1;
    int32_t nPlayFrames = 0;
    int32_t nPlayTime = 0;
    int32_t nFrameCt = 0;
    uint32_t dwSeed = 0;
    int32_t bDeathPending = 0;
    std::vector<uint8_t> vStepFlag = std::vector<uint8_t>(kActGroups, 0);
    std::array<int32_t, 3> bRemoveCond{};
    int32_t bNewRanking = 0;
    std::array<int32_t, 5> vRankPlace{-1, -1, -1, -1, -1};
    std::array<int32_t, 5> vRankValue{};
    std::array<cPauseEntry, 4> vPauseEntry;
    int32_t nStageScore = 0;
    int32_t nNextStage = 0;
    std::string strNextStage;
    // The stage was left towards a next stage (the stage-clear command named one).
    int32_t bToNextStage = 0;
    // The hero died in this frame; its death animation is running.
    int32_t bHeroDying = 0;
    int32_t nHeroDeathFrames = 0;

    static constexpr int kActGroups = 60;
    static constexpr int32_t kMaxPlayTime = 599999;

    cStageWorld world;
    cVariables vars;

    cStageDraw draw;
    // Messages, pictures, running effects and the screen effect.
    cPresentation present;
    // A wait ended by the key (the held key is then ignored until released).
    int32_t bKeyClosed = 0;
    // Draws the status window (set by the game modes; none in tests).
    std::function<void(DDSURFACEDATA& back, const cPlayScene& scene)> fnDrawStatus;

    // WaitLoop (cExecHost): the play frame's input stays as it was polled
    // while it runs; the simulation does not move.
    // What the presentation reads from the stage.
    cPresentScene PresentScene() const;
    // What the presentation draws at a place of the composition (DRAW_AT_*).
    void DrawPresentation(DDSURFACEDATA& back, int place) const;

    cBehaviour& Behaviour() { return *m_behaviour; }
    const cEdStage& Stage() const;
    // Frames run in the play state since the scene started (the hash log's
    // frame numbers; pauses and menus do not count).
    int64_t PlayFramesRun() const { return m_playFramesRun; }

    // Called after every frame of the play state (the hash log).
    static std::function<void(const cPlayScene&)>& AfterPlayFrame();

    // The result screen of state 4 with the stage's rankings.
    const cResultScreen& Result() const { return *m_result; }
    // Frames per second of the frame driver, copied in every frame.
    int32_t nShownFps = 0;

private:
    // --- states (PlayScene.cpp, PlayMenus.cpp)
    void Caption();
    void Play();
    void PauseMenu();
    void StageClear();
    void RetryMenu();
    void GameOver();
    void BuildPauseEntries();
    void DrawStage();
    void DrawMenu(const std::vector<std::string>& lines, int cursor);
    // A caption of the word picture (a 32-dot row) at (x, y).
    void DrawWord(int row, int width, int x, int y);

    // --- the play step (PlayStep.cpp)
    void ActivationPass();
    void CountLifeTimes();
    // STEP_GO_ON, STEP_STAGE_END or STEP_HERO_DIES.
    int CharaStep(cChara& c);
    int HeroStep();
    int HeroDeathChecks(cHero& h);
    // Processes characters whose HP went to 0 outside the normal checks.
    int ProcessPendingDeaths();
    // A computer character dies; STEP_GO_ON unless the stage or game ends.
    // A player-operated one gives STEP_HERO_DIES.
    int Kill(cCharaBase& c);
    // A death the play step finds: a computer character cries out (system
    // sound 9) first.
    int KillWithSound(cCharaBase& c);
    // The hero's death flows, score and death animation; true when its
    // death flows cleared the stage instead.
    bool HeroDies();
    bool HeroDeathAnimationDone() const;
    // Once the hero's death animation has finished.
    void AfterHeroDeath();
    void StageEndBookkeeping();
    // An extra life: its mark over the hero while the game stands still for
    // 30 frames. False when the scene was asked to quit meanwhile (the
    // window is asked to close).
    bool ShowExtend();
    void DrawExtendMark(DDSURFACEDATA& back) const;
    void EnterClear();
    void ApplyRemovalRules();
    // Every shot and sword stroke: its own movement, gravity and moves, the
    // removal rule of its side (first sub-step) and the blocks.
    void StepShots(bool firstSubStep);

    // --- replays (PlayReplay.cpp)
    bool Replaying() const;
    // The start of an attempt: its seed (the clock's, or in a replay the
    // replay's, with the replay's stage and start state); a played attempt
    // starts a new recording. False when there is no replay to play.
    bool BeginAttempt(uint32_t clockSeed);
    // The frame's input words: the replay's, or the device's, recorded.
    // False when the frame is over (the replay ran out).
    bool TakeAttemptInput(cInputDevice& dev);
    // F1 and F2 save the current or the previous attempt; true while they
    // take the frame (the save chooser is open).
    bool ReplaySaveKeys();
    void ReplayChooserFrame();
    // A replay played back came to its end; true when the run ends there.
    bool FinishReplay(int outcome);
    void StageClearedForReplays();

    // --- set-up helpers
    void GoToState(int32_t state);
    bool LoadNextStage(const std::string& cp932Name);
    void CreateBehaviour();
    // The commands of the item a block gives the hero standing on it.
    int RunBlockItem(cHero& hero, const cBlockCell& cell);
    void PlaceObjects();
    void RunStartFlows();
    void RollBack(bool full);
    // Copies the common variables of play into the play record.
    void StoreCommonVars();
    bool IsTestPlay() const;
    void TakeStageClearedRoute();
    // The rankings the stage's results are measured against: the play
    // kind's file of the stage (the map entry's in the story, the chain's
    // first stage in the challenge).
    void PrepareRanking();
    // At the stage's end: the result values and the places they take.
    void EvaluateRanking();
    // The retry menu's "マップへ戻る" or the pause menu's map entry: the map
    // puts the icon back.
    void GiveUp();

    cSceneManager& m_manager;
    cPlayModes& m_modes;
    std::unique_ptr<cBehaviour> m_behaviour;
    std::unique_ptr<cResultScreen> m_result;
    cFlowSettings m_flowSettings;
    int32_t m_secondCounter = 0;
    int32_t m_cursor = 0;
    bool m_waitRelease = false;
    bool m_failed = false;
    int64_t m_playFramesRun = 0;
    int32_t m_clearCounter = 0;
    bool m_anyBlockChara = false;
    cJudgeSettings m_judge;
    std::vector<int> m_shownPause;
    int m_nextScene = SCENE_TITLE;
    cEdChara m_heroEntry;  // the hero's entry as set up (with what it carried in)
    std::string m_pendingStage;  // the next stage, loaded when the fade-out ends
    int m_sceneIfLoadFails = SCENE_TITLE;
    // What a roll-back puts back: copies taken at every set-up.
    std::vector<int32_t> m_rollCommon;
    int32_t m_rollLives = 0;
    int32_t m_rollTotalScore = 0;
    // The replay-saving keys: the save chooser while it is open, the
    // attempt it saves, the buzzer's countdown, F1/F2 held last frame.
    std::unique_ptr<cReplayChooser> m_replayChooser;
    int m_replayWhich = 0;
    int32_t m_replayCountdown = 0;
    bool m_replayKeyHeld = false;
    // The play step ran the stage in this frame (it reached its input point).
    bool m_stepRan = false;
    // An extra life's mark stands over the hero.
    bool m_extendShown = false;
};

// The stage file's name without its extension, version suffix and trailing
// "-number": the base the next numbered stage is built on.
std::string StageBaseName(const std::string& cp932Path);

// The live play scene of the scene manager, or nullptr.
cPlayScene* ActivePlayScene();

}  // namespace ulv
