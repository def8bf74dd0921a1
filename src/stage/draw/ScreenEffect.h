// The screen effect of the play scene: at most one runs at a time and
// transforms the whole composed stage picture (slides, shakes, splits,
// waves, blinks, turns, closes like an iris, zooms, magnifies, pixelates).
// Its timeline and counters move once per play frame in the logic pass,
// which keeps a copy of what the frame shows; drawing reads only that copy.
#pragma once

#include "gfx/Surface.h"
#include "stage/world/CharaEffect.h"

#include <cstdint>
#include <functional>

namespace ulv {

class cDbEffectKind;

// Kinds of screen effects.
enum : int32_t {
    SEFF_NONE = 0,
    SEFF_MOVE = 1,      // 移動
    SEFF_SHAKE_H = 2,   // 振動（横）
    SEFF_SHAKE_V = 3,   // 振動（縦）
    SEFF_SPLIT_H = 4,   // 分割（横）
    SEFF_SPLIT_V = 5,   // 分割（縦）
    SEFF_WAVE_H = 6,    // 波（横）
    SEFF_WAVE_V = 7,    // 波（縦）
    SEFF_BLINK = 8,     // 点滅
    SEFF_ROTATE = 9,    // 回転
    SEFF_CIRCLE = 10,   // 円
    SEFF_ZOOM = 11,     // 拡大
    SEFF_LENS = 12,     // レンズ
    SEFF_MOSAIC = 13,   // モザイク
    SEFF_KINDS = 14,
};

class cScreenEffectRun {
public:
    int32_t nEffect = 0;  // entry of the screen effect list, 0 none
    int32_t nKind = SEFF_NONE;
    int32_t nParam[5] = {};
    int32_t nMode = EFFECT_FORWARD;
    int32_t bRepeat = 0;
    int32_t nHalf = 0;  // 0 first half, 1 the way back
    cEffectTimeline tl;
    int32_t nX = 0, nY = 0;    // 移動: where the picture is drawn
    double dShake = 0;         // 振動: the offset
    int32_t bShakeBack = 0;    // 振動: moving left (up)
    int32_t nPhase = 0;        // 波: degrees
    int32_t nBlink = 0;        // 点滅: frames counted
    int32_t bBlinkShown = 0;   // 点滅: the stage shows (the toggle)

    // Starts entry `number` of kind `e`; number 0 (or no entry) stops.
    void Start(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat);
    void Stop() { *this = cScreenEffectRun{}; }
    bool Running() const { return nEffect != 0; }
    // One frame on (not called while the play scene stands still). True
    // when the effect has finished (the caller stops it).
    bool Advance();
    // The value drawn this frame (the constant start value of a timer).
    double Value() const { return tl.bTimer ? tl.dStart : tl.dValue; }
};

// What drawing a screen effect needs besides the back buffer: the centre of
// the hero's picture on the screen, the background layers (点滅 hides the
// stage behind them) and a work surface that the effect keeps.
struct cScreenEffectScene {
    int32_t nHeroX = 320, nHeroY = 240;
    std::function<void(DDSURFACEDATA& back)> fnBackgrounds;
};

// Draws the effect over the composed back buffer (640 x 480).
void DrawScreenEffect(const cScreenEffectRun& run, DDSURFACEDATA& back, const cScreenEffectScene& scene,
                      DDSURFACEDATA& work);

}  // namespace ulv
