// Shots and sword strokes: the attack objects of a running stage. A shot is
// fired in volleys by the shot command and moves by its movement kind until
// its life, its range, a block or a hit ends it; a sword stroke is a shot
// that does not move by itself but stays in front of (behind, above, below)
// the character swinging it and changes shape frame by frame. Both live in
// the world's shot list and are judged against characters and each other.
#pragma once

#include "stage/world/Chara.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ulv {

struct cStageWorld;
struct cEdShot;
struct cCmdState;
class cDbSwordType;

// Shot movement kinds (移動タイプ).
enum : int32_t {
    SHOT_STRAIGHT = 0,       // 直進
    SHOT_AIM_HERO = 1,       // 主人公を狙う
    SHOT_AIM_NEAREST = 2,    // 近いキャラを狙う
    SHOT_AIM_TARGET = 3,     // ターゲットを狙う
    SHOT_HOME_HERO = 4,      // 主人公へ誘導
    SHOT_HOME_NEAREST = 5,   // 近いキャラへ誘導（対象死亡時、誘導を無効化）
    SHOT_HOME_TARGET = 6,    // ターゲットへ誘導
    SHOT_HOME_NEAREST2 = 7,  // 近いキャラへ誘導（対象死亡時、対象を変更）
    SHOT_WAVE = 8,           // ウェーブ
    SHOT_FALL = 9,           // 落下
};

// Formations (フォーメーション).
enum : int32_t {
    FORM_LINE_A = 0,     // 直進A
    FORM_LINE_B = 1,     // 直進B
    FORM_SPREAD = 2,     // 拡散
    FORM_LIGHTNING = 3,  // 落雷
    FORM_EXPLOSION = 4,  // 爆発
    FORM_SURROUND = 5,   // 包囲
};

// The most shots alive at once on a stage; a volley that would pass it
// fires only what fits (reported once per stage).
constexpr int32_t kMaxLiveShots = 4096;

// What a shot takes from its command, per clone value where the command
// grows a value per clone.
struct cShotParams {
    int32_t nGraphic = 1;
    int32_t nZ = 0;
    uint8_t bHidden = 0;
    int32_t nGroup = 0;
    int32_t nScale = 1;
    int32_t nMoveKind = SHOT_STRAIGHT;
    int32_t nMove[3] = {};
    int32_t nAimSlot = 0;
    uint8_t bWithScroll = 0;
    uint8_t bFlying = 1;
    uint8_t bUseAccel = 0;
    uint8_t bUseRange = 0;
    uint8_t bStopAtRange = 0;
    uint8_t bUseLife = 0;
    uint8_t bBlockPass = 0;
    uint8_t bPierceChara = 0;
    uint8_t bPierceBlock = 0;
    uint8_t bCancel = 0;
    int32_t nVanish = 1;
    int32_t nPower = 0;
    int32_t nImpact = 0;
    int32_t nHitEffect = 0;
    uint8_t nHitItemSrc = 0;
    int32_t nHitItemNo = 0;
    uint8_t bCreditShooter = 0;
    int32_t nValue = 0;  // handed to the shooter's attack triggers
    uint8_t nAttackFlowId = 0;
};

class cShot {
public:
    int32_t nSerial = 0;
    bool bRemoved = false;
    bool bEnded = false;
    bool bMoving = true;  // false: a sword stroke
    int32_t nGroup = 0;
    int32_t nDir = 1;     // 1 right, 0 left
    int32_t nClone = 0;   // the clone value it was fired with
    int32_t bOnScreen = 1;
    // The range judgement reads with the flags above: kept beside them so
    // that judging a shot touches one cache line of it.
    cRange rRange;

    // Geometry: the box (dots, right = left + width - 1) and the shot range.
    double dLeft = 0, dTop = 0, dRight = 15, dBottom = 15;
    int32_t nWidth = 16, nHeight = 16;
    int32_t nScale = 1;
    cRangeShape shape;  // the range inside the box, at the current scale

    // Movement: the sub-step velocity (base + own), the own velocity, the
    // acceleration vector and its magnitude.
    double vx = 0, vy = 0;
    double vxOwn = 0, vyOwn = 0;
    double ax = 0, ay = 0;
    double dAccel = 0;
    uint8_t bAccelerating = 0;
    uint32_t bFlying = 1;
    double dSpeed = 0;  // S: the speed per sub-step it was fired with

    // Life and range counters (sub-steps left).
    int32_t nLife = 0;
    int32_t nRange = 0;

    // Movement-kind state.
    int32_t nMoveKind = SHOT_STRAIGHT;
    int32_t nMoveSteps = 0;  // sub-steps since launch
    int32_t nMoveStart = 0;  // sub-step at which turning or homing begins
    int32_t nMoveEnd = 0;    // sub-step at which homing ends
    uint8_t bMoveDone = 0;
    uint8_t bTurnBegun = 0;  // homing: the first turn was made
    double dWavePhase = 0;
    double dWaveLast = 0;    // the sine offset of the last sub-step
    double dPerpX = 0, dPerpY = 0;
    double dWaveVx = 0, dWaveVy = 0;  // the wave's part of the own velocity

    // Who fired it, its target at launch and whom it has already hit.
    int32_t nShooter = -1;
    int32_t nShooterOperator = 1;
    int32_t nTarget = -1;
    std::vector<int32_t> vHit;

    // Sword strokes: the sword type, the frame and sub-steps spent in it.
    int32_t nSwordType = 0;
    int32_t nSwordFrame = 0;
    int32_t nSwordSteps = 0;

    cShotParams p;

    // The box from the left and top edges; the range follows it.
    void UpdateBoxX();
    void UpdateBoxY();
    double CentreX() const { return dLeft + nWidth / 2; }
    double CentreY() const { return dTop + nHeight / 2; }
    bool HasHit(int32_t serial) const;
};

// The parameters a shot or sword stroke takes from its command, fired by
// `shooter` (its group when the command takes the shooter's group).
// Written in ShotParams.cpp: the one place that maps the command's
// switches onto shot behaviour.
cShotParams ShotParamsOf(const cEdShot& cmd, const cCharaBase& shooter);

// One object a formation places: its top-left corner and its velocity
// per frame, and the clone value of the repetition it belongs to.
struct cEmitPlace {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    int32_t nClone = 0;
    // The unit direction of the angle it was placed with, which the
    // velocity follows (kept also when the speed is 0).
    double ux = -1, uy = 0;
};

// Places a volley of objects of w x h dots for `shooter` by the command's
// formation, clones, angles, offsets and aim, calling `emit` for each in
// the order the formation gives. `inputDir` is the input direction the
// flow started with (direction choice 12). Draws random numbers only for a
// spread.
void PlaceVolley(cStageWorld& w, cCharaBase& shooter, const cEdShot& cmd, int32_t inputDir, int32_t objW, int32_t objH,
                 const std::function<void(const cEmitPlace&)>& emit);

// The shot command's volley: shots created from the command and appended
// to the world's shot list.
void FireVolley(cStageWorld& w, cCharaBase& shooter, const cEdShot& cmd, int32_t inputDir);

// One sub-step of a shot's own movement (movement kind, acceleration, life,
// facing, range); true when the shot ends. Sword strokes go to UpdateSword.
bool UpdateShot(cStageWorld& w, cShot& s);
// The moves of one sub-step after UpdateShot and gravity.
void MoveShotY(cStageWorld& w, cShot& s);
void MoveShotX(cStageWorld& w, cShot& s);
// Whether the shot touches a cell that stops shots of its group.
bool ShotHitsBlock(cStageWorld& w, const cShot& s);
// Keeps a shot inside the map on both axes and recomputes its box.
void KeepShotInMap(const cStageWorld& w, cShot& s);

// The living character (the hero or another) with this serial, or nullptr.
cCharaBase* LiveChara(cStageWorld& w, int32_t serial);

// Where a shot at (px, py) must head to meet `target`: the direction from
// the point to the target's image centre or, when the target moves with
// the auto-scroll and the shot does not, to the point where a shot of
// `speed` (dots per `steps` sub-steps) meets it; `speed` is then the length
// of that velocity. Without a meeting point it heads straight at the target.
struct cAimVector {
    double dx = 0, dy = 0;
    double speed = 0;
};
cAimVector AimVector(const cStageWorld& w, bool shotWithScroll, const cCharaBase& target, double px, double py,
                     double speed, double steps);

// Starts a sword stroke for `wielder` from the command.
void StartSword(cStageWorld& w, cCharaBase& wielder, const cEdShot& cmd);
// One sub-step of a stroke; true when it ends.
bool UpdateSword(cStageWorld& w, cShot& s);

}  // namespace ulv
