// The scene that stands in for a mode whose screen the game does not have
// yet (world map, story menu, challenge, stage play, options): it says so
// and goes back to the title on a button or after a few seconds.
#pragma once

#include "modes/MenuScene.h"

namespace ulv {

class cComingLaterScene : public cMenuScene {
public:
    cComingLaterScene(cSceneManager& manager, int kind);

    // Frames the notice stays when no button is pressed.
    static constexpr int kShowFrames = 180;

private:
    void Notice();
    void Draw() override;
};

}  // namespace ulv
