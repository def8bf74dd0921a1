// The determinism harness of replays: an attempt played through the real
// play scene with random draws (shots with spread), changing keys, a
// message that waits for the key, a pause and a retry; F2 saves it through the save chooser, and playing the file
// back gives the same state hash in every frame and the same generator
// state at its end. Also: how a replay ends (its input runs out, the hero
// dies), and the saving keys refusing a recording too short.
#include "TestUtil.h"
#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "audio/SoundTable.h"
#include "data/ParamBlocks.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "input/Replay.h"
#include "stage/PlayReplay.h"
#include "stage/PlayScene.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using test::SmallStage;
using test::SolidBlock;

constexpr uint16_t kButton1 = 1, kButton2 = 2, kButton4 = 8;
constexpr int kVkSpace = 0x20, kVkReturn = 0x0D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF2 = 0x71;

struct FakeKeys final : InputBackend {
    std::set<int> down;
    bool KeyDown(int vk) const override { return down.count(vk) > 0; }
    bool ReadJoystick(int, bool, JoyState&) override { return false; }
};

// One shot forward, spread by a random angle of up to 40 degrees.
cFlowCmd SpreadShot(int group)
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Shot);
    cmd.nTime = 1;
    cmd.pShot = std::make_unique<cEdShot>();
    cEdShot& s = *cmd.pShot;
    s.nCount = 1;
    s.nGraphic = 1;
    s.nGroup = static_cast<uint8_t>(group);
    s.nSpeed = 40;
    s.bUseLife = 1;
    s.nLife = 40;
    s.nVanish = 1;
    s.nSpread = 40;
    return cmd;
}

// A flow that starts while a button is held (a key condition; buttons
// 1..8 are keys 11..18).
cFlow OnButton(int button, cFlowCmd cmd)
{
    cFlow f;
    cKeyCond k;
    k.bAnyHold = 1;
    k.vKey.assign(19, 0);
    k.vKey[static_cast<size_t>(10 + button)] = 1;
    f.vKeyCond.push_back(k);
    f.vCmd.push_back(std::move(cmd));
    return f;
}

// A message that stops the game until the confirm key.
cFlowCmd KeyWaitMessage()
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Message);
    cmd.strText = "hello";
    cmd.vParam.assign(18, 0);  // 6: shown until the key
    cmd.vParam[8] = 1;         // the game stands still
    return cmd;
}

// A floor, the hero who fires spread shots on button 2, and a watcher
// that fires them all the time.
cEdStage Field(uint8_t floorHit = 1)
{
    cEdStage s = SmallStage(30, 15, 2, 0.5);
    s.strPath = "data\\stg4\\field.stg4_840";
    s.vPalBlock.resize(2);
    s.vPalChara.resize(2);
    s.vPalItem.resize(2);
    for (int x = 0; x < 30; ++x) s.vPutBlock.push_back(SolidBlock(x, 14, floorHit));
    cEdChara hero;
    hero.nOperator = 0;
    hero.nImageNo = 1;
    hero.nPosX = 3;
    hero.nPosY = 13;
    hero.nDir = 1;
    hero.nMaxHP = 3;
    hero.nCarryItemNo = -1;
    hero.vFlow.push_back(OnButton(2, SpreadShot(0)));
    hero.vFlow.push_back(OnButton(4, KeyWaitMessage()));
    s.vPutChara.push_back(hero);
    cEdChara watcher;
    watcher.nImageNo = 2;
    watcher.nPosX = 20;
    watcher.nPosY = 13;
    watcher.nGroup = 1;
    watcher.nMaxHP = 99;
    watcher.nActRange = 3;
    watcher.nCarryItemNo = -1;
    cFlow always;
    always.vCmd.push_back(SpreadShot(1));
    cFlowCmd wait;
    wait.nKind = static_cast<int8_t>(CmdKind::Wait);
    wait.nTime = 3;
    always.vCmd.push_back(std::move(wait));
    watcher.vFlow.push_back(std::move(always));
    s.vPutChara.push_back(std::move(watcher));
    return s;
}

// The frame driver's polls inside a wait: a hook stands in for the devices.
struct PollHost : FrameHost {
    std::function<void()> poll;
    void PollInput() override
    {
        if (poll) poll();
    }
};

struct ReplayPlay : ::testing::Test {
    test::TempDir dir;
    std::unique_ptr<test::ScopedCwd> cwd;
    VirtualClock clock;
    PollHost host;
    cSceneManager manager{clock, host, [](int) { return std::unique_ptr<cScene>(); }};
    FakeKeys* keys = nullptr;
    std::vector<uint64_t> hashes;  // of the frames that ran the stage

    void SetUp() override
    {
        cwd = std::make_unique<test::ScopedCwd>(dir.Path());
        fs::create_directories(dir.Path() / "user_data" / "rpl4");
        auto fake = std::make_unique<FakeKeys>();
        keys = fake.get();
        Input().SetBackend(std::move(fake));
        Input().Device(0).SetWords(0, 0);
        Process().bHeadless = true;
        Process().bFixedSeed = true;
        Process().nFixedSeed = 7;
        SystemData() = cSystemData{};
        SystemData().bPauseAllowed = 1;
        SystemData().bReplay = 1;
        PlayRecord() = cPlayRecord{};
        PlayRecord().nLives = 3;
        Replays() = cReplayStore{};
        Sounds().Build({});
        TakeCloseRequest();
        manager.nPrevScene = SCENE_TITLE;
        manager.nPlayKind = PLAY_FREE;
        manager.nFadeSteps = 90;
        cPlayScene::AfterPlayFrame() = [this](const cPlayScene& s) { hashes.push_back(s.StateHash()); };
    }
    void TearDown() override
    {
        cPlayScene::AfterPlayFrame() = nullptr;
        ReplayEndHook() = nullptr;
        Input().SetBackend(CreateNullInput());
        Input().Device(0).SetWords(0, 0);
        Process().bFixedSeed = false;
        CurrentStage() = cEdStage{};
        Replays() = cReplayStore{};
        TakeCloseRequest();
    }

    std::unique_ptr<cPlayScene> Start()
    {
        auto scene = std::make_unique<cPlayScene>(manager);
        for (int i = 0; i < 200 && scene->nState != PS_PLAY; ++i) scene->Frame();
        EXPECT_EQ(scene->nState, PS_PLAY);
        return scene;
    }
    void Frame(cPlayScene& scene, uint16_t dir, uint16_t buttons, std::set<int> down = {})
    {
        keys->down = std::move(down);
        Input().Device(0).SetWords(dir, buttons);
        scene.Frame();
        keys->down.clear();
    }
    std::vector<fs::path> SavedReplays() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.Path() / "user_data" / "rpl4")) out.push_back(e.path());
        return out;
    }
};

TEST_F(ReplayPlay, AnAttemptSavedWithF2PlaysBackToTheSameHashesAndGeneratorState)
{
    CurrentStage() = Field();
    auto scene = Start();
    // Inside the message's wait the player presses the confirm key on the
    // 15th frame (after the 10 frames the key is ignored).
    int waitFrames = 0;
    host.poll = [&] { Input().Device(0).SetWords(0, ++waitFrames == 15 ? kButton1 : 0); };
    // Attempt 1: walking both ways, shooting, a message that waits for the
    // key, a pause in the middle.
    for (int f = 0; f < 260; ++f) {
        const uint16_t dir = (f / 37) % 2 ? kDirLeft : kDirRight;
        const uint16_t buttons = (f % 20 < 3 ? kButton2 : 0) | (f % 50 == 10 ? kButton1 : 0) | (f == 150 ? kButton4 : 0);
        if (f == 150) {
            Frame(*scene, dir, buttons);
            EXPECT_EQ(waitFrames, 15) << "the message held the game until the key";
            EXPECT_EQ(scene->bKeyClosed, 1);
            continue;
        }
        if (f == 100) {
            Frame(*scene, dir, buttons, {kVkSpace});
            ASSERT_EQ(scene->nState, PS_PAUSE);
            for (int p = 0; p < 5; ++p) Frame(*scene, 0, 0);
            Frame(*scene, 0, kButton2);  // cancel: back to play
            ASSERT_EQ(scene->nState, PS_PLAY);
        }
        Frame(*scene, dir, buttons);
    }
    const std::vector<uint64_t> attempt1 = hashes;
    ASSERT_EQ(attempt1.size(), 260u) << "the pause ran no frame of the stage";
    const uint32_t generatorAtEnd = GameRandom().State();
    EXPECT_GT(scene->world.shots.Size(), 0u);

    // A retry from the pause menu starts attempt 2.
    Frame(*scene, 0, 0, {kVkSpace});
    Frame(*scene, kDirDown, 0);
    Frame(*scene, 0, kButton1);
    ASSERT_EQ(scene->nState, PS_CAPTION);
    for (int f = 0; f < 40; ++f) Frame(*scene, kDirRight, 0);
    EXPECT_EQ(Replays().previous.recording.Frames(), 260);

    // F2 opens the save chooser with the default name; Return saves.
    const size_t before = hashes.size();
    Frame(*scene, kDirRight, 0, {kVkF2});
    Frame(*scene, kDirRight, 0);
    Frame(*scene, kDirRight, 0, {kVkReturn});
    EXPECT_EQ(hashes.size(), before) << "the save takes its frames from play";
    const std::vector<fs::path> saved = SavedReplays();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filename().string().rfind("field__", 0), 0u) << saved[0];
    Frame(*scene, kDirRight, 0);
    EXPECT_EQ(hashes.size(), before + 1) << "play goes on";
    scene.reset();

    // Played back with another seed at hand: the replay brings its own.
    Process().nFixedSeed = 12345;
    CurrentStage() = cEdStage{};
    // Nobody presses a key now: the replay's key wait ends by itself.
    waitFrames = 0;
    host.poll = [&] {
        ++waitFrames;
        Input().Device(0).SetWords(0, 0);
    };
    ASSERT_TRUE(Replays().LoadForPlayback(saved[0].string()));
    manager.nPlayKind = PLAY_REPLAY;
    int outcome = -1;
    uint32_t generatorAtReplayEnd = 0;
    ReplayEndHook() = [&](const cPlayScene&, int o) {
        outcome = o;
        generatorAtReplayEnd = GameRandom().State();
        return true;
    };
    hashes.clear();
    auto replay = Start();
    for (int f = 0; f < 400 && outcome < 0; ++f) replay->Frame();
    EXPECT_EQ(outcome, REPLAY_ENDED);
    EXPECT_EQ(hashes, attempt1);
    EXPECT_EQ(generatorAtReplayEnd, generatorAtEnd);
    EXPECT_GE(waitFrames, 60) << "the message showed for a second";

    // Without the hook (a replay watched from the title) it starts again.
    ReplayEndHook() = nullptr;
    hashes.clear();
    replay = Start();
    for (int f = 0; f < 261; ++f) replay->Frame();
    EXPECT_EQ(replay->nState, PS_CAPTION);
    replay->Frame();
    EXPECT_EQ(replay->nPlayFrames, 0);
    EXPECT_EQ(hashes, attempt1);
    EXPECT_FALSE(TakeCloseRequest()) << "no index error on the way";
}

TEST_F(ReplayPlay, AReplayInWhichTheHeroDiesEndsAsFailed)
{
    CurrentStage() = Field(2);  // the floor is deadly for the hero
    auto scene = Start();
    for (int f = 0; f < 600 && Replays().previous.recording.Frames() == 0; ++f) Frame(*scene, kDirRight, 0);
    const int64_t frames = Replays().previous.recording.Frames();
    ASSERT_GT(frames, 0) << "the hero died and the stage started again";
    const std::string path = dir / "died.rpl4_840";
    ASSERT_TRUE(Replays().Save(1, path));
    scene.reset();

    ASSERT_TRUE(Replays().LoadForPlayback(path));
    manager.nPlayKind = PLAY_REPLAY;
    int outcome = -1;
    int64_t framesPlayed = 0;
    ReplayEndHook() = [&](const cPlayScene& s, int o) {
        outcome = o;
        framesPlayed = s.nPlayFrames;
        return true;
    };
    auto replay = Start();
    for (int f = 0; f < 600 && outcome < 0; ++f) replay->Frame();
    EXPECT_EQ(outcome, REPLAY_FAILED);
    EXPECT_EQ(framesPlayed, frames) << "it ends on the frame the recorded attempt ended";
}

TEST_F(ReplayPlay, AReplayThatCannotBeWrittenLeavesThePlayerInTheChooser)
{
    // The replay folder is a file: nothing can be written into it.
    fs::remove_all(dir.Path() / "user_data" / "rpl4");
    test::WriteText(dir.Path() / "user_data" / "rpl4", "in the way");
    std::vector<std::string> boxes;
    SetErrorBoxHandler([&](const std::string& t) { boxes.push_back(t); });
    CurrentStage() = Field();
    auto scene = Start();
    for (int f = 0; f < 20; ++f) Frame(*scene, f < 10 ? kDirRight : kDirLeft, 0);
    const size_t before = hashes.size();
    Frame(*scene, 0, 0, {kVkF1});
    Frame(*scene, 0, 0);
    Frame(*scene, 0, 0, {kVkReturn});
    EXPECT_EQ(boxes.size(), 1u) << "the failure is shown";
    EXPECT_FALSE(TakeCloseRequest()) << "the game goes on";
    Frame(*scene, 0, 0);
    EXPECT_EQ(hashes.size(), before) << "still in the chooser";
    Frame(*scene, 0, 0, {kVkDelete});
    Frame(*scene, 0, 0);
    EXPECT_EQ(hashes.size(), before + 1) << "cancelled: play goes on";
    EXPECT_EQ(scene->nState, PS_PLAY);
    SetErrorBoxHandler(nullptr);
}

TEST_F(ReplayPlay, SavingKeysRefuseARecordingTooShortAndGoOnPlaying)
{
    CurrentStage() = Field();
    auto scene = Start();
    Frame(*scene, 0, 0);
    hashes.clear();
    // One direction value so far (and no previous attempt): F1 and F2 are
    // refused with the buzzer and the frame is played as usual.
    Frame(*scene, 0, 0, {kVkF1});
    Frame(*scene, 0, 0, {kVkF2});
    EXPECT_EQ(hashes.size(), 2u);
    EXPECT_TRUE(SavedReplays().empty());
    // Not in replay playback, and not when the project records no replays.
    SystemData().bReplay = 0;
    const int64_t recorded = Replays().current.recording.Frames();
    Frame(*scene, kDirRight, 0);
    EXPECT_EQ(Replays().current.recording.Frames(), recorded);
}

}  // namespace
}  // namespace ulv
