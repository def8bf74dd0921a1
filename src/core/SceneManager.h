// The frame driver: owns at most one object per scene kind, creates the
// current one on demand, and runs one frame of it per call with pacing,
// input, statistics, the frame-rate display and present around it.
#pragma once

#include "core/FramePacer.h"
#include "core/Scene.h"
#include "platform/Clock.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace ulv {

// What the frame driver needs from the rest of the player. The defaults do
// nothing, so a test host overrides only what it watches.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Restores lost surfaces; false ends the game.
    virtual bool RestoreSurfaces() { return true; }
    virtual void PollInput() {}
    // The frame-rate display: showFps 2 draws with the first system font,
    // any other non-zero value as a text box with the second.
    virtual void DrawFpsText(const std::string&, int /*showFps*/) {}
    virtual void Present() {}
    // Music request for slot 0..4 (slot 4 carries the music id and whether
    // it loops).
    virtual void PlayBgm(int /*slot*/, int /*musicId*/, bool /*loop*/) {}
    // A frame of a loop nested in a frame (a wait of the play scene) is
    // about to run: window events are handled and the frame counted. False
    // when the loop must end (quit, close, the run's last frame).
    virtual bool BeginNestedFrame() { return true; }
    // The nested loop is over: the frame it stood in goes on.
    virtual void EndNestedLoop() {}
};

using SceneFactory = std::function<std::unique_ptr<cScene>(int kind)>;

class cSceneManager {
public:
    cSceneManager(Clock& clock, FrameHost& host, SceneFactory factory);
    ~cSceneManager() { DestroyAllScenes(); }

    // One frame. False when the game must end.
    bool Frame();

    // The steps of a frame, also used on their own by loops that stand in
    // for the frame loop (pause screens, ranking display).
    void WaitFrame();
    bool RestoreSurfaces() { return m_host.RestoreSurfaces(); }
    void PollInput() { m_host.PollInput(); }
    void SwitchScene(int kind);
    void Present();
    bool BeginNestedFrame() { return m_host.BeginNestedFrame(); }
    void EndNestedLoop() { m_host.EndNestedLoop(); }

    // Requests music; the same looping music asked for again is not restarted.
    void RequestBgm(int musicId, bool loop, int slot);
    void DestroyAllScenes();

    cScene* SceneObject(int kind) const;
    // The live play scene, or nullptr: never outlives the scene itself.
    cScene* PlayScene() const { return SceneObject(SCENE_PLAY); }

    // The frame clock's time.
    uint64_t NowMs() { return m_clock.NowMs(); }
    void SetPacing(PacingRule rule) { m_pacing = rule; }
    PacingRule Pacing() const { return m_pacing; }
    // Under the Direct3D rule the timer schedules the frames only when
    // presenting does not wait for the display (vertical sync off). A
    // display that is said to pace the frames but lets them through much
    // faster than 60 a second gets the timer back.
    void SetTimerPacing(bool on) { m_timerPacing = on; }
    bool TimerPacing() const { return m_timerPacing; }
    void SetShowFps(int showFps) { m_showFps = showFps; }
    const cFrameStats& Stats() const { return m_stats; }

    int nScene = SCENE_TITLE;
    int nNextScene = SCENE_TITLE;
    int nPrevScene = SCENE_TITLE;
    int nGameMode = 0;  // 0 new story .. 6 quit, the title item last chosen
    int nPlayKind = PLAY_STORY;
    int nChallengeStage = 0;  // used by the challenge scene
    int bChallengeSeq = 0;    // set by the challenge scene before each stage
    int bKindFlag = 0;
    double dScaleX = 1.0;
    double dScaleY = 1.0;
    int nFps = 60;
    int nFadeSteps = 10;
    int nBgmId = 0;
    bool bBgmLoop = false;

private:
    Clock& m_clock;
    FrameHost& m_host;
    SceneFactory m_factory;
    std::array<std::unique_ptr<cScene>, kSceneKinds> m_scenes;
    cFramePacer m_pacer;
    cFrameStats m_stats;
    PacingRule m_pacing = PacingRule::Direct3D;
    bool m_timerPacing = true;
    int m_paceFrames = 0;
    double m_paceStart = 0;
    int m_showFps = 0;

    void WatchDisplayPacing();
};

}  // namespace ulv
