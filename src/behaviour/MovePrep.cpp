#include "behaviour/MovePrep.h"

#include "data/CmdKind.h"
#include "data/ParamBlocks.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// A non-negative sub-step count from a real number, saturating.
int32_t Count(double v)
{
    if (!(v > 0)) return 0;
    return v >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

bool TakesDistance(CmdKind k)
{
    return k == CmdKind::Straight || k == CmdKind::GroundTurn || k == CmdKind::Charge ||
           k == CmdKind::AvoidOffScreen || k == CmdKind::Homing;
}

}  // namespace

void PrepareMove(cCmdState& cs, const cMoveEnv& env)
{
    if (!cs.pCmd || !cs.pCmd->pMove) return;
    const cEdMove& mv = *cs.pCmd->pMove;
    const CmdKind kind = cs.pCmd->Kind();
    const int64_t clone = env.nClone;
    const int32_t N = std::max(env.nSubSteps, 1);
    cMovePrep& p = cs.prep;
    p = {};
    p.dSpeed = static_cast<double>(mv.nSpeed + mv.nSpeedInc * clone) * 0.1 / N;
    // A negative maximum counts by its size: the acceleration is held to ± it.
    if (mv.bAccel) p.dMaxSpeed = std::fabs(static_cast<double>(mv.nMaxSpeed)) * 0.1 / N;
    p.nDirCode = mv.nDir;

    if (kind == CmdKind::Homing)
        p.nHomingInterval = static_cast<int32_t>(std::clamp<int64_t>((mv.nHoming + mv.nHomingInc * clone) * N, 0, INT32_MAX));
    if (TakesDistance(kind) && mv.nSpecMode != 0) {
        const double d = static_cast<double>(mv.nDist + mv.nDistInc * clone) * (mv.nDistUnit == 1 ? 1 : 16);
        if (mv.nSpecMode == 1) {
            p.dSpeed = d / std::max(cs.nTotal, 1);  // a time of 0 is one sub-step
        } else if (p.dSpeed != 0) {
            cs.nTotal = Count(std::fabs(d / p.dSpeed));  // a speed of 0 keeps the time
        }
    }
    if (kind == CmdKind::Circle) {
        p.dRadius = static_cast<double>(std::clamp<int64_t>(mv.nHoming + mv.nHomingInc * clone, 0, 20)) * 16;
        const double base = (env.nPlaceDir == 1 && mv.bMirrorX) ? 180 : 0;
        p.dStartAngle = (base + static_cast<double>(mv.nAngle + mv.nAngleInc * clone)) * N;
        p.dEndAngle = (base + static_cast<double>(mv.nDist + mv.nDistInc * clone)) * N;
        const double span = std::fabs(p.dEndAngle - p.dStartAngle);
        if (mv.nSpecMode == 0) {
            p.dSpeed = span / std::max(cs.nTotal, 1) / N;  // angular speed per sub-step
        } else if (p.dSpeed != 0) {
            cs.nTotal = Count(std::fabs(span / p.dSpeed / N));
        }
    }
    if (kind == CmdKind::Jump) {
        const double v = env.fnLaunch ? env.fnLaunch(static_cast<double>(cs.pCmd->Param(2)) * 16) : 0;
        p.dSpeed = v;
        // The command lasts while the jump rises; without gravity one tick.
        int64_t ticks = 1;
        if (env.dGravity > 0 && std::isfinite(env.dGravity))
            ticks = static_cast<int64_t>(Count((N - v / env.dGravity) / N / 6)) + 1;
        cs.nTotal = static_cast<int32_t>(std::min<int64_t>(ticks * 6 * N, INT32_MAX));
    }
}

}  // namespace ulv
