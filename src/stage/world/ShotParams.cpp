// The shot command's switches and values as a shot uses them. Several
// switches of the command record carry no name of their own; the table in
// docs/shot-switches.md says which behaviour each one holds.
#include "core/Report.h"
#include "data/ParamBlocks.h"
#include "stage/world/Shot.h"

#include <algorithm>

namespace ulv {

cShotParams ShotParamsOf(const cEdShot& cmd, const cCharaBase& shooter)
{
    cShotParams p;
    p.nGraphic = cmd.nGraphic;
    p.nZ = std::clamp<int32_t>(cmd.nZ, 0, 7);
    p.bHidden = cmd.bHidden;
    int32_t group = cmd.bShooterGroup ? static_cast<int32_t>(shooter.nGroup) : cmd.nGroup;
    if (group < 0 || group > 7) {
        ReportIndexError(group, 8, 4);
        group = 0;
    }
    p.nGroup = group;
    p.nScale = std::clamp<int32_t>(cmd.nShotScale == 0 ? 1 : cmd.nShotScale, 1, 10);
    p.nMoveKind = cmd.nMoveKind <= 9 ? cmd.nMoveKind : 0;
    std::copy(std::begin(cmd.nMove), std::end(cmd.nMove), std::begin(p.nMove));
    p.nAimSlot = std::min<int32_t>(cmd.nAimSlot, 3);
    p.bWithScroll = cmd.bWithScroll;
    p.bFlying = cmd.bFlag5 ? 0 : 1;
    p.bUseAccel = cmd.bUseAccel;
    p.bUseRange = cmd.bUseRange;
    p.bStopAtRange = cmd.bStopAtRange;
    p.bUseLife = cmd.bUseLife;
    p.bBlockPass = cmd.nBlockPass != 0;
    p.bPierceChara = cmd.nPierceChara == 1;
    p.bPierceBlock = cmd.nPierceBlock == 1;
    p.bCancel = cmd.bCancel;
    p.nVanish = std::clamp<int32_t>(cmd.nVanish, 1, 9);
    p.nPower = std::clamp<int32_t>(cmd.nPower, -999999, 999999);
    // Kept as given: the hit takes the target's resistance off first and
    // caps what is left at 20 half blocks.
    p.nImpact = cmd.nImpact;
    p.nHitEffect = std::max<int32_t>(cmd.nValue1, 0);
    p.nHitItemSrc = cmd.nHitItemSrc <= 2 ? cmd.nHitItemSrc : 0;
    p.nHitItemNo = cmd.nHitItemNo;
    p.bCreditShooter = cmd.bCreditShooter;
    p.nValue = cmd.nValue2;
    p.nAttackFlowId = cmd.nAttackFlowId <= 26 ? cmd.nAttackFlowId : 0;
    return p;
}

}  // namespace ulv
