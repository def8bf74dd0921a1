// Creation of the scene object of each scene kind.
#pragma once

#include "core/Scene.h"
#include "core/SceneManager.h"

#include <memory>

namespace ulv {

std::unique_ptr<cScene> CreateScene(int kind, cSceneManager& manager);

}  // namespace ulv
