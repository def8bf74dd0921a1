// How a live shot moves each sub-step: its base velocity (the auto-scroll
// for shots that move with it), its movement kind (straight, aiming once,
// homing, a wave across its travel, falling), its acceleration, life and
// range, then the move itself within the map and the test against blocks.
#include "stage/world/Shot.h"

#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ulv {

void cShot::UpdateBoxX()
{
    dRight = dLeft + nWidth - 1;
    rRange.left = dLeft + shape.x;
    rRange.right = rRange.left + shape.w - 1;
}

void cShot::UpdateBoxY()
{
    dBottom = dTop + nHeight - 1;
    rRange.top = dTop + shape.y;
    rRange.bottom = rRange.top + shape.h - 1;
}

bool cShot::HasHit(int32_t serial) const { return std::find(vHit.begin(), vHit.end(), serial) != vHit.end(); }

namespace {

// A shot stays inside the map: past an edge it is put back flush with it.
void KeepInAxis(double& pos, int32_t size, int32_t extent)
{
    if (pos < 0) pos = 0;
    else if (pos + size - 1 >= extent) pos = static_cast<double>(extent) - size;
}

// The speed an axis scrolls by itself, 0 while it stands at a limit.
double ScrollSpeed(const cScrollAxis& a) { return a.bAuto && !a.bAtLimit ? a.dSpeed : 0.0; }

double ImageCentreX(const cCharaBase& c) { return ToInt(c.ImageLeft()) + c.ImageWidth() / 2; }
double ImageCentreY(const cCharaBase& c) { return ToInt(c.ImageTop()) + c.ImageHeight() / 2; }

bool TakesPart(const cCharaBase& c, int32_t group)
{
    return !c.bRemoved && !c.bDead && c.bActive && static_cast<int64_t>(c.nGroup) == group;
}

// The living character of `group` nearest to the shot's centre (the first
// of equals in list order, the hero first).
cCharaBase* Nearest(cStageWorld& w, const cShot& s, int32_t group)
{
    cCharaBase* best = nullptr;
    double bestDist = 0;
    auto consider = [&](cCharaBase& c) {
        if (!TakesPart(c, group)) return;
        const double dx = ImageCentreX(c) - s.CentreX(), dy = ImageCentreY(c) - s.CentreY();
        const double dist = dx * dx + dy * dy;
        if (!best || dist < bestDist) {
            best = &c;
            bestDist = dist;
        }
    };
    if (cHero* h = w.Hero()) consider(*h);
    for (size_t i = 0; i < w.charas.Size(); ++i) consider(w.charas[i]);
    return best;
}

// The character a turning or homing kind steers at this sub-step.
cCharaBase* SteerTarget(cStageWorld& w, const cShot& s)
{
    switch (s.nMoveKind) {
    case SHOT_AIM_HERO:
    case SHOT_HOME_HERO: {
        cHero* h = w.Hero();
        return h && !h->bRemoved ? h : nullptr;
    }
    case SHOT_AIM_NEAREST: return Nearest(w, s, s.p.nMove[1]);
    case SHOT_HOME_NEAREST:
    case SHOT_HOME_NEAREST2: return Nearest(w, s, s.p.nMove[2]);
    case SHOT_AIM_TARGET:
    case SHOT_HOME_TARGET: return LiveChara(w, s.nTarget);
    default: return nullptr;
    }
}

// Points the acceleration along (vx, vy); a zero direction keeps it.
void PointAccel(cShot& s, double vx, double vy)
{
    const double len = std::sqrt(vx * vx + vy * vy);
    if (!(len > 0)) return;
    s.ax = s.dAccel * vx / len;
    s.ay = s.dAccel * vy / len;
}

// Turns the shot towards a character with its launch speed. A shot that
// does not accelerate takes the new velocity at once; an accelerating one
// takes it only when turning begins and otherwise curves by its
// acceleration, which is pointed at the target.
void TurnTowards(cStageWorld& w, cShot& s, const cCharaBase& target, bool begin)
{
    const bool withScroll = s.p.bWithScroll != 0;
    const cAimVector v = AimVector(w, withScroll, target, s.CentreX(), s.CentreY(), s.dSpeed, 1);
    const double len = std::sqrt(v.dx * v.dx + v.dy * v.dy);
    // On the target's centre there is no way to turn: keep flying.
    if (!(len > 0)) return;
    const double vx = s.dSpeed * v.dx / len, vy = s.dSpeed * v.dy / len;
    if (!s.bAccelerating || begin) {
        s.vxOwn = vx;
        s.vyOwn = vy;
    }
    if (s.bAccelerating) PointAccel(s, v.dx, v.dy);
}

// The wave: the shot's centre swings A sin(phase) across the line it was
// fired along. The swing of each sub-step is carried in the own velocity
// for that sub-step only, on top of the velocity along the line.
void Wave(const cStageWorld& w, cShot& s)
{
    const double T = w.phys.T;
    const double amp = 16.0 * s.p.nMove[0];
    const double speed = s.p.nMove[1];
    auto offset = [&](double phase) { return amp * SimSinDeg(phase * speed / T); };
    double lateral = 0;
    if (s.nMoveSteps == 0) {
        // A wave of speed 0 would never advance: the shot flies straight.
        if (speed == 0) {
            s.bMoveDone = 1;
            return;
        }
        const double start = s.p.nMove[2] + (s.nDir ? 0 : 180);
        s.dWavePhase = T * (start / speed);
        const double across = SimAtan2Deg(s.vyOwn, s.vxOwn) - 90;
        s.dPerpX = SimCosDeg(across);
        s.dPerpY = SimSinDeg(across);
        s.dWaveLast = offset(s.dWavePhase);
        lateral = s.dWaveLast;
    } else {
        if (s.bMoveDone) return;
        s.dWavePhase += 1;
        const double now = offset(s.dWavePhase);
        lateral = now - s.dWaveLast;
        s.dWaveLast = now;
    }
    // The velocity along the line, without last sub-step's swing.
    const double fx = s.vxOwn - s.dWaveVx, fy = s.vyOwn - s.dWaveVy;
    double nx = fx + s.dPerpX * lateral, ny = fy + s.dPerpY * lateral;
    // The swing never turns the shot back along an axis it travels on.
    auto keepSign = [](double along, double& v) {
        if ((along > 0 && v < 0) || (along < 0 && v > 0)) v = 0;
    };
    keepSign(fx, nx);
    keepSign(fy, ny);
    s.dWaveVx = nx - fx;
    s.dWaveVy = ny - fy;
    s.vxOwn = nx;
    s.vyOwn = ny;
    if (s.bAccelerating) PointAccel(s, nx, ny);
}

void RunMoveKind(cStageWorld& w, cShot& s, double baseY)
{
    const int32_t steps = s.nMoveSteps;
    switch (s.nMoveKind) {
    case SHOT_AIM_HERO:
    case SHOT_AIM_NEAREST:
    case SHOT_AIM_TARGET:
        if (!s.bMoveDone && steps >= s.nMoveStart) {
            s.bMoveDone = 1;
            if (const cCharaBase* t = SteerTarget(w, s)) TurnTowards(w, s, *t, true);
        }
        break;
    case SHOT_HOME_HERO:
    case SHOT_HOME_NEAREST:
    case SHOT_HOME_TARGET:
    case SHOT_HOME_NEAREST2:
        if (steps >= s.nMoveStart && steps < s.nMoveEnd) {
            if (const cCharaBase* t = SteerTarget(w, s)) {
                TurnTowards(w, s, *t, !s.bTurnBegun);
                s.bTurnBegun = 1;
            }
        }
        break;
    case SHOT_WAVE: Wave(w, s); break;
    case SHOT_FALL:
        if (!s.bMoveDone && steps >= s.nMoveStart) {
            s.bMoveDone = 1;
            if (s.bFlying) {
                // From here gravity pulls it; it keeps its vertical speed.
                s.bFlying = 0;
                s.vy = baseY + s.vyOwn;
            }
        }
        break;
    default: break;
    }
    if (s.nMoveSteps < std::numeric_limits<int32_t>::max()) ++s.nMoveSteps;
}

}  // namespace

void KeepShotInMap(const cStageWorld& w, cShot& s)
{
    KeepInAxis(s.dLeft, s.nWidth, w.sx.nExtent);
    KeepInAxis(s.dTop, s.nHeight, w.sy.nExtent);
    s.UpdateBoxX();
    s.UpdateBoxY();
}

bool UpdateShot(cStageWorld& w, cShot& s)
{
    if (!s.bMoving) return UpdateSword(w, s);
    if (s.bEnded) return true;

    // Base velocity: 0, or the auto-scroll for shots that move with it
    // (none while the scroll carries only a flying hero).
    const bool withScroll = s.p.bWithScroll && !w.set.bScrollCarriesFlyingHero;
    const double baseX = withScroll ? ScrollSpeed(w.sx) : 0.0;
    const double baseY = withScroll ? ScrollSpeed(w.sy) : 0.0;
    s.vx = baseX;
    if (s.bFlying) s.vy = baseY;

    RunMoveKind(w, s, baseY);

    if (s.bAccelerating) {
        s.vxOwn += s.ax;
        // Under gravity the vertical acceleration goes into vy as it moves.
        if (s.bFlying) s.vyOwn += s.ay;
    }
    s.vx += s.vxOwn;
    if (s.bFlying) s.vy += s.vyOwn;

    if (s.p.bUseLife) {
        if (s.nLife <= 0) return true;
        --s.nLife;
    }
    if (s.vx != 0) s.nDir = s.vx >= 0 ? 1 : 0;

    if (s.p.bUseRange) {
        if (s.nRange > 0) {
            --s.nRange;
        } else if (!s.p.bStopAtRange) {
            return true;
        } else {
            // It stops where its range ends and stays, carried only by the scroll.
            s.vxOwn = s.vyOwn = 0;
            s.ax = s.ay = 0;
            s.bAccelerating = 0;
            s.nMoveKind = SHOT_STRAIGHT;
            s.dWaveVx = s.dWaveVy = 0;
            s.vx = baseX;
            s.vy = baseY;
        }
    }
    return false;
}

void MoveShotY(cStageWorld& w, cShot& s)
{
    const double vmax = w.phys.Vmax;
    s.vy += s.ay;
    s.vy = std::clamp(s.vy, -vmax, vmax);
    s.dTop += s.vy;
    KeepInAxis(s.dTop, s.nHeight, w.sy.nExtent);
    s.UpdateBoxY();
}

void MoveShotX(cStageWorld& w, cShot& s)
{
    const double vmax = w.phys.Vmax;
    s.vx += s.ax;
    s.vx = std::clamp(s.vx, -vmax, vmax);
    s.dLeft += s.vx;
    KeepInAxis(s.dLeft, s.nWidth, w.sx.nExtent);
    s.UpdateBoxX();
}

bool ShotHitsBlock(cStageWorld& w, const cShot& s)
{
    if (s.p.bBlockPass) return false;
    cBlockMap& map = w.map;
    const int group = s.nGroup;
    auto dot = [](double v, int32_t extent) { return std::clamp(ToInt(v), 0, std::max(extent - 1, 0)); };
    const int32_t left = dot(s.dLeft, map.ExtentX()), right = dot(s.dRight, map.ExtentX());
    const int32_t top = dot(s.dTop, map.ExtentY()), bottom = dot(s.dBottom, map.ExtentY());
    if (s.nWidth <= 32) {
        int value = 0;
        map.CornerCell(left >> 5, top >> 5, right >> 5, bottom >> 5, group, &value);
        return value != 0;
    }
    // A wide shot: every cell under it, one probe each 32 dots and one on
    // the far edges.
    auto probes = [](int32_t from, int32_t to, auto&& f) {
        for (int64_t p = from; p < to; p += 32)
            if (f(static_cast<int32_t>(p))) return true;
        return f(to);
    };
    return probes(top, bottom, [&](int32_t y) {
        return probes(left, right, [&](int32_t x) {
            cBlockCell* cell = map.CellAt(x >> 5, y >> 5);
            return cell && map.HitValue(*cell, group) != 0;
        });
    });
}

}  // namespace ulv
