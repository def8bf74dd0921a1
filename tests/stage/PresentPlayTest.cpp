// The presentation commands through the real play step: game waits and
// key-wait messages stand the game still in a wait loop of their own,
// messages by ID, time and pause, pictures, effects and screen effects
// started by flows.
#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/Database.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "stage/PlayScene.h"
#include "stage/PlayFixture.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

// Bit words for the device's button field: button 1 is 1 and button 2 is 2.
constexpr uint16_t kButton1 = 1, kButton2 = 2;
constexpr int kKeyButton2 = 12;  // button 2 in a key condition

// Counts what the wait loop does: polls (pressing button 1 on the polls
// listed), presents and nested frames (ending the loop after `limit`).
struct WaitHost : FrameHost {
    // limit caps the nested frames; past it, BeginNestedFrame returns false and the wait loop
    // ends.
    int polls = 0, presents = 0, nested = 0, limit = 1000;
    std::vector<int> pressOn;
    std::function<void(int)> onPoll;
    std::vector<std::array<int, 3>> music;  // slot, music id, loop
    void PlayBgm(int slot, int id, bool loop) override { music.push_back({slot, id, loop ? 1 : 0}); }
    void PollInput() override
    {
        // Polls are counted from 1, and onPoll sees each number before the press for that poll is
        // decided.
        ++polls;
        if (onPoll) onPoll(polls);
        const bool press = std::find(pressOn.begin(), pressOn.end(), polls) != pressOn.end();
        // Every poll rewrites the words, so button 1 is held only on the listed polls and let go
        // on all others.
        Input().Device(0).SetWords(0, press ? kButton1 : 0);
    }
    void Present() override { ++presents; }
    // The counter is raised before the compare, so exactly limit nested frames are allowed.
    bool BeginNestedFrame() override { return ++nested <= limit; }
};

cFlowCmd Cmd(CmdKind kind, std::vector<int32_t> params, const char* text = "")
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(kind);
    cmd.vParam = std::move(params);
    // Pads the parameters to 18 entries with zeros, keeping the given values first, so any index
    // up to 17 can be read.
    cmd.vParam.resize(18, 0);
    cmd.strText = text;
    return cmd;
}

// A message: display, stop the game, ID (0 none), the time in tenths.
cFlowCmd Message(const char* text, int display, bool stop, int id = 0, int tenths = 0)
{
    std::vector<int32_t> p(18, 0);
    p[6] = display;
    p[7] = tenths;
    p[8] = stop ? 1 : 0;
    // Index 12 flags that an ID is used, and it is set only when the ID is non-zero.
    p[12] = id != 0;
    p[13] = id;
    return Cmd(CmdKind::Message, p, text);
}

cFlow OnButton2(std::vector<cFlowCmd> cmds)
{
    cFlow f;
    cKeyCond k;
    k.bAnyHold = 1;
    // 19 key slots, with only button 2's slot set. bAnyHold makes the flow start while it is held.
    k.vKey.assign(19, 0);
    k.vKey[kKeyButton2] = 1;
    f.vKeyCond.push_back(k);
    f.vCmd = std::move(cmds);
    return f;
}

// The arena with a hero of the entry's defaults (facing left, 10 HP) whose
// flow runs `cmds` on button 2.
cEdStage Floor(std::vector<cFlowCmd> cmds)
{
    cEdStage s = test::ArenaStage();
    cEdChara& hero = s.vPutChara[0];
    hero.nDir = 0;
    hero.nMaxHP = 10;
    hero.vFlow.push_back(OnButton2(std::move(cmds)));
    return s;
}

struct PresentPlay : test::PlaySceneFixtureWith<WaitHost> {
    void SetUp() override
    {
        PlaySceneFixtureWith::SetUp();
        // The tests fill the database's animation and effect lists, so it is emptied before and
        // after each one.
        Database() = cDatabase{};
    }
    void TearDown() override
    {
        PlaySceneFixtureWith::TearDown();
        Database() = cDatabase{};
    }
    std::unique_ptr<cPlayScene> Start(const cEdStage& stage)
    {
        auto scene = PlaySceneFixtureWith::Start(stage);
        // A fresh host after the scene reaches play, so the counts start with the test's own
        // frames.
        host = WaitHost{};
        return scene;
    }
    // A frame with button 2 held: the flow starts.
    static void Press(cPlayScene& scene)
    {
        // Button 2 is held for this one frame only, then let go, so the flow starts exactly once.
        Input().Device(0).SetWords(0, kButton2);
        scene.Frame();
        Input().Device(0).SetWords(0, 0);
    }
};

// 10 tenths of a second at 60 frames a second gives 60 presents. The 61st poll ends the wait.
TEST_F(PresentPlay, GameWaitTenDrawsSixtyFramesWithoutASubStep)
{
    auto scene = Start(Floor({Cmd(CmdKind::GameWait, {10})}));
    const int32_t subSteps = scene->nSubStepCount;
    Press(*scene);
    EXPECT_EQ(host.presents, 60);
    EXPECT_EQ(host.polls, 61) << "the 61st frame ends the wait";
    EXPECT_EQ(scene->nSubStepCount, subSteps + 1) << "only the frame the wait stood in";
    EXPECT_TRUE(scene->present.messages.empty()) << "the wait's entry is gone";
    EXPECT_EQ(Input().Device(0).wButton, 0) << "the play frame's words are back";
}

// The key is locked for the first ten polls, so a press on poll p ends the message after p − 1
// presents. A press on poll 11 gives 10; a press on poll 12 gives 11. A missed press runs to the
// limit of 30.
TEST_F(PresentPlay, AKeyWaitMessageIgnoresTheKeyForTenFramesAndTakesItFromFrameEleven)
{
    struct Case {
        std::vector<int> press;
        int presents;
        bool closed;
    };
    const Case cases[] = {
        {{11}, 10, true},
        {{10}, 30, false},      // pressed while locked and let go: missed
        {{5, 6, 7, 8, 9, 10, 11, 12}, 30, false},  // held through the lock: not a new press
        {{10, 12}, 11, true},   // pressed again after the lock
    };
    for (const Case& c : cases) {
        auto scene = Start(Floor({Message("HELLO", 0, true)}));
        host.pressOn = c.press;
        host.limit = 30;
        Press(*scene);
        EXPECT_EQ(host.presents, c.presents) << c.press.front();
        EXPECT_EQ(scene->bKeyClosed != 0, c.closed) << c.press.front();
        EXPECT_TRUE(scene->present.messages.empty());
    }
}

TEST_F(PresentPlay, AChainedKeyWaitMessageHasNoKeyLockAndNoOpening)
{
    // Button 1 is let go on poll 12, so the press on poll 13 is a new one. With no lock, it closes
    // the second message after a single present.
    auto scene = Start(Floor({Message("ONE", 0, true), Message("TWO", 0, true)}));
    host.pressOn = {11, 13};
    Press(*scene);
    EXPECT_EQ(host.presents, 10);
    const int before = host.presents;
    scene->Frame();  // the second message, chained: the key counts at once
    EXPECT_EQ(host.presents - before, 1);
    EXPECT_EQ(host.polls, 13);
}

TEST_F(PresentPlay, AMessageWithAnIdIsReplacedInItsPlaceAndClosedByItsId)
{
    // Display 1, no stop, ID 7. Parameter 15 makes it the command that closes ID 7.
    cFlowCmd close = Message("", 1, false, 7);
    close.vParam[15] = 1;
    auto scene = Start(Floor({Message("AAAA", 1, false, 7), Message("OTHER", 1, false, 3),
                              Message("BBBB", 1, false, 7), Message("LONGER TEXT", 1, false, 7), close}));
    // One command a frame.
    Press(*scene);
    // One command runs per frame: the press runs the first, and these three frames run the rest up
    // to LONGER TEXT.
    for (int f = 0; f < 3; ++f) scene->Frame();
    cPresentation& p = scene->present;
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].strText, "LONGER TEXT") << "still first in the list";
    EXPECT_EQ(p.messages[1].nId, 3);
    // This frame runs the close, which removes the ID 7 message and leaves ID 3.
    scene->Frame();
    ASSERT_EQ(p.messages.size(), 1u) << "closed by its ID";
    EXPECT_EQ(p.messages[0].nId, 3);
}

TEST_F(PresentPlay, AMessageAboveTheHeroStandsOverTheHeroWhoseSerialIsZero)
{
    cFlowCmd above = Message("HERO", 1, false);
    above.vParam[0] = MSG_HERO_ABOVE;
    auto scene = Start(Floor({above}));
    ASSERT_EQ(scene->world.Hero()->nSerial, 0) << "the hero is made first";
    Press(*scene);
    for (int f = 0; f < 3; ++f) scene->Frame();
    ASSERT_EQ(scene->present.messages.size(), 1u) << "the hero is a character to stand by, not none";
    const cMessage& m = scene->present.messages[0];
    const cLook& l = scene->world.Hero()->look;
    // The message's middle must line up with the middle of the hero's image.
    EXPECT_EQ(m.nScreenX + m.nWidth / 2, l.nImgX + l.nImgW / 2) << "centred over the hero";
}

TEST_F(PresentPlay, ATimedMessageCountsOnlyFramesOfPlayAndKeepsShowingInThePause)
{
    // Display 2 with a time of 3 tenths and no stop: a message that closes on its own.
    auto scene = Start(Floor({Message("TIMED", 2, false, 0, 3)}));
    Press(*scene);
    ASSERT_EQ(scene->present.messages.size(), 1u);
    scene->OpenPause();
    for (int f = 0; f < 100; ++f) scene->Frame();
    EXPECT_EQ(scene->present.messages.size(), 1u);
    // Play is resumed by setting the state directly, with no cancel through the menu.
    scene->nState = PS_PLAY;
    int frames = 0;
    while (!scene->present.messages.empty() && frames < 100) {
        scene->Frame();
        ++frames;
    }
    // 3 tenths: 18 frames after the one it came in, and the pause counts none.
    EXPECT_EQ(frames, 18);
}

TEST_F(PresentPlay, ScreenEffectsRunWithThePlayAndStandStillInThePause)
{
    cDbScrEffect e;
    e.nKind = 13;  // モザイク 1 -> 60 over ten tenths
    // Runs over 10 tenths (60 frames), from 1 to 60.
    e.nParam[0] = 10;
    e.nParam[1] = 1;
    e.nParam[2] = 60;
    // Two entries, so that entry 1, the one the command names, exists.
    Database().vScrEffect.assign(2, cDbScrEffect{});
    Database().vScrEffect[1] = e;
    auto scene = Start(Floor({Cmd(CmdKind::ScreenEffect, {1, 0, 0})}));
    Press(*scene);
    ASSERT_TRUE(scene->present.screenEffect.Running());
    const double v = scene->present.screenEffect.Value();
    scene->OpenPause();
    for (int f = 0; f < 30; ++f) scene->Frame();
    // The value must be the same after 30 frames of pause as when the pause opened.
    EXPECT_DOUBLE_EQ(scene->present.screenEffect.Value(), v);
    scene->nState = PS_PLAY;
    // 70 play frames are more than the effect's 60, so it has ended by now.
    for (int f = 0; f < 70; ++f) scene->Frame();
    EXPECT_FALSE(scene->present.screenEffect.Running());
}

TEST_F(PresentPlay, TheMusicCommandsLoopFlagGoesWithItsRequest)
{
    // BGMの再生: music 2 once, then music 3 looping.
    auto scene = Start(Floor({Cmd(CmdKind::Bgm, {2, 0}), Cmd(CmdKind::Bgm, {3, 1})}));
    Press(*scene);
    for (int f = 0; f < 5; ++f) scene->Frame();
    using Request = std::array<int, 3>;
    // Both requests go to the same slot, the first with loop 0 and the second with loop 1.
    EXPECT_EQ(host.music, (std::vector<Request>{{4, 2, 0}, {4, 3, 1}}));
}

TEST_F(PresentPlay, AWaitTheSceneIsAskedToQuitInEndsTwoSecondsLater)
{
    auto scene = Start(Floor({Cmd(CmdKind::GameWait, {600})}));  // a minute
    uint64_t askedAt = 0;
    // On poll 10 the scene is asked to quit, and the virtual clock's time is noted.
    host.onPoll = [&](int poll) {
        if (poll != 10) return;
        scene->bQuit = 1;
        askedAt = clock.NowMs();
    };
    Press(*scene);
    EXPECT_EQ(host.polls, 10) << "no frame of the wait runs after the request";
    // The wait ends between 2000 and 2100 ms after the quit request, far short of its 600 tenths.
    EXPECT_GE(clock.NowMs() - askedAt, 2000u);
    EXPECT_LT(clock.NowMs() - askedAt, 2100u) << "nor does it wait out its minute";
}

TEST_F(PresentPlay, EachExtraLifeStandsTheGameStillForThirtyFrames)
{
    SystemData().bExtend = 1;
    SystemData().nExtendScore = 100;
    auto scene = Start(Floor({}));
    PlayRecord().nTotalScore = 50;
    // With an extra life every 100 points, going from 50 to 250 passes 100 and 200: two lives.
    scene->nStageScore = 200;  // 50 to 250 passes 100 and 200
    const int32_t lives = PlayRecord().nLives;
    scene->RequestStageEnd(0, "");
    scene->Frame();
    ASSERT_EQ(scene->nState, PS_CLEAR);
    EXPECT_EQ(PlayRecord().nLives, lives + 2);
    // Two extra lives at thirty presents each give 60.
    EXPECT_EQ(host.presents, 60) << "thirty frames for each";
}

cDbAnimeFrame AnimeFrame(int32_t pattern, int32_t time)
{
    cDbAnimeFrame f;
    f.nPattern = pattern;
    f.nTime = time;
    return f;
}

TEST_F(PresentPlay, ACommandsAnimationLeadsIntoItAndHoldsWhileItRuns)
{
    // Two frames and a hold: reckoned six times over, 12 frames before the
    // command starts (at frame 18, after a wait of 3 tenths).
    Database().vAnime.assign(2, cDbAnime{});
    // Pictures 3 and 5, one unit each, then −1, which holds the last picture.
    Database().vAnime[1].vFrame = {AnimeFrame(3, 1), AnimeFrame(5, 1), AnimeFrame(-1, 1)};
    cFlowCmd wait = Cmd(CmdKind::Wait, {});
    wait.nTime = 3;
    cFlowCmd led = Cmd(CmdKind::Wait, {});
    led.nTime = 1;  // runs 6 frames
    led.nAnim = 1;
    auto scene = Start(Floor({wait, led}));
    const cLook& look = scene->world.Hero()->look;
    std::vector<int32_t> seen;
    Press(*scene);
    seen.push_back(look.nPattern);
    for (int f = 1; f <= 24; ++f) {
        scene->Frame();
        seen.push_back(look.nPattern);
    }
    // seen[0] is the press frame. Index 6 shows picture 3, indexes 7 through 22 show 5, and
    // everything else shows the character's own 0.
    std::vector<int32_t> want(25, 0);
    want[6] = 3;
    std::fill(want.begin() + 7, want.begin() + 23, 5);  // its last picture, held 5 frames into the command
    EXPECT_EQ(seen, want);
}

TEST_F(PresentPlay, PausingAFlowHoldsItsAnimationAndResumingGoesOn)
{
    Database().vAnime.assign(2, cDbAnime{});
    Database().vAnime[1].vFrame = {AnimeFrame(3, 1), AnimeFrame(5, 1), AnimeFrame(7, 1), AnimeFrame(-1, 1)};
    cFlowCmd wait = Cmd(CmdKind::Wait, {});
    // Three pictures at one unit each, reckoned six times over, make 18 frames. The animation
    // therefore starts with the flow, showing 3 right after the press.
    wait.nTime = 3;  // 18 frames: the 18 reckoned frames of the animation start with the flow
    cFlowCmd led = Cmd(CmdKind::Wait, {});
    led.nTime = 1;
    led.nAnim = 1;
    auto scene = Start(Floor({wait, led}));
    cHero& hero = *scene->world.Hero();
    Press(*scene);
    ASSERT_FALSE(hero.flows.vState.empty());
    cFlowState& flow = hero.flows.vState.back();
    ASSERT_EQ(hero.look.nPattern, 3);
    // Pausing the flow must freeze both the picture and the flow's frame count for the five frames
    // that follow.
    scene->Behaviour().Pause(hero, flow);
    const int32_t frame = flow.nFlowFrame;
    for (int f = 0; f < 5; ++f) scene->Frame();
    EXPECT_EQ(hero.look.nPattern, 3) << "held where it stood";
    EXPECT_EQ(flow.nFlowFrame, frame);
    scene->Behaviour().Resume(hero, flow);
    std::vector<int32_t> seen;
    for (int f = 0; f < 3; ++f) {
        scene->Frame();
        seen.push_back(hero.look.nPattern);
    }
    // After the resume the animation goes on from 3, to 5 and then 7, and holds 7.
    EXPECT_EQ(seen, (std::vector<int32_t>{5, 7, 7}));
}

TEST_F(PresentPlay, AnAnimationOfTheListPlaysOverTheCharactersOwnForItsLength)
{
    auto frame = [](int32_t pattern, int32_t time) {
        cDbAnimeFrame f;
        f.nPattern = pattern;
        f.nTime = time;
        return f;
    };
    Database().vAnime.assign(3, cDbAnime{});
    // Picture 3 for 5 units, then −1, which holds it.
    Database().vAnime[1].vFrame = {frame(3, 5), frame(-1, 1)};               // holds its last picture
    // Pictures 2 and 4 for 2 units each, then −2, which loops.
    Database().vAnime[2].vFrame = {frame(2, 2), frame(4, 2), frame(-2, 1)};  // loops
    struct Case {
        int anime;
        std::vector<int> patterns;  // from the frame of the command on
    };
    const Case cases[] = {
        {1, {3, 3, 3, 3, 3, 0, 0}},
        {2, {2, 2, 4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        auto scene = Start(Floor({Cmd(CmdKind::Anim, {c.anime})}));
        Press(*scene);
        std::vector<int> seen;
        for (size_t f = 0; f < c.patterns.size(); ++f) {
            if (f > 0) scene->Frame();
            seen.push_back(scene->world.Hero()->look.nPattern);
        }
        EXPECT_EQ(seen, c.patterns) << c.anime;
    }
}

TEST_F(PresentPlay, GraphicChangeKeepsTheImageNumberInRange)
{
    struct Case {
        int kind, number, offset;
        int image, shownOffset;
    };
    // In these cases the image number is clamped to the range 1 to 119 and the offset to no less
    // than −999. Kind 4 leaves the hero's entry image 1 and offset 0 in place.
    const Case cases[] = {{1, 5, 2, 5, 2}, {1, 500, 0, 119, 0}, {1, -3, -5000, 1, -999}, {4, 9, 0, 1, 0}};
    for (const Case& c : cases) {
        auto scene = Start(Floor({Cmd(CmdKind::Graphic, {c.kind, c.number, c.offset})}));
        Press(*scene);
        const cLook& l = scene->world.Hero()->look;
        EXPECT_EQ(l.nImageNo, c.image) << c.number;
        EXPECT_EQ(l.nAnimeOfs, c.shownOffset) << c.number;
    }
}

}  // namespace
}  // namespace ulv
