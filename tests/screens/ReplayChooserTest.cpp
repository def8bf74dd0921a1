// The replay chooser: saving under a name typed on the keyboard, opening a
// listed replay; and the title's replay item, which leaves only with a
// replay that loaded.
#include "gfx/GfxTestUtil.h"

#include "TestGameData.h"

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "audio/SoundTable.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "gfx/Fade.h"
#include "input/InputSystem.h"
#include "input/Replay.h"
#include "screens/ReplayChooser.h"
#include "stage/PlayScene.h"
#include "modes/ModeFlow.h"
#include "modes/Scenes.h"
#include "modes/TitleScene.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Windows virtual-key codes for Shift, BackSpace, Return, Delete and the minus key.
constexpr int kVkShift = 0x10, kVkBack = 0x08, kVkReturn = 0x0D, kVkDelete = 0x2E, kVkMinus = 0xBD;

// The keyboard is whatever keys are in down, and no joystick is ever read.
struct Keys final : InputBackend {
    std::set<int> down;
    bool KeyDown(int vk) const override { return down.count(vk) > 0; }
    bool ReadJoystick(int, bool, JoyState&) override { return false; }
};

struct ReplayChooserFixture : ::testing::Test {
    test::TempDir dir;
    Keys keys;

    void SetUp() override
    {
        // Only the .rpl4_840 file is a replay; the stage file and the text file are there to be
        // left out of the list, and old is a folder.
        test::WriteText(dir.Path() / "b.rpl4_840", "");
        test::WriteText(dir.Path() / "a.stg4_840", "");
        test::WriteText(dir.Path() / "notes.txt", "");
        fs::create_directories(dir.Path() / "old");
        Sounds().Build({});
    }
    // One frame with these keys down and these words.
    cReplayChooser::State Frame(cReplayChooser& c, std::set<int> down, uint16_t dir = 0, uint16_t buttons = 0)
    {
        // Each call replaces the whole set of held keys. The tests send an empty frame between
        // presses of one key, so the second press counts as new; two BackSpaces below need that
        // release between them.
        keys.down = std::move(down);
        return c.Frame(dir, buttons, keys);
    }
};

TEST_F(ReplayChooserFixture, SavingTypesIntoTheDefaultNameAndReturnSaves)
{
    cReplayChooser c(cReplayChooser::Mode::Save, dir.Path(), "meadow__2024__03_05__09_07");
    Frame(c, {'Z'});  // held when the chooser opened: types nothing
    EXPECT_EQ(c.Name(), "meadow__2024__03_05__09_07");
    Frame(c, {});
    Frame(c, {'Z'}, 0, 1);  // Z types a "z": the button it makes is no choice
    Frame(c, {});
    // Shift with minus types '_' and Shift with A types 'A', while 'Z' alone typed 'z'.
    Frame(c, {kVkShift, kVkMinus});
    Frame(c, {kVkShift, 'A'});
    Frame(c, {'2'});
    EXPECT_EQ(c.Current(), cReplayChooser::State::Open);
    EXPECT_EQ(c.Name(), "meadow__2024__03_05__09_07z_A2");
    Frame(c, {kVkBack});
    Frame(c, {});
    Frame(c, {kVkBack});
    EXPECT_EQ(c.Name(), "meadow__2024__03_05__09_07z_");
    // Return saves in the chooser's folder under the typed name with .rpl4_840 added.
    EXPECT_EQ(Frame(c, {kVkReturn}), cReplayChooser::State::Chosen);
    EXPECT_EQ(c.Chosen(), dir.Path() / "meadow__2024__03_05__09_07z_.rpl4_840");
}

TEST_F(ReplayChooserFixture, AListedFileGivesItsNameAnEmptyNameIsRefusedDeleteCancels)
{
    cReplayChooser c(cReplayChooser::Mode::Save, dir.Path(), "");
    // Row 0 is the name line, then the folder and the replay (not the stage).
    ASSERT_EQ(c.Entries().size(), 2u);
    EXPECT_EQ(c.Entries()[1].name, "b.rpl4_840");
    Frame(c, {});
    // The pad's confirm on an empty name line keeps the chooser open.
    EXPECT_EQ(Frame(c, {}, 0, 1), cReplayChooser::State::Open) << "no name to save under";
    // Two downs move from the name line past the folder to the replay. Confirming there copies the
    // name without its extension and puts the cursor back on the name line.
    Frame(c, {}, kDirDown);
    Frame(c, {}, kDirDown);
    Frame(c, {}, 0, 1);
    EXPECT_EQ(c.Name(), "b");
    EXPECT_EQ(c.Cursor(), 0);
    EXPECT_EQ(Frame(c, {}, 0, 1), cReplayChooser::State::Chosen) << "the pad's confirm on the name line";
    EXPECT_EQ(c.Chosen(), dir.Path() / "b.rpl4_840");

    // With a name present, Delete cancels the chooser rather than editing the name.
    cReplayChooser d(cReplayChooser::Mode::Save, dir.Path(), "x");
    Frame(d, {});
    EXPECT_EQ(Frame(d, {kVkDelete}), cReplayChooser::State::Cancelled);
}

TEST_F(ReplayChooserFixture, OpeningListsReplaysAndFolders)
{
    cReplayChooser c(cReplayChooser::Mode::Open, dir.Path());
    // Opening has no name line, so the list is the folder old first and then the replay.
    ASSERT_EQ(c.Entries().size(), 2u);
    EXPECT_TRUE(c.Entries()[0].folder);
    Frame(c, {'Z'}, kDirDown);
    EXPECT_EQ(Frame(c, {'Z'}, 0, 1), cReplayChooser::State::Chosen) << "keys do not type when opening";
    EXPECT_EQ(c.Chosen(), dir.Path() / "b.rpl4_840");
}

// The title with a replay folder holding a replay and a damaged file.
struct TitleReplay : ::testing::Test {
    VirtualClock clock;
    FrameHost host;
    // The scene factory reads self only when it is called, and SetUp sets self before any frame
    // runs.
    cSceneManager* self = nullptr;
    cSceneManager mgr{clock, host, [this](int kind) { return CreateScene(kind, *self); }};
    test::TempDir game;
    // Held in an optional so the working directory changes only after the files are written, and
    // goes back in TearDown before the scenes are destroyed.
    std::optional<test::ScopedCwd> cwd;
    // Collects the text of each error box the handler receives.
    std::vector<std::string> boxes;

    void SetUp() override
    {
        self = &mgr;
        test::StartDisplay(test::AllRuleModes()[2]);
        DDResetFades();
        SystemData().SetDefaults();
        SystemData().bMenuPicture = 0;
        Sounds().Build({});
        Input().Device(0).Reset();
        TakeCloseRequest();
        // A two-frame recording is written with a minimal stage and a start record with 4 lives,
        // so a loaded replay can be recognized by its lives.
        cReplayRecording rec;
        rec.RecordFrame(2, 0);
        rec.RecordFrame(0, 0);
        ByteWriter stage;
        test::MinimalStage().Write(stage);
        cPlayRecord start;
        start.nLives = 4;
        const std::vector<uint8_t> bytes = WriteReplayBytes(stage.Data(), rec, start);
        // Only the first 60 bytes are kept, so this replay fails to load. It also sorts ahead of
        // b-good and is the first entry.
        test::WriteBytes(game.Path() / "user_data/rpl4/a-cut.rpl4_840", {bytes.begin(), bytes.begin() + 60});
        test::WriteBytes(game.Path() / "user_data/rpl4/b-good.rpl4_840", bytes);
        // Run from the game folder so the relative user_data paths resolve.
        cwd.emplace(game.Path());
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
        Process().bHeadless = true;
    }
    void TearDown() override
    {
        // Global state such as system data, play record, stage, replays and fades is reset so the
        // next test does not inherit this one's values.
        SetErrorBoxHandler(nullptr);
        cwd.reset();
        mgr.DestroyAllScenes();
        SystemData().SetDefaults();
        PlayRecord() = cPlayRecord{};
        CurrentStage() = cEdStage{};
        Replays() = cReplayStore{};
        TakeCloseRequest();
        DDResetFades();
        DDRelease();
    }
    // Sets device 0's direction and button words, then advances the scene manager by one frame.
    void Frame(uint16_t dir = 0, uint16_t buttons = 0)
    {
        Input().Device(0).SetWords(dir, buttons);
        mgr.Frame();
    }
    // One frame held and one released, so each call is a single press.
    void Press(uint16_t dir, uint16_t buttons)
    {
        Frame(dir, buttons);
        Frame();
    }
    cTitleScene* Title() { return dynamic_cast<cTitleScene*>(mgr.SceneObject(SCENE_TITLE)); }
};

TEST_F(TitleReplay, OnlyAReplayThatLoadsLeavesForPlay)
{
    for (int i = 0; i < 10; ++i) Frame();
    // Four downs and a confirm reach the title's replay item, which the mode check below confirms.
    for (int i = 0; i < 4; ++i) Press(kDirDown, 0);
    Press(0, 1);
    ASSERT_NE(Title()->ReplayChooser(), nullptr);
    EXPECT_EQ(mgr.nGameMode, MODE_REPLAY);
    ASSERT_EQ(Title()->ReplayChooser()->Entries().size(), 2u);

    // Confirming the cut replay shows one error box, starts no playback and asks for no close, and
    // the chooser stays open.
    Press(0, 1);  // a-cut: refused, and the chooser stays
    ASSERT_NE(Title()->ReplayChooser(), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Replays().Playback(), nullptr);
    EXPECT_FALSE(TakeCloseRequest());

    Press(kDirDown, 0);
    Press(0, 1);  // b-good
    EXPECT_EQ(Title()->ReplayChooser(), nullptr);
    // Waits up to 30 frames for the title to hand over to play.
    for (int i = 0; i < 30 && mgr.nScene == SCENE_TITLE; ++i) Frame();
    ASSERT_EQ(mgr.nScene, SCENE_PLAY);
    EXPECT_EQ(mgr.nPlayKind, PLAY_REPLAY);
    Frame();
    auto* play = dynamic_cast<cPlayScene*>(mgr.SceneObject(SCENE_PLAY));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(PlayRecord().nLives, 4) << "the replay's start state";
    // The current stage's path is the replay file's resolved path, stored in CP932.
    EXPECT_EQ(CurrentStage().strPath, Utf8ToCp932(ResolvePath("user_data\\rpl4\\b-good.rpl4_840")));
}

}  // namespace
}  // namespace ulv
