// The characters of a running stage: the hero (cHero), the placed and
// summoned characters including block characters (cChara), and what they
// share (cCharaBase): the collision box, speeds, knock-back, the ground
// state and the physics of one sub-step. Flows reach a character through
// cFlowChara; the movement commands set its speeds and the physics here
// move it.
#pragma once

#include "behaviour/FlowHost.h"
#include "stage/world/Activation.h"
#include "stage/world/Look.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ulv {

struct cStageWorld;
struct cEdChara;
class cBehaviour;

// Block-contact triggers offered to a character's flows.
enum : int {
    TRIG_BLOCK = 9,         // ブロックに当たった時
    TRIG_BLOCK_SIDE = 10,   // 自分の左右にブロックが当たった時
    TRIG_BLOCK_LEFT = 11,   // 自分の左にブロックが当たった時
    TRIG_BLOCK_RIGHT = 12,  // 自分の右にブロックが当たった時
    TRIG_BLOCK_VERT = 13,   // 自分の上下にブロックが当たった時
    TRIG_BLOCK_TOP = 14,    // 自分の上にブロックが当たった時
    TRIG_BLOCK_BOTTOM = 15, // 自分の下にブロックが当たった時
};
// Block-character triggers.
enum : int {
    TRIG_BLOCKCHARA = 5,      // ブロックキャラに当たった時
    TRIG_ON_BLOCKCHARA = 6,   // ブロックキャラに乗っている時
    TRIG_RIDDEN_BY_HERO = 16, // 主人公に乗られている時
    TRIG_RIDDEN = 17,         // キャラに乗られている時
};

// Results of the moves and the stage boundary.
enum : int {
    MOVE_INSIDE = 0,
    MOVE_OUTSIDE_SCROLL = 1,
    MOVE_IN_MARGIN = 2,
    MOVE_LEFT_AREA = 3,
    MOVE_LEFT_AREA_X = 4,  // MoveX's report of result 3
    MOVE_BELOW_STAGE = 5,
    MOVE_BELOW_EXTENT = 6,
    MOVE_DIES = 7,
    MOVE_REMOVED = 8,
};

// What a jump command gives the character's jump.
struct cJumpRecord {
    int32_t nMode = 0;          // 0 fixed, 1 held key, 2 by inertia (hero only)
    double dLaunch = 0;         // launch speed, dots per sub-step (negative rises)
    double dHighSpeed = 0;      // mode 2 thresholds, dots per sub-step
    double dLowSpeed = 0;
    int32_t nMaxHeight = 0;     // mode 2 heights, half blocks
    int32_t nBaseHeight = 0;
    int32_t nHold = 0;          // sub-steps the key lengthens the jump
    int32_t nSound = 0;         // 0: none
    int32_t bKeyHeld = 0;       // the hero's jump key this sub-step
    int32_t bLastSubStep = 0;   // last sub-step of the frame
    int32_t nWaited = 0;        // computer: sub-steps waited in the air
    int32_t bMade = 0;          // computer: the jump was made
    int32_t bDone = 0;          // computer: the command is over
};

// Parameters of the jump command by index: the height mode (0 fixed,
// 1 "高さがキーで調節できる", 2 "慣性移動速度に応じて高さを決定"), the hold
// time in frames, the height in half blocks (the maximum height in mode 2),
// the high and low speed thresholds of mode 2 in tenths of a dot per frame,
// and the base height of mode 2 in half blocks.
enum : int {
    JUMP_PARAM_MODE = 0,
    JUMP_PARAM_HOLD = 1,
    JUMP_PARAM_HEIGHT = 2,
    JUMP_PARAM_HIGH_SPEED = 3,
    JUMP_PARAM_LOW_SPEED = 4,
    JUMP_PARAM_BASE_HEIGHT = 5,
};

// A hit range in stage dots, closed on all sides.
struct cRange {
    double left = 0, top = 0, right = -1, bottom = -1;
    bool Overlaps(const cRange& o) const
    {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

// Where a hit range lies in the character's image at scale 1: its offset
// from the image's top-left corner and its size, in dots.
struct cRangeShape {
    int32_t x = 0, y = 0, w = 32, h = 32;
};

// Who summoned a character and how its hits count for that parent.
struct cSummonRecord {
    int32_t nParent = -1;       // serial of the summoner, -1 none
    uint8_t bCredit = 0;        // hits fire the attack triggers on the parent
    int32_t nValue = 0;         // the value handed to the parent's trigger
    uint8_t nAttackFlowId = 0;  // only parent flows with this ID answer (0 any)
};

// An attacker a character remembers after being hit, and the sub-steps
// before it may hit again.
struct cAttackerMemo {
    int32_t nSerial = 0;
    int32_t nLeft = 0;
};

class cCharaBase;
// The jump record of a jump command whose parameters are read through
// `param` (a missing one reads 0) for this character.
template <class ParamFn>
cJumpRecord MakeJumpRecord(ParamFn param, const cCharaBase& c, int sound);

class cCharaBase : public cFlowChara {
public:
    explicit cCharaBase(cStageWorld& world) : m_world(&world) {}

    int32_t nSerial = 0;
    bool bRemoved = false;
    // The palette entry it was made from (source 1 common, 2 stage; 0 none).
    uint8_t nPaletteSrc = 0;
    int16_t nPaletteNo = 0;
    int32_t nDir = 1;  // 1 right, 0 left
    int32_t nPlaceDir = 1;  // the direction it was placed with
    // Its clone value: its member index in a placed group, the repetition
    // of the summon that made it. Commands add their per-clone increments
    // (time, speed, angle, distance, radius, homing, warp) this many times.
    int32_t nClone = 0;
    uint32_t nOperator = 1;
    uint32_t nGroup = 1;

    double dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
    int32_t nWidth = 32, nHeight = 32, nBaseWidth = 32, nBaseHeight = 32;
    double vx = 0, vy = 0, ax = 0, ay = 0;
    double dDecel = 0;
    int32_t bDecelX = 1, bDecelY = 1;
    uint32_t bFlying = 0;
    uint8_t nFlyBlockMode = 1;
    uint32_t bScrollSync = 0;
    uint8_t bBlockChara = 0;
    int32_t nScale = 1;

    double kbx = 0, kby = 0, kbyPrev = 0;
    int32_t bKnock = 0;
    int32_t bNoGravity = 0;

    int32_t bHitLeft = 0, bHitRight = 0, bHitTop = 0, bHitBottom = 0;
    uint32_t nLastSide = 0;

    int32_t nUnderCell = -1;   // the cell under the feet, -1 none
    int32_t nLandedCell = -1;  // the cell last landed on
    int32_t nAir = 0;
    int32_t bFalling = 0;
    int32_t bJumping = 0, bJumpReleased = 0, nJumpTimer = 0;
    int32_t bFellOff = 0, bNoJump = 0, bKnockAir = 0;
    int32_t bRiding = 0;
    uint32_t nCarrier = 0;
    int32_t bDead = 0;
    int32_t nCrushGrace = 0;
    int32_t bOnScreen = 1;

    // What movement commands leave on the character for this sub-step.
    int32_t bDirFixed = 1;        // 向き固定: the facing does not follow movement
    int32_t bScreenPin = 0;       // drawn at a pinned screen position (a warp sets it)
    int32_t nPinLeft = 0, nPinTop = 0;  // the integer box position it is pinned at
    int32_t bMoveCancelled = 0;   // 移動の無効化 ran in this sub-step
    int32_t nAnimRequest = -1;    // basic animation asked for: 0 still, 1 move, 2/3 flying; -1 none
    int32_t nAnimRank = 0;        // 1 still, 2 move (the move request wins)
    double dPlaceX = 0, dPlaceY = 0;  // the centre it was created at

    // Block characters: the box at the start of the sub-step, the carrier's
    // box when the riding record was last refreshed, and being pushed.
    double dPrevLeft = 0, dPrevTop = 0, dPrevRight = 0, dPrevBottom = 0;
    double dRideLeft = 0, dRideTop = 0, dRideRight = 0, dRideBottom = 0;
    int32_t bPushedByBlock = 0;
    int32_t bActive = 1;  // its appearance conditions hold (the activation pass sets it)

    int32_t nHp = 10, nMaxHp = 10;
    int32_t nStatus[15] = {};

    // The image is 32 x scale dots square; the collision box lies inside it
    // at this offset (dots at the current scale).
    int32_t nImgOfsX = 0, nImgOfsY = 0;
    // The hit ranges: their place in the image at scale 1, and where they
    // are now (recomputed after every move).
    cRangeShape shapeContact, shapeShot, shapeItem;
    cRange rContact, rShot, rItem;
    // Combat: general invincibility (sub-steps left), the attackers it
    // remembers, and the invincible state (1 HP falls only by forced
    // changes, 2 shots pass through it as well).
    int32_t nInvincible = 0;
    std::vector<cAttackerMemo> vAttackers;
    int32_t nInvState = 0;
    int32_t nHitEffect = 0;  // the effect shown where its body attack lands, 0 none
    cSummonRecord summon;
    // The item it gives the hero when it dies: where its entry lives
    // (CARRY_* of stage/Item.h, 0 none) and its number there.
    uint8_t nCarryItemSrc = 0;
    int32_t nCarryItemNo = -1;
    cLook look;  // how it is drawn (kept by the stage drawing)

    cFlowSet flows;
    cCharaVars vars;
    cActivation act;
    // Set while its flows step (from the start of its flow step to its end):
    // a change to its flow list must then wait for the end of the step.
    int32_t bFlowsRunning = 0;
    // Flow changes of items taken while its flows ran, applied in order at
    // the end of its flow step (FlowOpExec.cpp).
    struct cQueuedFlowChange {
        cBehaviour* pBehaviour = nullptr;
        cFlowCmd cmd;
    };
    std::vector<cQueuedFlowChange> vQueuedFlowChange;

    // Builds the character from an entry with its centre at (cx, cy).
    void Create(int32_t serial, const cEdChara& e, double cx, double cy, int32_t clone = 0);

    // The box from the left and top edges, with the stage boundary.
    int UpdateBoxX();
    int UpdateBoxY();
    void SetCenterX(double x);
    void SetCenterY(double y);

    virtual int MoveX();
    virtual int MoveY();
    virtual void SetScale(int newScale, int oldScale, bool keepFeet);
    void ApplyGravity();
    void DecayKnockback();
    // Knock-back of impact `impact` (half blocks, signed) in direction
    // (dx, dy); a direction 0/0 pushes horizontally to `facing`.
    void Knockback(int impact, double dx, double dy, int facing);
    // The initial vy of a jump `h` dots high; 0 when no jump can be made.
    double LaunchSpeed(double h) const;
    // The time value of a jump launched at `v`.
    double JumpTime(double v) const;
    // Standing on a non-passable cell or riding a carrier.
    bool OnGround();
    // The base speeds of a sub-step before the flows add theirs: 0, or the
    // auto-scroll speed for a character synchronised with the scroll; the
    // per-sub-step flags start afresh.
    void ResetBaseSpeeds();
    // Remembers the box at the start of the sub-step.
    void SavePrevious();
    // The image rectangle in stage dots.
    double ImageLeft() const { return dLeft - nImgOfsX; }
    double ImageTop() const { return dTop - nImgOfsY; }
    int32_t ImageWidth() const { return 32 * nScale; }
    int32_t ImageHeight() const { return 32 * nScale; }
    // Recomputes the hit ranges for the current scale, then from the position.
    virtual void ScaleRanges(int scale);
    void UpdateRangesX();
    void UpdateRangesY();
    const cSummonRecord* GetSummonRecord() const { return summon.nParent >= 0 ? &summon : nullptr; }
    double CentreX() const { return dLeft + nWidth / 2; }
    double CentreY() const { return dTop + nHeight / 2; }

    void FireTrigger(int trigger);
    // A trigger with the other character it concerns (the rider of 16/17).
    void FireTrigger(int trigger, cCharaBase& object);
    int32_t SubSteps() const;
    cStageWorld& World() const { return *m_world; }
    bool IsHero() const { return m_hero; }

    // cFlowChara
    cFlowSet& FlowSet() override { return flows; }
    cCharaVars& Vars() override { return vars; }
    int32_t Serial() const override { return nSerial; }
    int Operator() const override { return static_cast<int>(nOperator); }
    int Facing() const override { return nDir; }
    int CloneValue() const override { return nClone; }
    int32_t Hp() const override { return nHp; }
    bool Removed() const override { return bRemoved; }
    bool Dead() const override { return bDead != 0; }
    int32_t Status(int what) const override;
    int32_t StateValue(int what) const override;
    bool Standing() const override;
    bool OnScreen() const override { return bOnScreen != 0; }
    cBox Box() const override;
    void PrepareMove(cCmdState& cs) override;
    // Animations a flow started: a command's lead-in starts here; they
    // pause, go on and end with the flow.
    void StartAnimation(const cAnimEntry& e, int32_t flowKey) override
    {
        look.StartLeadIn(e.nAnim, flowKey, e.nSkip, e.nRemain, e.nHold);
    }
    void PauseAnimations(int32_t flowKey) override { look.PauseCmdAnime(flowKey); }
    void ResumeAnimations(int32_t flowKey) override { look.ResumeCmdAnime(flowKey); }
    void RemoveAnimations(int32_t flowKey) override { look.RemoveCmdAnime(flowKey); }
    void BeginFlowFrame() override
    {
        ResetBaseSpeeds();
        bFlowsRunning = 1;
    }
    void ApplyQueuedFlowChanges() override;

protected:
    // The boundary kind: 2 characters, 1 the hero on foot, 0 the flying hero.
    virtual int BoundaryKind() const { return 2; }
    int BoundaryX();
    int BoundaryY();
    // One acceleration step towards 0 while decelerating.
    void Decelerate(double& a) const;

    cStageWorld* m_world;
    bool m_hero = false;
};

// A placed or summoned character (also a block character).
class cChara : public cCharaBase {
public:
    using cCharaBase::cCharaBase;
    // The jump command of a computer character.
    void Jump(cJumpRecord& jr);
};

// The hero: moved by the input, walled in by the screen while it scrolls
// by itself, and followed by the scroll axes.
class cHero : public cCharaBase {
public:
    explicit cHero(cStageWorld& world) : cCharaBase(world) { m_hero = true; }

    double dBrake = 0;  // extra braking of the current movement command
    int32_t bJumpDone = 0;  // the jump was processed in this sub-step
    int32_t nDeadReason = 0;
    // BlockSpecial / BlockItem state.
    int32_t nFootTimer = 0;
    uint8_t nFootAction = 0;
    double dFootParam = 0;
    int32_t nItemCool = 0;
    int32_t nItemCell = -1;
    // The box before a size change that set the crush grace, with the size
    // it had: put back when the new size would crush the hero within the
    // grace.
    struct cSavedBox {
        bool bSet = false;
        double dLeft = 0, dTop = 0;
        int32_t nScale = 1;
    } savedBox;
    void SaveBox() { savedBox = {true, dLeft, dTop, nScale}; }
    // Puts the saved box back (once): its place and its size, so that the
    // blocks are met by the box the hero had. Nothing when none is saved.
    void RestoreBox();

    int MoveX() override;
    void BeginFlowFrame() override
    {
        cCharaBase::BeginFlowFrame();
        bJumpDone = 0;
    }
    void Jump(cJumpRecord& jr);
    // The left and right screen edges while the horizontal axis
    // auto-scrolls or the hero flies.
    void ScreenEdgesX();
    // The top and bottom edges while the vertical axis auto-scrolls or the
    // hero flies; true when the bottom edge killed a hero on foot.
    bool ScreenEdgesY();

protected:
    int BoundaryKind() const override { return bFlying ? 0 : 1; }
};

template <class ParamFn>
cJumpRecord MakeJumpRecord(ParamFn param, const cCharaBase& c, int sound)
{
    cJumpRecord jr;
    const int32_t mode = param(JUMP_PARAM_MODE);
    jr.nMode = mode >= 0 && mode <= 2 ? mode : 0;
    const double n = c.SubSteps();
    jr.nHold = static_cast<int32_t>(std::clamp<int64_t>(int64_t{param(JUMP_PARAM_HOLD)} * c.SubSteps(), 0, INT32_MAX));
    jr.nMaxHeight = param(JUMP_PARAM_HEIGHT);
    jr.nBaseHeight = param(JUMP_PARAM_BASE_HEIGHT);
    jr.dHighSpeed = param(JUMP_PARAM_HIGH_SPEED) / (10 * n);
    jr.dLowSpeed = param(JUMP_PARAM_LOW_SPEED) / (10 * n);
    jr.dLaunch = c.LaunchSpeed(static_cast<double>(jr.nMaxHeight) * 16);
    jr.nSound = sound;
    return jr;
}

}  // namespace ulv
