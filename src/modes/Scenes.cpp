#include "modes/Scenes.h"

#include "modes/ComingLaterScene.h"
#include "modes/TitleScene.h"
#include "stage/PlayScene.h"

namespace ulv {

std::unique_ptr<cScene> CreateScene(int kind, cSceneManager& manager)
{
    switch (kind) {
    case SCENE_TITLE:
        return std::make_unique<cTitleScene>(manager);
    case SCENE_PLAY:
        return std::make_unique<cPlayScene>(manager);
    default:
        // The other scenes come with their modes; until then a scene that
        // says so stands in for them and leads back to the title.
        return std::make_unique<cComingLaterScene>(manager, kind);
    }
}

}  // namespace ulv
