// The title menu scene.
#pragma once

#include "app/Scene.h"

namespace ulv {

class cTitleScene : public cScene {
public:
    void Frame() override {}
};

}  // namespace ulv
