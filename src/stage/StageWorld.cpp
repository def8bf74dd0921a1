/*
 * Derives the physics constants from a hit level and gravity, and copies the physics switches from
 * the system data. SetStage resets the world for a new stage in a fixed order: physics, then the
 * map, then the scroll axes, which read the map's stride and shift and phys.T.
 */
#include "stage/StageWorld.h"

#include "data/Stage.h"
#include "data/SystemData.h"

#include <algorithm>
#include <cmath>

namespace ulv {

cPhysics cPhysics::For(int32_t level, double gravity)
{
    cPhysics p;
    const int32_t L = std::clamp(level, 1, 19);
    // Example: level 13 gives N = T = 3 and Vmax = 60 / 3 = 20; level 4 gives N = 4 and Vmax = 24
    // / 4 = 6, so levels up to 10 always give 6.
    p.N = L > 10 ? L - 10 : L;
    p.T = p.N;
    p.Vmax = (L > 10 ? 60.0 : 6.0 * p.N) / p.N;
    // A non-finite gravity becomes 0.
    p.G = std::isfinite(gravity) ? gravity : 0.0;
    // Example: G 1.0 with T 3 gives g of about 0.111.
    p.g = p.G / (p.T * p.T);
    p.A = 8 * p.N;
    return p;
}

cPhysicsSettings cPhysicsSettings::FromSystem()
{
    const cSystemData& s = SystemData();
    cPhysicsSettings p;
    p.bLandUpward = s.bLandUpward;
    p.bKeepKnockAtCeiling = s.bKeepKnockAtCeiling;
    p.bSimpleGround = s.bSimpleGround;
    p.bProtectFixedBlocks = s.bProtectFixedBlocks;
    p.bOverlapAll = s.bOverlapAll;
    p.bSimpleJump = s.bSimpleJump;
    p.nScaleMode = s.nScaleMode;
    p.bScrollCarriesFlyingHero = s.bScrollCarriesFlyingHero;
    return p;
}

void cStageWorld::SetStage(const cEdStage& stage)
{
    phys = cPhysics::For(stage.nHitLevel, stage.dGravity);
    map.SetStage(stage);
    sx.Setup(0, 640, stage.nWidth);
    sy.Setup(1, 480, stage.nHeight);
    // Valid only after map.SetStage above.
    sx.nStride = map.Stride();
    sx.nShift = map.Shift();
    sx.SetAuto(stage.nScrollKindX != 0, stage.nScrollSpeedX, phys.T);
    sy.SetAuto(stage.nScrollKindY != 0, stage.nScrollSpeedY, phys.T);
    sx.SetLimits(stage.bLimitLeft, stage.bLimitRight, stage.nLimitLeft, stage.nLimitRight);
    sy.SetLimits(stage.bLimitTop, stage.bLimitBottom, stage.nLimitTop, stage.nLimitBottom);
    heroes.clear();
    charas.Clear();
    serials.Reset();
}

}  // namespace ulv
