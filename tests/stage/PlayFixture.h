// A play scene on a small stage built in the test: the frame driver, the
// scene manager and the process state it needs, reset around every test, and
// the arena most play tests start from.
#pragma once

#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "stage/PlayScene.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace ulv::test {

// A stage 20 x 15 with a floor on row 14 and the hero (3 HP, facing right)
// standing on it at column 3.
inline cEdStage ArenaStage()
{
    cEdStage s = SmallStage(20, 15, 1, 0.5);
    s.vPalBlock.resize(2);
    s.vPalChara.resize(2);
    s.vPalItem.resize(2);
    for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(SolidBlock(x, 14));
    cEdChara hero;
    hero.nOperator = 0;
    hero.nGroup = 0;
    hero.nImageNo = 1;
    hero.nPosX = 3;
    hero.nPosY = 13;
    hero.nDir = 1;
    hero.nMaxHP = 3;
    hero.nCarryItemNo = -1;
    s.vPutChara.push_back(hero);
    return s;
}

// Headless, seed 5, story play with 3 lives, fades of one frame; `Host`
// stands in for the application's frame host.
template <class Host>
struct PlaySceneFixtureWith : ::testing::Test {
    VirtualClock clock;
    Host host;
    cSceneManager manager{clock, host, [](int) { return std::unique_ptr<cScene>(); }};

    void SetUp() override
    {
        Input().Device(0).SetWords(0, 0);
        Process().bHeadless = true;
        Process().bFixedSeed = true;
        Process().nFixedSeed = 5;
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
        PlayRecord().nLives = 3;
        manager.nPrevScene = SCENE_TITLE;
        manager.nPlayKind = PLAY_STORY;
        manager.nFadeSteps = 90;  // fades of one frame
    }
    void TearDown() override
    {
        Input().Device(0).SetWords(0, 0);
        Process().bFixedSeed = false;
        CurrentStage() = cEdStage{};
        PlayRecord() = cPlayRecord{};
    }

    // Sets the stage up and runs the scene into its play state.
    std::unique_ptr<cPlayScene> Start(const cEdStage& stage)
    {
        CurrentStage() = stage;
        auto scene = std::make_unique<cPlayScene>(manager);
        for (int i = 0; i < 40 && scene->nState != PS_PLAY; ++i) scene->Frame();
        EXPECT_EQ(scene->nState, PS_PLAY);
        return scene;
    }
};

using PlaySceneFixture = PlaySceneFixtureWith<FrameHost>;

}  // namespace ulv::test
