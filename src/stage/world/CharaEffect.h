// A character effect running on one character: its timeline (a value
// moving from a start to an end, or a clock, or a timer), the play mode and
// repeat flag, and the kinds' counters. The logic pass advances it once per
// play frame and takes a snapshot of what the frame shows; drawing reads
// only that snapshot, so drawing never moves an effect on.
#pragma once

#include <cstdint>

namespace ulv {

class cDbEffectKind;

// Kinds of character effects.
enum : int32_t {
    CEFF_NONE = 0,
    CEFF_BURST = 1,     // 破裂
    CEFF_SPLIT_H = 2,   // 分割（横）
    CEFF_SPLIT_V = 3,   // 分割（縦）
    CEFF_WAVE_H = 4,    // 波（横）
    CEFF_WAVE_V = 5,    // 波（縦）
    CEFF_BLINK = 6,     // 点滅
    CEFF_ROTATE_A = 7,  // 回転A
    CEFF_ROTATE_B = 8,  // 回転B
    CEFF_TURN = 9,      // 回転（奥）
    CEFF_CIRCLE = 10,   // 円
    CEFF_GROW = 11,     // 拡大
    CEFF_LENS = 12,     // レンズ
    CEFF_TINT = 13,     // 色変化
    CEFF_HALF = 14,     // 半透明
    CEFF_MOSAIC = 15,   // モザイク
    CEFF_BLUR = 16,     // ぼかし
    CEFF_KINDS = 17,
};

// Play modes: forward, reversed, forward then reversed.
enum : int32_t { EFFECT_FORWARD = 0, EFFECT_REVERSED = 1, EFFECT_THERE_AND_BACK = 2 };

// The moving value of an effect, built from a kind and its parameters.
struct cEffectTimeline {
    double dValue = 0, dStart = 0, dEnd = 0, dStep = 0;
    int32_t bTimer = 0;
    double dCount = 0, dLimit = 0;
    // Screen effects end once the whole part of the value has passed the
    // end; character effects compare the value itself.
    int32_t bWholeEnd = 0;

    // Forward or reversed (start and end exchanged) for a character effect.
    static cEffectTimeline ForCharaEffect(int32_t kind, const int32_t param[5], bool reversed);
    // The same for a screen effect: kinds 1, 2, 3 and 8 are clocks.
    static cEffectTimeline ForScreenEffect(int32_t kind, const int32_t param[5], bool reversed);
    // One frame on; false once the timeline has run out.
    bool Advance();
};

// The tint a character's picture is drawn with under Direct3D: a diffuse
// colour and a colour operation of the textured copy. The effects apply it
// to the picture they draw; DirectDraw draws the picture untinted.
struct cBlendPair {
    int32_t bOn = 0;
    uint32_t nDiffuse = 0xFFFFFFFFu;
    int32_t nColorOp = 4;
};

// What one frame of a character effect shows.
struct cEffectShot {
    int32_t nKind = CEFF_NONE;
    double dValue = 0;
    int32_t nToggle = 0;  // blink and half transparency: the phase
    int32_t nPhase = 0;   // waves: the phase in degrees
    int32_t nParam[5] = {};
};

class cCharaEffectRun {
public:
    int32_t nEffect = 0;  // entry of the character effect list, 0 none
    int32_t nKind = CEFF_NONE;
    int32_t nParam[5] = {};
    int32_t nMode = EFFECT_FORWARD;
    int32_t bRepeat = 0;
    int32_t nHalf = 0;  // 0 first half, 1 the way back
    cEffectTimeline tl;
    int32_t k = 0, t = 0;  // phase, or blink counter and toggle

    // Starts entry `number` of kind `e`; number 0 (or no entry) stops.
    void Start(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat);
    void Stop() { *this = cCharaEffectRun{}; }
    bool Running() const { return nEffect != 0; }
    // What this frame shows, before the frame is counted.
    cEffectShot Shot() const;
    // Counts the frame just shown: counters and timeline. True when the
    // effect has finished (the caller clears it). Kind 0 never finishes.
    bool Advance();
};

}  // namespace ulv
