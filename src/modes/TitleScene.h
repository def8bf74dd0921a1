// The title menu scene.
#pragma once

#include "app/Scene.h"
#include "gfx/Surface.h"

namespace ulv {

class cTitleScene : public cScene {
public:
    void Frame() override;

private:
    // The picture behind the title when the game has no title picture.
    void MakeStandInPicture();

    DDSURFACEDATA m_standIn;
};

}  // namespace ulv
