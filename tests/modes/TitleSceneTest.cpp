/*
 * Drives the title scene through the real scene manager frame by frame, with a virtual clock and a
 * host that records music requests. The tests cover item visibility, menu size, the cursor, each
 * item's route to its next scene, the slot lists through a replaceable cTitleSlots, and quitting.
 * A derived fixture adds a scratch game folder with a playable stage and a stage without a hero,
 * to exercise the free-play stage chooser. SetUp and TearDown reset global system data, input and
 * the display, so tests do not leak into each other.
 */
#include "gfx/GfxTestUtil.h"

#include "TestGameData.h"

#include "core/Process.h"
#include "core/SceneManager.h"
#include "core/Report.h"
#include "data/PlayRecord.h"
#include "audio/SoundTable.h"
#include "data/SystemData.h"
#include "gfx/Fade.h"
#include "input/InputSystem.h"
#include "modes/ModeFlow.h"
#include "modes/Scenes.h"
#include "modes/TitleSlots.h"
#include "modes/TitleScene.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

// Records each music request as a slot and id pair, ignoring the third argument.
struct MusicProbe : FrameHost {
    std::vector<std::pair<int, int>> requests;
    void PlayBgm(int slot, int id, bool) override { requests.emplace_back(slot, id); }
};

// Two slots: slot 0 holds a saved story, slot 1 is free.
struct TwoSlots : cTitleSlots {
    // Hold the slot passed to StartNewStory and Load. Their starting values match no slot, so an
    // untouched hook shows.
    int started = -2, loaded = -1;
    int Count() const override { return 2; }
    bool Used(int slot) const override { return slot == 0; }
    std::string Summary(int) const override { return "saved"; }
    void StartNewStory(int slot) override { started = slot; }
    bool Load(int slot) override
    {
        loaded = slot;
        return true;
    }
};

struct Title : ::testing::Test {
    VirtualClock clock;
    MusicProbe host;
    cSceneManager* self = nullptr;
    // The factory calls CreateScene with *self, so self must be set in SetUp before the first
    // frame runs.
    cSceneManager mgr{clock, host, [this](int kind) { return CreateScene(kind, *self); }};

    void SetUp() override
    {
        self = &mgr;
        test::StartDisplay(test::AllRuleModes()[2]);
        DDResetFades();
        SystemData().SetDefaults();
        SystemData().bMenuPicture = 0;
        // The first scene music entry is 3, so opening the title should request slot 0 with id 3.
        SystemData().vSceneBgm = {3, 0, 0, 0};
        Sounds().Build({});
        Input().Device(0).Reset();
        TakeCloseRequest();
    }
    void TearDown() override
    {
        mgr.DestroyAllScenes();
        // Clears the slot hook, since tests pass a local slots object that dies with the test.
        SetTitleSlots(nullptr);
        SystemData().SetDefaults();
        TakeCloseRequest();
        DDResetFades();
        DDRelease();
    }
    // One frame with these input words (the device is read as the frame
    // driver left it).
    void Frame(uint16_t dir = 0, uint16_t buttons = 0)
    {
        Input().Device(0).SetWords(dir, buttons);
        mgr.Frame();
    }
    cTitleScene* Scene() { return dynamic_cast<cTitleScene*>(mgr.SceneObject(SCENE_TITLE)); }
    // Enter: the fade-in takes ten frames.
    void Open()
    {
        for (int i = 0; i < 10; ++i) Frame();
        ASSERT_EQ(Scene()->Step(), TITLE_MENU);
    }
    void Press(uint16_t dir, uint16_t buttons)
    {
        Frame(dir, buttons);
        Frame();
    }
    // Frames until the scene changes (at most 30).
    void RunUntilSceneChanges()
    {
        int scene = mgr.nScene;
        for (int i = 0; i < 30 && mgr.nScene == scene; ++i) Frame();
    }
};

TEST_F(Title, StartsTheTitleMusicAndShowsTheShownItemsInOrder)
{
    // Hiding items 1 and 4 leaves five items, kept in their original order.
    SystemData().vTitleMenu[1].bShown = 0;
    SystemData().vTitleMenu[4].bShown = 0;
    Open();
    EXPECT_EQ(Scene()->Items(), (std::vector<int>{0, 2, 3, 5, 6}));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], std::make_pair(0, 3));
    // Text menu: 32 x the longest text ("しゅうりょう", 6 characters) + 34 wide.
    EXPECT_EQ(Scene()->MenuSurface().width, 32 * 6 + 34);
    // Height is 32 for each of the five shown items, plus 2.
    EXPECT_EQ(Scene()->MenuSurface().height, 5 * 32 + 2);
}

TEST_F(Title, AProjectThatHidesEveryItemStillShowsItemZero)
{
    // With every item hidden, item 0 is still kept, so the menu is never empty.
    for (auto& item : SystemData().vTitleMenu) item.bShown = 0;
    Open();
    EXPECT_EQ(Scene()->Items(), std::vector<int>{0});
}

TEST_F(Title, TheCursorStartsOnTheModeLastChosen)
{
    // nGameMode holds the last chosen mode, and the cursor opens on that item's row.
    mgr.nGameMode = MODE_OPTION;  // back from the options
    Open();
    EXPECT_EQ(Scene()->Items()[size_t(Scene()->Cursor())], MODE_OPTION);
}

TEST_F(Title, TheCursorMovesAndWrapsWithTheDirectionKeys)
{
    Open();
    // With all seven items shown, up from row 0 wraps to row 6, and two downs from there wrap to
    // row 1.
    Press(kDirUp, 0);
    EXPECT_EQ(Scene()->Cursor(), 6);
    Press(kDirDown, 0);
    Press(kDirDown, 0);
    EXPECT_EQ(Scene()->Cursor(), 1);
}

TEST_F(Title, ChallengeLeavesWithAFadeForTheChallengeScene)
{
    Open();
    Press(kDirDown, 0);
    Press(kDirDown, 0);
    // A single frame with button word 1 chooses. It sets the game mode and play kind at once and
    // starts the leave step.
    Frame(0, 1);
    EXPECT_EQ(mgr.nGameMode, MODE_CHALLENGE);
    EXPECT_EQ(mgr.nPlayKind, PLAY_CHALLENGE);
    EXPECT_EQ(Scene()->Step(), TITLE_LEAVE);
    RunUntilSceneChanges();
    EXPECT_EQ(mgr.nScene, SCENE_CHALLENGE);
    EXPECT_EQ(mgr.nPrevScene, SCENE_TITLE);
    // Cancel in the challenge list goes back.
    for (int i = 0; i < 12; ++i) Frame();
    Frame(0, 2);
    RunUntilSceneChanges();
    EXPECT_EQ(mgr.nScene, SCENE_TITLE);
    EXPECT_EQ(mgr.nPrevScene, SCENE_CHALLENGE);
    for (int i = 0; i < 12; ++i) Frame();
    // Back on the title, the cursor rests on the challenge item again.
    EXPECT_EQ(Scene()->Items()[size_t(Scene()->Cursor())], MODE_CHALLENGE);
}

TEST_F(Title, WithoutSaveSlotsANewStoryGoesStraightToTheWorldMap)
{
    // Without save slots there is no slot step, so a new story leaves straight for the world map.
    SystemData().bSaveSlots = 0;
    Open();
    Frame(0, 1);
    RunUntilSceneChanges();
    EXPECT_EQ(mgr.nScene, SCENE_WORLDMAP);
    EXPECT_EQ(mgr.nPlayKind, PLAY_STORY);
}

TEST_F(Title, WithoutSaveSlotsThereIsNothingToContinue)
{
    SystemData().bSaveSlots = 0;
    Open();
    Press(kDirDown, 0);
    // Continue has nothing to load here: both the step and the scene stay at the menu.
    Frame(0, 1);
    Frame();
    EXPECT_EQ(Scene()->Step(), TITLE_MENU);
    EXPECT_EQ(mgr.nScene, SCENE_TITLE);
}

TEST_F(Title, SlotsRefuseTheWrongKindOfSlotAndCancelReturnsToTheMenu)
{
    TwoSlots slots;
    SetTitleSlots(&slots);
    Open();
    Frame(0, 1);  // new story
    Frame();
    ASSERT_EQ(Scene()->Step(), TITLE_NEW_SLOT);
    // The new-story list refuses a used slot and stays in TITLE_NEW_SLOT.
    Press(0, 1);  // slot 0 is used: refused
    EXPECT_EQ(Scene()->Step(), TITLE_NEW_SLOT);
    Press(0, 2);
    EXPECT_EQ(Scene()->Step(), TITLE_MENU);
    // Reopens new story, and down moves to slot 1, which is free.
    Press(0, 1);
    Press(kDirDown, 0);
    Press(0, 1);  // slot 1 is free
    EXPECT_EQ(slots.started, 1);
    RunUntilSceneChanges();
    EXPECT_EQ(mgr.nScene, SCENE_WORLDMAP);
}

TEST_F(Title, ADamagedSlotShowsWhyAndTheListStays)
{
    // A slot that reports damage is refused, and its problem text goes to an error box. Load is
    // never called for it.
    struct DamagedSlot : TwoSlots {
        bool Damaged(int slot) const override { return slot == 1; }
        std::string Problem(int) const override { return "broken"; }
    } slots;
    std::vector<std::string> boxes;
    SetErrorBoxHandler([&](const std::string& t) { boxes.push_back(t); });
    SetTitleSlots(&slots);
    Open();
    Press(kDirDown, 0);
    Press(0, 1);  // continue
    ASSERT_EQ(Scene()->Step(), TITLE_LOAD_SLOT);
    Press(kDirDown, 0);
    Press(0, 1);
    EXPECT_EQ(Scene()->Step(), TITLE_LOAD_SLOT);
    EXPECT_EQ(slots.loaded, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("broken"), std::string::npos);
    Press(kDirUp, 0);
    Press(0, 1);  // the good slot still loads
    EXPECT_EQ(slots.loaded, 0);
    // Reset here because the handler captures the local vector by reference.
    SetErrorBoxHandler(nullptr);
}

TEST_F(Title, QuitClosesTheGame)
{
    Open();
    Press(kDirUp, 0);
    // Up from the first item wraps to the last one, the quit item.
    Frame(0, 1);
    EXPECT_EQ(mgr.nGameMode, MODE_QUIT);
    EXPECT_TRUE(TakeCloseRequest());
}

// A game folder with two stages: one that plays and one without a hero.
struct FreePlay : Title {
    test::TempDir game;
    std::optional<test::ScopedCwd> cwd;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        Title::SetUp();
        cEdStage noHero = test::MinimalStage();
        noHero.vPutChara.clear();
        // Only the two stage files become chooser entries, not readme.txt. The test below expects
        // a-broken first.
        test::WriteBytes(game.Path() / "data/stg4/a-broken.stg4_840", WriteRecordBytes(noHero));
        test::WriteBytes(game.Path() / "data/stg4/b-meadow.stg4_840", WriteRecordBytes(test::MinimalStage()));
        test::WriteText(game.Path() / "data/stg4/readme.txt", "not a stage");
        cwd.emplace(game.Path());
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
        PlayRecord() = cPlayRecord{};
    }
    void TearDown() override
    {
        SetErrorBoxHandler(nullptr);
        cwd.reset();
        PlayRecord() = cPlayRecord{};
        Title::TearDown();
    }
    void OpenChooser()
    {
        Open();
        // Free play is the fourth item. Confirming it opens the chooser over the menu without
        // changing the step.
        for (int i = 0; i < 3; ++i) Press(kDirDown, 0);
        Press(0, 1);
        ASSERT_NE(Scene()->Chooser(), nullptr);
        EXPECT_EQ(mgr.nGameMode, MODE_FREE);
        EXPECT_EQ(Scene()->Step(), TITLE_MENU);
    }
};

TEST_F(FreePlay, AStageThatFailsToLoadShowsWhyAndTheGameGoesOn)
{
    OpenChooser();
    ASSERT_EQ(Scene()->Chooser()->Entries().size(), 2u);
    Press(0, 1);  // a-broken: no hero
    ASSERT_NE(Scene()->Chooser(), nullptr);
    // A failed load keeps the chooser open and shows one box. The game neither closes nor leaves
    // the title.
    EXPECT_EQ(Scene()->Chooser()->Current(), cStageChooser::State::Open);
    EXPECT_FALSE(TakeCloseRequest());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(mgr.nScene, SCENE_TITLE);

    Press(kDirDown, 0);
    Press(0, 1);  // b-meadow
    EXPECT_EQ(Scene()->Chooser(), nullptr);
    EXPECT_EQ(Scene()->Step(), TITLE_LEAVE);
    RunUntilSceneChanges();
    EXPECT_EQ(mgr.nScene, SCENE_PLAY);
    EXPECT_EQ(mgr.nPlayKind, PLAY_FREE);
    EXPECT_GE(CurrentStage().FindHero(), 0);
    EXPECT_EQ(PlayRecord().nStageNo, 1);
    EXPECT_FALSE(TakeCloseRequest());
}

TEST_F(FreePlay, CancellingTheChooserLeavesTheMenuAsItWas)
{
    OpenChooser();
    // Cancel closes the chooser, keeps the cursor on free play, and five more frames show no scene
    // change.
    Press(0, 2);
    EXPECT_EQ(Scene()->Chooser(), nullptr);
    EXPECT_EQ(Scene()->Step(), TITLE_MENU);
    EXPECT_EQ(Scene()->Items()[size_t(Scene()->Cursor())], MODE_FREE);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(mgr.nScene, SCENE_TITLE);
}

}  // namespace
}  // namespace ulv
