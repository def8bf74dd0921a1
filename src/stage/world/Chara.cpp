/*
 * Runs the per-sub-step physics every character shares, plus the hero's own handling: creation
 * from an entry, box placement within the stage and scroll limits, speed changes from knock-back
 * and acceleration, gravity, jumps and scaling. A move goes MoveX/MoveY → UpdateBoxX/Y →
 * BoundaryX/Y. The boundary clamps the box according to the boundary kind; then the hero's scroll
 * axis follows and the hit ranges are placed again from the new edges. Most of it reads the shared
 * cStageWorld: its physics constants, scroll axes, block map and callbacks. ResetBaseSpeeds starts
 * each sub-step before flows add their speeds, and jumps rely on LaunchSpeed and OnGround.
 */
#include "stage/world/Chara.h"

#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/CharaEntry.h"
#include "behaviour/MovePrep.h"
#include "stage/world/HitRanges.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// Tolerance for deciding that a knock-back or acceleration has a sign, so rounding residue near 0
// does not cancel an opposing speed.
constexpr double kTiny = 1e-8;

// Counts v towards 0 by `step`; it stops at 0 instead of changing sign.
void TowardsZero(double& v, double step)
{
    // Example: v = 0.3 with step 0.5 gives 0, not -0.2; v = -1 with step 0.25 gives -0.75.
    if (v > 0) v = v - step > 0 ? v - step : 0;
    else if (v < 0) v = v + step < 0 ? v + step : 0;
}

}  // namespace

// nScale must be set before SetCenterX/Y, which use ImageWidth/Height (32 × scale). SavePrevious
// runs last so the previous box equals the created one.
void cCharaBase::Create(int32_t serial, const cEdChara& e, double cx, double cy, int32_t clone)
{
    const cPhysics& p = m_world->phys;
    nSerial = serial;
    nClone = clone;
    nPaletteSrc = e.nInheritSrc;
    nPaletteNo = e.nInheritNo;
    // Any non-zero operator code becomes 1.
    nOperator = e.nOperator == 0 ? 0 : 1;
    nGroup = e.nGroup;
    // A group outside 0..7 is reported and replaced by group 0.
    if (nGroup >= 8) {
        ReportIndexError(nGroup, 8, 4);
        nGroup = 0;
    }
    // Any non-zero entry direction faces right (1). nPlaceDir keeps the same value for
    // PrepareMove.
    nDir = nPlaceDir = e.nDir ? 1 : 0;
    bFlying = e.nFlying != 0;
    // nFlying 0 walks. Values 1..3 give block modes 0..2 and larger values clamp to 2;
    // StateValue(3) reports the mode + 1 back.
    nFlyBlockMode = static_cast<uint8_t>(std::clamp(e.nFlying - 1, 0, 2));
    bScrollSync = e.bScrollSync;
    bBlockChara = e.bBlockChara;
    // The entry's scale clamps to 1..10, the same range SetScale enforces.
    nScale = std::clamp<int32_t>(e.nGiant, 1, 10);
    SetupHitRanges(*this, e.nBoxMode);
    nMaxHp = nHp = e.nMaxHP;
    // The stop ease is a percentage spread over N×N, and Decelerate removes this much from an
    // acceleration each sub-step. Example: ease 50 with N = 5 gives 0.5 / 25 = 0.02.
    dDecel = e.nStopEase * 0.01 / (static_cast<double>(p.N) * p.N);
    nStatus[STATUS_MAXHP] = e.nMaxHP;
    nStatus[STATUS_MAXSP] = nStatus[STATUS_SP] = e.nMaxSP;
    nStatus[STATUS_CHARAID] = e.nCharaId;
    nStatus[STATUS_Z] = e.nZ;
    nStatus[STATUS_MARK] = e.nMarkNo;
    nStatus[STATUS_SIGHT] = e.nSight;
    nStatus[STATUS_BODYPOWER] = e.nBodyPower;
    // The body impact is signed (-20..20) in a byte of the entry.
    nStatus[STATUS_BODYIMPACT] = static_cast<int8_t>(e.nBodyImpact);
    nStatus[STATUS_DEFENCE] = e.nDefence;
    nStatus[STATUS_IMPACTRESIST] = e.nImpactResist;
    nStatus[STATUS_STOPEASE] = e.nStopEase;
    nStatus[STATUS_SCORE] = e.nScore;
    nHitEffect = e.nHitEffectNo;
    // Invincible states above 2 are capped at 2.
    nInvState = std::min<int32_t>(e.nInvincible, 2);
    bDirFixed = e.bDirFixed != 0;
    vx = vy = ax = ay = kbx = kby = kbyPrev = 0;
    look.FromEntry(e);
    // SetCenterX/Y run the boundary, so a centre outside the area is clamped at once. dPlaceX/Y
    // keep the requested centre, not the clamped one.
    SetCenterX(cx);
    SetCenterY(cy);
    dPlaceX = cx;
    dPlaceY = cy;
    SavePrevious();
}

// The centre named is the image's; the box sits inside the image at its
// offsets.
void cCharaBase::SetCenterX(double x)
{
    // Example: at scale 2 (image 64), centre 100 and offset 16 give dLeft = 100 - 32 + 16 = 84.
    dLeft = x - ImageWidth() / 2 + nImgOfsX;
    UpdateBoxX();
}

void cCharaBase::SetCenterY(double y)
{
    dTop = y - ImageHeight() / 2 + nImgOfsY;
    UpdateBoxY();
}

int cCharaBase::UpdateBoxX()
{
    dRight = dLeft + nWidth - 1;
    const int r = BoundaryX();
    // BoundaryX may have moved dLeft, so the right edge is derived again before the scroll follows
    // it and the ranges are placed.
    dRight = dLeft + nWidth - 1;
    cScrollAxis& sx = m_world->sx;
    // Only the hero drags the scroll, and only while the axis is not scrolling by itself.
    if (m_hero && !sx.bAuto) sx.Follow(dLeft, nWidth);
    UpdateRangesX();
    return r;
}

int cCharaBase::UpdateBoxY()
{
    dBottom = dTop + nHeight - 1;
    const int r = BoundaryY();
    // As in UpdateBoxX, the bottom edge is refreshed because BoundaryY may have moved dTop.
    dBottom = dTop + nHeight - 1;
    cScrollAxis& sy = m_world->sy;
    if (m_hero && !sy.bAuto) sy.Follow(dTop, nHeight);
    UpdateRangesY();
    return r;
}

// The range shapes are kept at scale 1 and placed at the current scale,
// so a new scale only needs them placed again.
void cCharaBase::ScaleRanges(int)
{
    UpdateRangesX();
    UpdateRangesY();
}

void cCharaBase::UpdateRangesX()
{
    // Block characters use the box itself for all three ranges; their shapes are not used.
    if (bBlockChara) {
        rContact.left = rShot.left = rItem.left = dLeft;
        rContact.right = rShot.right = rItem.right = dRight;
        return;
    }
    const double img = ImageLeft();
    auto place = [&](cRange& r, const cRangeShape& s) {
        // Example: image left 100 with shape x 4 and w 24 at scale 2 gives left 108 and right 108
        // + 48 - 1 = 155.
        r.left = img + static_cast<double>(s.x) * nScale;
        r.right = r.left + static_cast<double>(s.w) * nScale - 1;
    };
    place(rContact, shapeContact);
    place(rShot, shapeShot);
    place(rItem, shapeItem);
}

void cCharaBase::UpdateRangesY()
{
    if (bBlockChara) {
        rContact.top = rShot.top = rItem.top = dTop;
        rContact.bottom = rShot.bottom = rItem.bottom = dBottom;
        return;
    }
    const double img = ImageTop();
    auto place = [&](cRange& r, const cRangeShape& s) {
        r.top = img + static_cast<double>(s.y) * nScale;
        r.bottom = r.top + static_cast<double>(s.h) * nScale - 1;
    };
    place(rContact, shapeContact);
    place(rShot, shapeShot);
    place(rItem, shapeItem);
}

// Kind 0 clamps to the scroll limits. Kind 1 clamps to the inner limits and reports whether the
// box stands past the scroll limits. Other characters are clamped only to the stage extent and
// report which band they are in.
int cCharaBase::BoundaryX()
{
    const cScrollAxis& a = m_world->sx;
    const int kind = BoundaryKind();
    if (kind == 0) {
        // The max keeps the upper bound from falling below the lower one when the range is
        // narrower than the box, so std::clamp gets a valid range.
        dLeft = std::clamp<double>(dLeft, a.nMin, std::max<double>(a.nMin, a.nMax - nWidth));
        return MOVE_INSIDE;
    }
    if (kind == 1) {
        dLeft = std::clamp<double>(dLeft, a.nInnerMin, std::max<double>(a.nInnerMin, a.nInnerMax - nWidth));
        const double right = dLeft + nWidth - 1;
        return dLeft < a.nMin || right >= a.nMax ? MOVE_OUTSIDE_SCROLL : MOVE_INSIDE;
    }
    const double right = dLeft + nWidth - 1;
    if (dLeft < 0) {
        dLeft = 0;
        // Only this edge stops the horizontal speed; at the right extent vx is kept.
        vx = 0;
        return MOVE_LEFT_AREA;
    }
    if (right >= a.nExtent) {
        dLeft = a.nExtent - nWidth;
        return MOVE_LEFT_AREA;
    }
    if (dLeft < a.nInnerMin || right >= a.nInnerMax) return MOVE_IN_MARGIN;
    if (dLeft < a.nMin || right >= a.nMax) return MOVE_OUTSIDE_SCROLL;
    return MOVE_INSIDE;
}

int cCharaBase::BoundaryY()
{
    const cScrollAxis& a = m_world->sy;
    const int kind = BoundaryKind();
    if (kind == 0) {
        dTop = std::clamp<double>(dTop, a.nMin, std::max<double>(a.nMin, a.nMax - nHeight));
        return MOVE_INSIDE;
    }
    if (kind == 1) {
        dTop = std::clamp<double>(dTop, a.nInnerMin, std::max<double>(a.nInnerMin, a.nInnerMax - nHeight));
        const double bottom = dTop + nHeight - 1;
        return dTop < a.nMin || bottom >= a.nMax ? MOVE_OUTSIDE_SCROLL : MOVE_INSIDE;
    }
    const double bottom = dTop + nHeight - 1;
    // A box shorter than 320 dots that reaches the bottom extent is moved back up and reports
    // MOVE_BELOW_EXTENT, which MoveY turns into death or removal. A taller box is left in place
    // and reports MOVE_INSIDE.
    if (dTop >= 0 && bottom >= a.nExtent) {
        if (nHeight < 320) {
            dTop = a.nExtent - nHeight;
            return MOVE_BELOW_EXTENT;
        }
        return MOVE_INSIDE;
    }
    // Above the top, only a box shorter than 320 dots is clamped and has its vy stopped.
    if (dTop < 0 && nHeight < 320) {
        dTop = 0;
        vy = 0;
        return MOVE_LEFT_AREA;
    }
    // The bands are checked from the outside in: above the inner top is the margin, below the
    // inner bottom is below the stage, and then come the scroll limits.
    if (dTop < a.nInnerMin) return MOVE_IN_MARGIN;
    if (bottom >= a.nInnerMax) return MOVE_BELOW_STAGE;
    if (dTop < a.nMin) return MOVE_OUTSIDE_SCROLL;
    if (bottom >= a.nMax) return MOVE_LEFT_AREA_X;  // below the scroll limits
    return MOVE_INSIDE;
}

void cCharaBase::Decelerate(double& a) const { TowardsZero(a, dDecel); }

// Knock-back replaces the speed outright. Otherwise the acceleration, decelerated first when
// bDecelX is set, adds to it. The result is capped at ±Vmax before the move.
int cCharaBase::MoveX()
{
    const double vmax = m_world->phys.Vmax;
    if (kbx != 0) {
        vx = kbx;
    } else if (ax != 0) {
        if (bDecelX) Decelerate(ax);
        vx += ax;
    }
    vx = std::clamp(vx, -vmax, vmax);
    dLeft += vx;
    const int r = UpdateBoxX();
    // Result 3 is reported as 4, so MoveX's exit stays distinct from MoveY's result 3.
    return r == MOVE_LEFT_AREA ? MOVE_LEFT_AREA_X : r;
}

int cCharaBase::MoveY()
{
    const double vmax = m_world->phys.Vmax;
    // A flyer adds the knock-back to vy, and a walker pushed downward while on the ground drops
    // it. Otherwise vy becomes the new knock-back plus what the speed gained beyond the previous
    // one, so knock-back shares do not pile up. Example: kbyPrev -3, vy -2.5, kby -2.8 gives vy =
    // -2.8 + 0.5 = -2.3.
    if (kby != 0) {
        if (bFlying) {
            vy += kby;
        } else if (kby > 0 && OnGround()) {
            kby = 0;
        } else {
            vy = kby + (vy - kbyPrev);
        }
        kbyPrev = kby;
    }
    // Only flyers use the vertical acceleration, and only while not knocked back.
    if (kby == 0 && bFlying && ay != 0) {
        if (bDecelY) Decelerate(ay);
        vy += ay;
    }
    vy = std::clamp(vy, -vmax, vmax);
    dTop += vy;
    const int r = UpdateBoxY();
    // Leaving the area or reaching the bottom extent removes a flyer; falling below the stage or
    // the extent kills a walker.
    if (bFlying) return r == MOVE_LEFT_AREA || r == MOVE_BELOW_EXTENT ? MOVE_REMOVED : r;
    return r == MOVE_BELOW_STAGE || r == MOVE_BELOW_EXTENT ? MOVE_DIES : r;
}

void cCharaBase::ApplyGravity()
{
    // Gravity is skipped for flyers and riders, when it was turned off for this sub-step, and
    // during upward knock-back.
    if (bFlying || bRiding || bNoGravity || kby < 0) return;
    vy += m_world->phys.g;
}

void cCharaBase::DecayKnockback()
{
    // Knock-back falls by 1/T each sub-step and stops at 0.
    const double step = 1 / m_world->phys.T;
    TowardsZero(kbx, step);
    TowardsZero(kby, step);
}

// The impact is split between the axes in proportion to |dx| and |dy| (their sum, not the length).
// Each share c becomes the speed (sqrt(1 + 128·T·|c|) - 1) / (2T) with c's sign. Example: T = 1, c
// = 1 gives about 5.18.
void cCharaBase::Knockback(int impact, double dx, double dy, int facing)
{
    // A non-finite direction counts as no direction.
    if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
    if (dx == 0 && dy == 0) {
        // A stationary attacker or a stopped shot pushes along its facing.
        dx = facing ? 1 : -1;
    }
    const double T = m_world->phys.T;
    const double sum = std::fabs(dx) + std::fabs(dy);
    auto speed = [&](double d) {
        const double c = impact * d / sum;
        const double s = (std::sqrt(1 + 128 * T * std::fabs(c)) - 1) / (2 * T);
        return c > 0 ? s : c < 0 ? -s : 0.0;
    };
    kbx = speed(dx);
    kby = speed(dy);
    // Acceleration or vertical speed against the push is dropped. vx is left as it is, since MoveX
    // replaces it while kbx is non-zero.
    auto opposes = [](double k, double a) { return (k > kTiny && a < -kTiny) || (k < -kTiny && a > kTiny); };
    if (opposes(kbx, ax)) ax = 0;
    if (opposes(kby, ay)) ay = 0;
    if (opposes(kby, vy)) vy = 0;
    bKnock = 1;
}

double cCharaBase::LaunchSpeed(double h) const
{
    const cPhysics& p = m_world->phys;
    // No gravity, no height or no sensible number: no jump.
    if (!(p.g > 0) || !(h > 0) || !std::isfinite(h)) return 0;
    // v is the negative root of v² + g·v - 2·g·h = 0. Example: g = 1, h = 4 gives (-1 - sqrt(33))
    // / 2 ≈ -3.37.
    double v = (-p.g - std::sqrt(p.g * (p.g + 8 * h))) / 2;
    // Computer characters (operator 0) launch more slowly, scaled by 0.99 - 0.025·G.
    if (nOperator == 0) v *= 0.99 - 0.025 * p.G;
    return std::min(v, 0.0);
}

double cCharaBase::JumpTime(double v) const
{
    const cPhysics& p = m_world->phys;
    // With v negative, T - v/g adds the rise's |v|/g to T; without gravity the result is just T.
    return p.g > 0 ? p.T - v / p.g : p.T;
}

bool cCharaBase::OnGround()
{
    if (bRiding) return true;
    if (nUnderCell < 0) return false;
    cBlockMap& map = m_world->map;
    // Ground is the cell underfoot when it does not pass this character's group; solid and deadly
    // cells both count.
    return map.HitValue(map.GetCell(nUnderCell), static_cast<int>(nGroup)) != 0;
}

void cCharaBase::SetScale(int newScale, int oldScale, bool keepFeet)
{
    // Both scales clamp to 1..10, and equal values return at once, so a clamped change can do
    // nothing.
    newScale = std::clamp(newScale, 1, 10);
    oldScale = std::clamp(oldScale, 1, 10);
    if (newScale == oldScale) return;
    // The image offsets are their scale-1 values times the scale in force.
    const int32_t current = std::max(nScale, 1);
    // The picture's bottom is taken before the scale changes, for the case where keepFeet is
    // false.
    const double pictureBottom = ImageTop() + ImageHeight();
    // Each offset is divided back to scale 1 by the scale in force, then multiplied by the new
    // scale, and integer division drops the remainder. Example: offset 10 at scale 3 becomes
    // 10/3·2 = 6.
    nImgOfsX = nImgOfsX / current * newScale;
    nImgOfsY = nImgOfsY / current * newScale;
    nScale = newScale;
    nWidth = nBaseWidth * newScale;
    nHeight = nBaseHeight * newScale;
    // The feet stay where they were: the box's bottom edge, or in the other
    // scale mode the picture's, with the box at its offset inside it.
    if (keepFeet) dTop += static_cast<double>(oldScale - newScale) * nBaseHeight;
    else dTop = pictureBottom - ImageHeight() + nImgOfsY;
    // The new size goes through the boundary again, which may clamp it.
    UpdateBoxX();
    UpdateBoxY();
    ScaleRanges(newScale);
}

void cCharaBase::ResetBaseSpeeds()
{
    const cStageWorld& w = World();
    // The speed an axis scrolls by itself, 0 while it stands at a limit.
    auto scroll = [](const cScrollAxis& a) { return a.bAuto && !a.bAtLimit ? a.dSpeed : 0.0; };
    // Scroll sync carries the vertical axis only for flyers. The stage setting instead gives the
    // scroll speed only to a flying hero.
    bool syncX = bScrollSync != 0, syncY = bScrollSync != 0 && bFlying;
    if (w.set.bScrollCarriesFlyingHero) syncX = syncY = m_hero && bFlying;
    vx = syncX ? scroll(w.sx) : 0;
    // A walker's vy is kept, so gravity and falls carry over between sub-steps.
    if (bFlying) vy = syncY ? scroll(w.sy) : 0;
    bNoGravity = 0;
    bDecelX = bDecelY = 1;
    // The crush grace counts down here, once per sub-step.
    if (nCrushGrace > 0) --nCrushGrace;
    bMoveCancelled = 0;
    nAnimRequest = -1;
    nAnimRank = 0;
}

void cCharaBase::SavePrevious()
{
    dPrevLeft = dLeft;
    dPrevTop = dTop;
    dPrevRight = dRight;
    dPrevBottom = dBottom;
}

int32_t cCharaBase::SubSteps() const { return m_world->phys.N; }

void cCharaBase::FireTrigger(int trigger)
{
    // Nothing fires when the world has no trigger callback.
    if (m_world->fnTrigger) m_world->fnTrigger(*this, trigger);
}

void cCharaBase::FireTrigger(int trigger, cCharaBase& object)
{
    // Without a two-character callback, the trigger still fires without its object.
    if (m_world->fnTriggerWith) m_world->fnTriggerWith(*this, trigger, object);
    else FireTrigger(trigger);
}

int32_t cCharaBase::Status(int what) const
{
    // HP comes from nHp, not the status array; indices outside 0..14 read 0.
    if (what == STATUS_HP) return nHp;
    return what >= 0 && what < 15 ? nStatus[what] : 0;
}

int32_t cCharaBase::StateValue(int what) const
{
    switch (what) {
    case 1: return look.bTransparent;
    case 2: return bDirFixed;
    // A flyer reports 1..3 (its block mode + 1) and a walker 0, reversing Create's mapping.
    case 3: return bFlying ? nFlyBlockMode + 1 : 0;
    case 4: return nInvState;
    case 5: return nScale;
    case 6: return static_cast<int32_t>(bScrollSync);
    default: return 0;
    }
}

bool cCharaBase::Standing() const
{
    // Not flying, and either riding or having a cell underfoot while not falling, not jumping and
    // with no air count.
    return !bFlying && (bRiding || (nUnderCell >= 0 && !bFalling && !bJumping && nAir == 0));
}

cBox cCharaBase::Box() const
{
    // Right and bottom are exclusive here, one past the box's inclusive edges.
    return {ToInt(dLeft), ToInt(dTop), ToInt(dRight) + 1, ToInt(dBottom) + 1};
}

void cCharaBase::PrepareMove(cCmdState& cs)
{
    cMoveEnv env;
    env.nClone = CloneValue();
    env.nSubSteps = m_world->phys.N;
    env.dGravity = m_world->phys.g;
    env.nPlaceDir = nPlaceDir;
    // The launch function is bound to this character, so computed jump speeds include its
    // operator's slow-down.
    env.fnLaunch = [this](double h) { return LaunchSpeed(h); };
    ::ulv::PrepareMove(cs, env);
}

// A computer jump spans several calls: it waits for ground, launches, then stays in force until it
// lands, setting jr.bDone when over. With the simple-jump setting it launches at once if settled
// and ends in the same call.
void cChara::Jump(cJumpRecord& jr)
{
    const cStageWorld& w = World();
    // Without gravity (or without height) a jump would never come down.
    if (!(jr.dLaunch < 0)) {
        jr.bDone = 1;
        return;
    }
    auto start = [&] {
        if (jr.nSound && w.fnSound) w.fnSound(DatabaseSoundIndex(jr.nSound));
        vy = jr.dLaunch;
        bJumping = 1;
        bJumpReleased = 1;
        bRiding = 0;
        jr.bMade = 1;
    };
    if (w.set.bSimpleJump) {
        if (!bFalling && !bJumping && kbx == 0 && kby == 0 && nAir == 0) start();
        jr.bDone = 1;
        return;
    }
    if (jr.bMade) {
        if (OnGround()) {
            bJumping = 0;
            bJumpReleased = 0;
            jr.bDone = 1;
        }
        return;
    }
    if (!OnGround()) {
        // In the air, the command waits up to 4·N sub-steps for ground before it gives up.
        if (++jr.nWaited >= 4 * w.phys.N) jr.bDone = 1;  // given up
        return;
    }
    start();
}

int cHero::MoveX()
{
    // The brake pulls the acceleration towards 0 and stops at 0 if it would cross. Example: ax 0.3
    // with brake 0.5 gives 0.
    if (dBrake > 0 && ax != 0) {
        const double before = ax;
        ax += ax > 0 ? -dBrake : dBrake;
        if ((before > 0) != (ax > 0)) ax = 0;
    }
    return cCharaBase::MoveX();
}

void cHero::Jump(cJumpRecord& jr)
{
    const cStageWorld& w = World();
    const cPhysics& p = w.phys;
    // Runs at most once per sub-step (bJumpDone is cleared by BeginFlowFrame) and never while
    // flying.
    if (bFlying || bJumpDone) return;
    bJumpDone = 1;
    double launch = jr.dLaunch;
    // In mode 2 the height follows |ax|: the maximum at or above the high speed, a rise from the
    // base above the low speed, otherwise the base. The ×16 turns half blocks into dots. Example:
    // base 4, max 8, high 2, |ax| 1 gives 6 half blocks, 96 dots.
    if (jr.nMode == 2) {
        const double s = std::fabs(ax);
        double height = jr.nBaseHeight;
        if (jr.dHighSpeed > 0 && s >= jr.dHighSpeed) height = jr.nMaxHeight;
        else if (jr.dHighSpeed > 0 && s > jr.dLowSpeed)
            height = (jr.nMaxHeight - jr.nBaseHeight) * s / jr.dHighSpeed + jr.nBaseHeight;
        launch = LaunchSpeed(height * 16);
    }
    const bool keyMode = jr.nMode == 1 || jr.nMode == 2;
    // Releasing the key, or a no-jump block, within the hold time while still rising cuts vy to
    // 30% once; the press timer then restarts.
    if ((keyMode && !jr.bKeyHeld) || bNoJump) {
        if (nJumpTimer >= 1 && nJumpTimer <= jr.nHold && !bJumpReleased && !bNoJump && !bKnock && vy < 0) {
            vy *= 0.3;
            bJumpReleased = 1;
        }
        nJumpTimer = 0;
    } else if (jr.bKeyHeld) {
        if (nJumpTimer < INT32_MAX) ++nJumpTimer;
        // A hold time shorter than the press (0 in a fixed-height jump)
        // releases the jump at once but does not keep it from starting.
        if (nJumpTimer >= jr.nHold) bJumpReleased = 1;
        // A jump starts only within the first N sub-steps of a press and only from a settled
        // state. A rider launches only on the frame's last sub-step, 2% harder.
        if (!bFalling && nJumpTimer <= p.N && !bKnock && !bJumping && launch < 0) {
            bool jumped = false;
            if (bRiding) {
                if (jr.bLastSubStep) {
                    vy = 1.02 * launch;
                    jumped = true;
                }
            } else {
                vy = launch;
                jumped = true;
            }
            if (jumped) {
                bJumping = 1;
                bRiding = 0;
                if (jr.nSound && w.fnSound) w.fnSound(DatabaseSoundIndex(jr.nSound));
            }
        }
    }
    // Landing with no upward speed ends the jump state.
    if (OnGround() && vy >= 0) {
        bJumping = 0;
        bJumpReleased = 0;
    }
}

void cHero::RestoreBox()
{
    if (!savedBox.bSet) return;
    savedBox.bSet = false;
    // The size is restored first, so UpdateBoxX/Y clamp the saved place with the saved size. The
    // dTop shift that keepFeet makes is then overwritten.
    SetScale(savedBox.nScale, nScale, true);
    dLeft = savedBox.dLeft;
    dTop = savedBox.dTop;
    UpdateBoxX();
    UpdateBoxY();
}

void cHero::ScreenEdgesX()
{
    const cScrollAxis& sx = World().sx;
    // A box past the left edge is put on it; one past the right edge gets its left at screen width
    // minus box width minus one. The matching hit flag is set either way.
    if (sx.bAuto || bFlying) {
        if (dLeft - sx.dPos < 0) {
            bHitLeft = 1;
            dLeft = sx.dPos;
            UpdateBoxX();
        } else if (dRight - sx.dPos >= sx.nScreen) {
            bHitRight = 1;
            dLeft = sx.dPos + sx.nScreen - nWidth - 1;
            UpdateBoxX();
        }
    }
}

bool cHero::ScreenEdgesY()
{
    const cScrollAxis& sy = World().sy;
    if (sy.bAuto || bFlying) {
        if (dTop - sy.dPos < 0) {
            bHitTop = 1;
            dTop = sy.dPos;
            UpdateBoxY();
        } else if (dBottom - sy.dPos >= sy.nScreen) {
            bHitBottom = 1;
            dTop = sy.dPos + sy.nScreen - nHeight - 1;
            UpdateBoxY();
            // A hero on foot pushed up by the bottom edge reports true; a flyer is only held back.
            if (!bFlying) return true;
        }
    }
    return false;
}

}  // namespace ulv
