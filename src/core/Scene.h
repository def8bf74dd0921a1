// The scenes of the game (title, world map, story menu, challenge, stage
// play, options) and the base class they share.
#pragma once

namespace ulv {

enum SceneKind : int {
    SCENE_TITLE = 0,
    SCENE_WORLDMAP = 1,
    SCENE_STORYMENU = 2,
    SCENE_CHALLENGE = 3,
    SCENE_PLAY = 4,
    SCENE_OPTION = 5,
};
constexpr int kSceneKinds = 6;

enum PlayKind : int { PLAY_STORY = 0, PLAY_CHALLENGE = 1, PLAY_FREE = 2, PLAY_REPLAY = 3 };

// One scene. The scene manager calls only Frame (and the destructor); a scene
// runs its own Init on its first frame, and Enter/Leave as its opening and
// closing steps.
class cScene {
public:
    virtual ~cScene() = default;
    virtual void Frame() {}
    virtual void Init() {}
    virtual void Enter() {}
    virtual void Leave() {}
};

}  // namespace ulv
