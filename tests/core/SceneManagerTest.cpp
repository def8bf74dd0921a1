/*
 * Tests the scene manager's frame loop and the frame pacer against a virtual clock and a recording
 * host. Probe logs input polls, presents, music requests and fps text, and ProbeScene logs its
 * creation, frames and destruction into the same vector, so one log shows their order. The
 * fixture's scene factory throws for SCENE_OPTION and returns null for SCENE_CHALLENGE to drive
 * failed creation. The pacing tests count presents in virtual time to compare the DirectDraw and
 * Direct3D rules and the hand-over between vertical sync and timer pacing.
 */
#include "core/Process.h"
#include "core/SceneManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ulv {
namespace {

// Records what happens to scenes and frames in one shared log.
struct Probe : FrameHost {
    std::vector<std::string> log;
    std::vector<uint64_t> presents;
    VirtualClock* clock = nullptr;
    void Present() override
    {
        log.push_back("present");
        // Present times are recorded only when a clock is attached; the pacing helpers attach one,
        // the scene tests do not.
        if (clock) presents.push_back(clock->NowMs());
    }
    void PollInput() override { log.push_back("input"); }
    void PlayBgm(int slot, int id, bool) override { log.push_back("bgm " + std::to_string(slot) + " " + std::to_string(id)); }
    void DrawFpsText(const std::string& text, int) override { log.push_back(text); }
};

struct ProbeScene : cScene {
    std::vector<std::string>& log;
    int kind;
    // A reference to the fixture's pointer: the manager is built before SetUp stores its address,
    // and scenes read it only later.
    cSceneManager*& mgr;
    ProbeScene(std::vector<std::string>& l, int k, cSceneManager*& m) : log(l), kind(k), mgr(m)
    {
        log.push_back("create " + std::to_string(kind));
    }
    ~ProbeScene() override { log.push_back("destroy " + std::to_string(kind)); }
    void Frame() override
    {
        log.push_back("frame " + std::to_string(kind));
        // Writing nScene asks for the play scene; the manager acts on it at the start of the next
        // frame.
        if (kind == SCENE_TITLE) mgr->nScene = SCENE_PLAY;
    }
};

struct SceneSwitching : ::testing::Test {
    VirtualClock clock;
    Probe host;
    cSceneManager* self = nullptr;
    cSceneManager mgr{clock, host, [this](int k) -> std::unique_ptr<cScene> {
                          if (k == SCENE_OPTION) throw std::runtime_error("no options");
                          if (k == SCENE_CHALLENGE) return nullptr;
                          return std::make_unique<ProbeScene>(host.log, k, self);
                      }};
    void SetUp() override
    {
        self = &mgr;
        TakeCloseRequest();
    }
    void TearDown() override { TakeCloseRequest(); }
};

TEST_F(SceneSwitching, TheOldSceneFinishesItsFrameAndTheNewOneRunsInTheNextFrame)
{
    mgr.Frame();
    mgr.Frame();
    // Each frame polls input, creates the wanted scene if needed, runs it and presents; kind 0's
    // switch to kind 4 takes effect only at the start of the second frame.
    std::vector<std::string> expected = {"input", "create 0", "frame 0", "present",
                                         "input", "destroy 0", "create 4", "frame 4", "present"};
    EXPECT_EQ(host.log, expected);
    EXPECT_NE(mgr.PlayScene(), nullptr);
    mgr.nScene = SCENE_WORLDMAP;
    // SwitchScene drops the play scene at once, so PlayScene must then report null rather than the
    // destroyed object.
    mgr.SwitchScene(mgr.nScene);
    EXPECT_EQ(mgr.PlayScene(), nullptr);  // never a dangling play scene
}

TEST_F(SceneSwitching, FailedCreationRunsNoFrameAndRequestsTheClose)
{
    for (int kind : {SCENE_OPTION, SCENE_CHALLENGE}) {
        host.log.clear();
        mgr.nScene = kind;
        // Frame still returns true and presents; only the creation and the scene's frame are
        // skipped, and a close is requested.
        EXPECT_TRUE(mgr.Frame());
        EXPECT_EQ(host.log, (std::vector<std::string>{"input", "present"}));
        EXPECT_TRUE(TakeCloseRequest());
    }
}

TEST_F(SceneSwitching, KindsOutsideTheTableRunNoScene)
{
    // Kinds below 0 or from 6 up lie outside the scene table and run nothing, yet the frame still
    // polls and presents.
    for (int kind : {-1, 6, 1000}) {
        host.log.clear();
        mgr.nScene = kind;
        EXPECT_TRUE(mgr.Frame());
        EXPECT_EQ(host.log, (std::vector<std::string>{"input", "present"}));
    }
}

TEST_F(SceneSwitching, SameLoopingMusicIsRequestedOnce)
{
    // Arguments are track, loop, slot, and the host logs slot then track; only the second call is
    // dropped, the repeat of a looping track, while the non-looping repeats and both track 0 calls
    // pass.
    mgr.RequestBgm(3, true, 4);
    mgr.RequestBgm(3, true, 4);
    mgr.RequestBgm(3, false, 4);
    mgr.RequestBgm(3, false, 4);
    mgr.RequestBgm(0, true, 0);
    mgr.RequestBgm(0, true, 0);
    std::vector<std::string> expected = {"bgm 4 3", "bgm 4 3", "bgm 4 3", "bgm 0 0", "bgm 0 0"};
    EXPECT_EQ(host.log, expected);
}

TEST_F(SceneSwitching, DestroyAllScenesEmptiesTheManager)
{
    mgr.Frame();
    mgr.DestroyAllScenes();
    EXPECT_EQ(host.log.back(), "destroy 0");
    for (int k = 0; k < kSceneKinds; ++k) EXPECT_EQ(mgr.SceneObject(k), nullptr);
}

// Frames whose present falls inside the first second of play.
int FramesInFirstSecond(PacingRule rule, int fps)
{
    VirtualClock clock;
    Probe host;
    host.clock = &clock;
    cSceneManager mgr(clock, host, nullptr);
    mgr.SetPacing(rule);
    mgr.nFps = fps;
    while (clock.NowMs() < 1500) mgr.Frame();
    int n = 0;
    for (uint64_t t : host.presents) n += t < 1000;
    return n;
}

TEST(FramePacing, DirectDrawRuleGivesWholeMillisecondFrames)
{
    // Whole-millisecond waits give 16 ms frames, so one second holds 62 or 63 of them rather than
    // 60.
    int n = FramesInFirstSecond(PacingRule::DirectDraw, 60);
    EXPECT_GE(n, 62);
    EXPECT_LE(n, 63);
}

TEST(FramePacing, Direct3DRuleGivesTheExactRate)
{
    EXPECT_EQ(FramesInFirstSecond(PacingRule::Direct3D, 60), 60);
    EXPECT_EQ(FramesInFirstSecond(PacingRule::Direct3D, 30), 30);
}

TEST(FramePacing, WithVerticalSyncTheDisplayPacesAndAFastDisplayGivesTheTimerBack)
{
    VirtualClock clock;
    Probe host;
    host.clock = &clock;
    cSceneManager mgr(clock, host, nullptr);
    mgr.SetPacing(PacingRule::Direct3D);
    // false hands pacing to vertical sync, leaving Present alone to do the waiting.
    mgr.SetTimerPacing(false);
    // A display that presents at once: no frame waits for the timer...
    for (int i = 0; i < 100; ++i) mgr.Frame();
    EXPECT_EQ(clock.NowMs(), 0u);
    EXPECT_FALSE(mgr.TimerPacing());
    // ...until 120 frames have come faster than 75 a second.
    for (int i = 0; i < 30; ++i) mgr.Frame();
    // 130 frames in no time exceed the 120-frame check, so the manager turns timer pacing back on
    // by itself.
    EXPECT_TRUE(mgr.TimerPacing());
    const uint64_t before = clock.NowMs();
    for (int i = 0; i < 60; ++i) mgr.Frame();
    EXPECT_GE(clock.NowMs() - before, 980u);
}

TEST(FramePacing, ADisplayAt60HzKeepsPacing)
{
    VirtualClock clock;
    struct Display60 : Probe {
        VirtualClock* c = nullptr;
        void Present() override { c->AdvanceMs(16); }  // each present waits for the display
    } host;
    host.c = &clock;
    cSceneManager mgr(clock, host, nullptr);
    mgr.SetPacing(PacingRule::Direct3D);
    mgr.SetTimerPacing(false);
    // At 16 ms a present the rate is 62.5 a second, under 75, so the timer stays off.
    for (int i = 0; i < 600; ++i) mgr.Frame();
    EXPECT_FALSE(mgr.TimerPacing());
}

TEST(FramePacing, RateBelowOneMeansSixty)
{
    // 0 and -5 are both taken as 60, so each rule behaves as in its 60 fps test.
    EXPECT_EQ(FramesInFirstSecond(PacingRule::Direct3D, 0), 60);
    int n = FramesInFirstSecond(PacingRule::DirectDraw, -5);
    EXPECT_GE(n, 62);
}

TEST(FramePacing, TheClockDoesNotWrapAfterFortyNineDays)
{
    VirtualClock clock((uint64_t{1} << 32) - 20);  // a 32-bit counter would wrap in 20 ms
    cFramePacer pacer(clock);
    int frames = 0;
    uint64_t end = clock.NowMs() + 1000;
    // The pacer is asked once per millisecond across the 2^32 boundary and must still allow the 62
    // or 63 frames of an ordinary second.
    for (; clock.NowMs() < end; clock.AdvanceMs(1)) frames += pacer.DirectDrawAllows(60);
    EXPECT_GE(frames, 62);
    EXPECT_LE(frames, 63);
}

TEST(FrameRateDisplay, AverageStaysZeroForSixteenFramesAndRateForTheFirstSecond)
{
    VirtualClock clock;
    Probe host;
    cSceneManager mgr(clock, host, nullptr);
    mgr.SetPacing(PacingRule::DirectDraw);
    mgr.SetShowFps(1);
    for (int i = 0; i < 15; ++i) mgr.Frame();
    // After 15 frames both the rate and the average still read 0.
    EXPECT_EQ(mgr.Stats().Text(), "FPS 0( 0)");
    while (clock.NowMs() < 1100) mgr.Frame();
    // Past 1000 ms the rate shows the first second's count under the DirectDraw rule.
    EXPECT_GE(mgr.Stats().FramesPerSecond(), 62);
    EXPECT_LE(mgr.Stats().FramesPerSecond(), 63);
}

}  // namespace
}  // namespace ulv
