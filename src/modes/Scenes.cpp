/*
 * Turns a scene kind into a new scene object, and gives every play scene one shared object through
 * which it reads the story stage from the mode state, marks a give-up and starts free play again.
 * An unknown kind gives nullptr, so the caller must check the result.
 */
#include "modes/Scenes.h"

#include "modes/ChallengeScene.h"
#include "modes/FreePlay.h"
#include "modes/ModeState.h"
#include "modes/OptionScene.h"
#include "modes/StatusWindow.h"
#include "modes/StoryMenuScene.h"
#include "modes/TitleScene.h"
#include "modes/WorldMapRules.h"
#include "modes/WorldMapScene.h"
#include "stage/PlayModes.h"
#include "stage/PlayScene.h"

namespace ulv {

namespace {

// What the game modes tell the play scene: the story stage from the world
// map, the map's give-up, and free play starting again.
class cGameModes final : public cPlayModes {
public:
    // Empty when the mode state has no map entry; otherwise the world end and the stage key both
    // come from the same mapEntry.
    std::optional<cStoryStage> StoryStage() const override
    {
        const cModeState& modes = ModeState();
        if (!modes.bMapEntry) return std::nullopt;
        return cStoryStage{WorldEndOf(modes.mapEntry), StoryStageKey(modes.mapEntry)};
    }
    void GiveUp() override { ModeState().bGaveUp = true; }
    bool StartFreeAgain(const std::string& cp932Path, bool relative, bool testPlay) override
    {
        return StartFree(cp932Path, relative, testPlay);
    }
};

// A function-local static, so every play scene shares one object made on first use; it has no
// fields, and all its state lives in ModeState().
cGameModes& GameModes()
{
    static cGameModes modes;
    return modes;
}

}  // namespace

std::unique_ptr<cScene> CreateScene(int kind, cSceneManager& manager)
{
    switch (kind) {
    case SCENE_TITLE: return std::make_unique<cTitleScene>(manager);
    case SCENE_WORLDMAP: return std::make_unique<cWorldMapScene>(manager);
    case SCENE_STORYMENU: return std::make_unique<cStoryMenuScene>(manager);
    case SCENE_CHALLENGE: return std::make_unique<cChallengeScene>(manager);
    // Only the play scene gets the game modes and the status-bar drawing hook.
    case SCENE_PLAY: {
        auto play = std::make_unique<cPlayScene>(manager, GameModes());
        play->fnDrawStatus = DrawPlayStatus;
        return play;
    }
    case SCENE_OPTION: return std::make_unique<cOptionScene>(manager);
    default: return nullptr;
    }
}

}  // namespace ulv
