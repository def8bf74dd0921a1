// The game's scenes driven frame by frame through the scene manager, in a
// scratch game folder: the display in one rule mode, the project's
// defaults, no system pictures (the scenes draw without them), fades of a
// few frames and the stage play scene headless.
#pragma once

#include "gfx/GfxTestUtil.h"

#include "TestGameData.h"

#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "audio/SoundTable.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "gfx/Fade.h"
#include "input/InputSystem.h"
#include "modes/ModeState.h"
#include "modes/Scenes.h"
#include "stage/PlayScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ulv::test {

struct MusicProbe : FrameHost {
    std::vector<std::pair<int, int>> requests;
    void PlayBgm(int slot, int id, bool) override { requests.emplace_back(slot, id); }
};

struct SceneFixture : ::testing::Test {
    VirtualClock clock;
    MusicProbe host;
    cSceneManager* self = nullptr;
    cSceneManager mgr{clock, host, [this](int kind) { return CreateScene(kind, *self); }};
    TempDir game;
    std::optional<ScopedCwd> cwd;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        self = &mgr;
        StartDisplay(AllRuleModes()[2]);
        DDResetFades();
        SystemData() = cSystemData{};
        SystemData().bMenuPicture = 0;
        WorldMap() = cWorldMap{};
        PlayRecord() = cPlayRecord{};
        OptionData() = cOptionData{};
        ModeState() = cModeState{};
        Sounds().Build({});
        Input().Device(0).Reset();
        Input().Device(0).SetWords(0, 0);
        TakeCloseRequest();
        Process().bHeadless = true;
        Process().bFixedSeed = true;
        Process().nFixedSeed = 3;
        mgr.nFadeSteps = 90;
        cwd.emplace(game.Path());
        ASSERT_TRUE(ReportOpen(game / "Report_Game.txt"));
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
    }
    void TearDown() override
    {
        mgr.DestroyAllScenes();
        SetErrorBoxHandler(nullptr);
        ReportOpen("");
        cwd.reset();
        SystemData() = cSystemData{};
        WorldMap() = cWorldMap{};
        PlayRecord() = cPlayRecord{};
        OptionData() = cOptionData{};
        ModeState() = cModeState{};
        CurrentStage() = cEdStage{};
        Process().bHeadless = false;
        Process().bFixedSeed = false;
        Process().bTestPlay = false;
        TakeCloseRequest();
        DDResetFades();
        DDRelease();
    }

    // One frame with these input words.
    void Frame(uint16_t dir = 0, uint16_t buttons = 0)
    {
        Input().Device(0).SetWords(dir, buttons);
        mgr.Frame();
    }
    // A press and its release.
    void Press(uint16_t dir, uint16_t buttons)
    {
        Frame(dir, buttons);
        Frame();
    }
    // Frames until the scene is `kind` (at most `limit`); true when it is.
    bool RunUntilScene(int kind, int limit = 60)
    {
        for (int i = 0; i < limit && mgr.nScene != kind; ++i) Frame();
        return mgr.nScene == kind;
    }
    // Frames until the menu scene of the current kind waits in `step`.
    template <class Scene>
    Scene* Open(int step = 1, int limit = 30)
    {
        for (int i = 0; i < limit; ++i) {
            if (auto* s = dynamic_cast<Scene*>(mgr.SceneObject(mgr.nScene)); s && s->Step() == step) return s;
            Frame();
        }
        return dynamic_cast<Scene*>(mgr.SceneObject(mgr.nScene));
    }
    // A playable stage file under data/stg4 (the name without version).
    void WriteStage(const std::string& name, const cEdStage& stage = MinimalStage())
    {
        WriteBytes(game.Path() / "data" / "stg4" / (name + ".stg4_840"), WriteRecordBytes(stage));
    }
    std::string ReportText() { return ReadText(game.Path() / "Report_Game.txt"); }
};

}  // namespace ulv::test
