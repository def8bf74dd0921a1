#include "modes/Scenes.h"

#include "modes/ChallengeScene.h"
#include "modes/OptionScene.h"
#include "modes/StatusWindow.h"
#include "modes/StoryMenuScene.h"
#include "modes/TitleScene.h"
#include "modes/WorldMapScene.h"
#include "stage/PlayScene.h"

namespace ulv {

std::unique_ptr<cScene> CreateScene(int kind, cSceneManager& manager)
{
    switch (kind) {
    case SCENE_TITLE: return std::make_unique<cTitleScene>(manager);
    case SCENE_WORLDMAP: return std::make_unique<cWorldMapScene>(manager);
    case SCENE_STORYMENU: return std::make_unique<cStoryMenuScene>(manager);
    case SCENE_CHALLENGE: return std::make_unique<cChallengeScene>(manager);
    case SCENE_PLAY: {
        auto play = std::make_unique<cPlayScene>(manager);
        play->fnDrawStatus = DrawPlayStatus;
        return play;
    }
    case SCENE_OPTION: return std::make_unique<cOptionScene>(manager);
    default: return nullptr;
    }
}

}  // namespace ulv
