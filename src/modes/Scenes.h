// Creation of the scene object of each scene kind.
#pragma once

#include "app/Scene.h"

#include <memory>

namespace ulv {

std::unique_ptr<cScene> CreateScene(int kind);

}  // namespace ulv
