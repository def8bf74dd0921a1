#include "modes/Scenes.h"

#include "modes/TitleScene.h"

namespace ulv {

std::unique_ptr<cScene> CreateScene(int kind)
{
    switch (kind) {
    case SCENE_TITLE:
        return std::make_unique<cTitleScene>();
    default:
        // The other scenes come with their modes; until then a scene that
        // shows nothing stands in for them.
        return std::make_unique<cScene>();
    }
}

}  // namespace ulv
