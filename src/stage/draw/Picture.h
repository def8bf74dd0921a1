// The pictures (ピクチャーの表示) and running effects (エフェクトの実行) of
// the play scene: their settings from the command's parameters, where they
// stand on the screen, and the effect's animation. The play scene keeps
// them in lists; the logic pass counts their time, follows their anchors
// and steps the animations, drawing only shows them.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>
#include <vector>

namespace ulv {

struct cFlowCmd;
class cDbEffect;

// Where a picture or an effect stands (picture parameter 1, effect
// parameter 1).
enum : int32_t {
    PIC_SCREEN_CENTRE = 0,
    PIC_SELF_CENTRE = 1,
    PIC_HERO_CENTRE = 2,
    PIC_SCREEN_BLOCKS = 3,
    PIC_STAGE_BLOCKS = 4,
};

// a x percent / 100, rounded half away from zero, within int32.
int32_t ScaledSize(int64_t a, int64_t percent);

class cPicture {
public:
    int32_t nSerial = 0;  // tells this entry from the others in the list
    int32_t nPicture = 0;
    int32_t nPos = PIC_SCREEN_CENTRE;
    int32_t nX = 0, nY = 0, nDx = 0, nDy = 0;
    int32_t nWidth = 0, nHeight = 0;  // drawn size
    int32_t nLayer = 0;               // 0 behind the stage, 1 in front
    int32_t bScaled = 0;
    int32_t nDisplay = 0;
    int32_t nTime = 0;
    int32_t bStop = 0;
    int32_t bFixed = 0;
    int32_t nAnchor = -1;  // serial of the character it stands by (the hero's is 0), -1 none
    int32_t bHasId = 0;
    int32_t nId = 0;
    int32_t bFollow = 0;  // follows its anchor every frame (bPicFollow)
    int32_t bPlaced = 0;
    int32_t nPlacedX = 0, nPlacedY = 0;
    double dAnchorX = 0, dAnchorY = 0;  // the anchor's last centre, stage dots
    double dStageX = 0, dStageY = 0;    // the kept top-left corner in stage dots
    int32_t nScreenX = 0, nScreenY = 0; // where it stands this frame
    int32_t bFinished = 0;
    DDSURFACEDATA* pSurface = nullptr;  // the loaded picture (the stage drawing owns it)

    // A picture from a command's parameters and its loaded surface.
    static cPicture FromCommand(const cFlowCmd& cmd, DDSURFACEDATA* surface);
    // The top-left corner in stage dots for an anchor centre (positions 1, 2).
    void PlaceAt(double centreX, double centreY);

    void Draw(DDSURFACEDATA& back) const;
};

class cRunningEffect {
public:
    int32_t nEffect = 0;
    int32_t nLeft = 0, nTop = 0;  // stage dots
    int32_t nWidth = 0, nHeight = 0;
    int32_t nCellW = 0, nCellH = 0;
    int32_t bStop = 0;
    int32_t nFrame = 0;    // the animation frame shown
    int32_t nCounter = 0;  // frames it has shown
    int32_t nPattern = 0;
    int32_t bFinished = 0;
    int32_t nScreenX = 0, nScreenY = 0;
    DDSURFACEDATA* pSurface = nullptr;

    // Starts the animation of `entry` (its first frame's pattern).
    void Start(const cDbEffect& entry);
    // One frame of the animation; the effect finishes after its last frame
    // or at an end mark. A frame of time 0 shows for one frame.
    void Step(const cDbEffect& entry);

    void Draw(DDSURFACEDATA& back) const;
};

// Frames an effect's animation lasts (each frame at least one).
int64_t EffectFrames(const cDbEffect& entry);

}  // namespace ulv
