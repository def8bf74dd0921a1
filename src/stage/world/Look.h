// How one character looks on the screen: its picture (image kind, number
// and animation), the animation player and the action it shows, the running
// character effect, the hidden and mark flags, the HP and SP gauges, the
// death animation and the image rectangle of the last drawn frame. The
// stage drawing's logic pass keeps it up to date every play frame; the
// render pass only reads it.
#pragma once

#include "stage/world/AnimPlayer.h"
#include "stage/world/CharaEffect.h"

#include <cstdint>

namespace ulv {

struct cEdChara;

// Basic animations of an animation set, by what the character does.
enum : int32_t {
    ACT_STAND = 0,     // 立ち
    ACT_MOVE = 1,      // 移動
    ACT_FLY = 2,       // 飛行
    ACT_FLY_MOVE = 3,  // 飛行移動
};

// Stages of a death animation.
enum : int32_t {
    DEATH_NONE = 0,
    DEATH_EFFECT = 1,  // the death effect plays
    DEATH_WAIT = 2,    // the hero: a further second after the effect
    DEATH_DONE = 3,    // over: a computer character is removed
};

// The HP or SP bar shown for a while after the value changed.
struct cGauge {
    int32_t nShow = 0;     // frames it is still shown
    int32_t nLength = 0;   // dots of the value, 0..50
    double dPending = 0;   // dots of a change still draining (negative: a gain)
    double dDrain = 0;     // dots the pending part drains per frame
    int32_t nLastValue = 0;
    int32_t nLastMax = 0;
};

// Gauge length in dots of `value` out of `max` (0 when the maximum is 0).
int32_t GaugeLength(int64_t value, int64_t max);

struct cLook {
    // The picture.
    uint8_t nImageKind = 1;
    int16_t nImageNo = 0;
    int16_t nAnimeOfs = 0;   // added to every pattern ("ズレ")
    int16_t nAnimeSet = 0;   // entry of the animation sets
    int16_t nBoundSet = -1;  // the set the player plays from
    uint8_t bAttached = 0;   // readied by the stage drawing
    cAnimPlayer anim;
    int32_t nPattern = 0;        // the pattern of this frame
    int32_t nAction = ACT_STAND;
    int32_t nRequestAnime = -1;  // an animation a command asked for, -1 none
    // An animation of the database's list played over the action's: one
    // that アニメの実行 starts, for its own length (its frames up to the
    // first control frame), or a command's lead-in, for the time its flow
    // gives it. It carries the key of the flow that started it: ending,
    // restarting or removing that flow removes it, pausing the flow holds it
    // where it stands until the flow goes on.
    int32_t nCmdAnime = -1;     // -1 none
    int32_t nCmdAnimeKey = -1;  // the starting flow's key (-1 outside a flow)
    int32_t nCmdBound = -1;     // the animation cmdAnim was started on
    int32_t nCmdLeft = 0;       // frames it still shows; -1 until bound: its own length
    int32_t nCmdSkip = 0;       // frames it starts into
    int32_t nCmdHold = 0;       // a lead-in's hold: its command's time in frames
    uint8_t bCmdPaused = 0;
    cAnimPlayer cmdAnim;

    // アニメの実行: the animation already playing goes on.
    void StartCmdAnime(int32_t anime, int32_t key);
    // A command's lead-in: started afresh, `skip` frames in, for `frames`
    // frames (and the hold of a held picture).
    void StartLeadIn(int32_t anime, int32_t key, int32_t skip, int32_t frames, int32_t hold);
    void PauseCmdAnime(int32_t key);
    void ResumeCmdAnime(int32_t key);
    void RemoveCmdAnime(int32_t key);
    void ClearCmdAnime();

    // Presentation.
    int32_t bHidden = 0;      // hidden by a command: only its effects draw
    int32_t bInactive = 0;    // outside activation: drawn as hidden
    uint8_t bMark = 0;
    uint8_t bTransparent = 0;
    uint8_t nFlashColour = 0;  // palette colour it flashes in while invincible (Direct3D), 0 none
    uint8_t nSightShape = 0;  // 0 the whole screen .. 4 a square ahead
    int16_t nDeathEffect = 0; // entry of the character effects, 0 none
    int16_t nAppearEffect = 0;
    int32_t bInvincible = 0;  // shows the set's invincible animations
    cCharaEffectRun effect;
    cEffectShot shot;  // what the effect shows this frame

    cGauge hp, sp;

    int32_t bDrawn = 1;  // the picture shows this frame
    int32_t nDeath = DEATH_NONE;
    int32_t nDeathWait = 0;

    // The image rectangle on the screen of this frame.
    int32_t nImgX = 0, nImgY = 0, nImgW = 0, nImgH = 0;

    // The picture and presentation settings of a character entry.
    void FromEntry(const cEdChara& e);
};

}  // namespace ulv
