/*
 * Turns a stage's settings into the world's starting state. SetStage derives the physics
 * constants, loads the block map, sets up both scroll axes and empties every object list and the
 * serial counter. PlaceCharas then creates the hero and, for each other placement, one object per
 * group member from MemberCentres, each object taking the next serial. SetStage has to run first,
 * because it clears heroes and charas and resets serials, so running it afterwards would discard
 * what PlaceCharas made.
 */
#include "stage/world/StageWorld.h"

#include "data/CharaEntry.h"
#include "data/Stage.h"
#include "data/SystemData.h"

#include <algorithm>
#include <cmath>

namespace ulv {

cPhysics cPhysics::For(int32_t level, double gravity)
{
    cPhysics p;
    // Levels above 10 repeat the sub-step counts of 1..10 but get a speed limit of 60/N instead of
    // 6. For example, L=13 with G=0.9 gives N=3, Vmax=20, g=0.1 and A=24, while L=3 gives N=3,
    // Vmax=6 and A=24; a level of 0 is first clamped to 1.
    const int32_t L = std::clamp(level, 1, 19);
    p.N = L > 10 ? L - 10 : L;
    p.T = p.N;
    p.Vmax = (L > 10 ? 60.0 : 6.0 * p.N) / p.N;
    p.G = std::isfinite(gravity) ? gravity : 0.0;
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
    p.bTurnAllModes = s.bTurnAllModes;
    p.bNoAxisLock = s.bNoAxisLock;
    p.bChargeAngleMode = s.bChargeAngleMode;
    p.bEdgeTurnMode = s.bEdgeTurnMode;
    p.bBlockCharaKeepKnock = s.bBlockCharaKeepKnock;
    p.bUnembedAllSides = s.bUnembedAllSides;
    p.bBlockCharaLandAlt = s.bBlockCharaLandAlt;
    // Unlike the fields above, which are copied as they stand, this one is reduced to 0 or 1.
    p.bLightningSizeStep = s.nSysOpt39 != 0;
    return p;
}

std::vector<cPoint> MemberCentres(const cEdChara& e, double cx, double cy)
{
    // A zero or negative nCharaOpt6 still gives one member. Example: nCharaOpt6=3, nCharaOpt7B=40
    // and nCharaOpt7A=10 on a left-facing entry with nCharaOpt7C set gives x = cx-10, cx+30,
    // cx+70.
    const int count = std::max<int>(e.nCharaOpt6, 1);
    const bool left = e.nDir == 0;
    const double offX = (left && e.nCharaOpt7C) ? -e.nCharaOpt7A : e.nCharaOpt7A;
    const double offY = (left && e.nCharaOpt8C) ? -e.nCharaOpt8A : e.nCharaOpt8A;
    std::vector<cPoint> out;
    for (int i = 0; i < count; ++i)
        out.push_back({cx + i * static_cast<double>(e.nCharaOpt7B) + offX, cy + i * static_cast<double>(e.nCharaOpt8B) + offY});
    return out;
}

void cStageWorld::PlaceCharas(const cEdStage& stage, const cEdChara* heroEntry)
{
    const int heroIndex = stage.FindHero();
    // Cell 0 maps to (0+10)*32+16 = 336.
    auto centre = [](int16_t cell) { return (static_cast<double>(cell) + 10) * 32 + 16; };
    if (heroIndex >= 0) {
        const cEdChara& e = heroEntry ? *heroEntry : stage.vPutChara[static_cast<size_t>(heroIndex)];
        auto hero = std::make_unique<cHero>(*this);
        // The hero stands where member 0 of its entry would.
        const cPoint at = MemberCentres(e, centre(e.nPosX), centre(e.nPosY)).front();
        hero->Create(serials.Next(), e, at.x, at.y);
        // Puts the hero's middle at the middle of the 640 by 480 extent that SetStage gives the
        // axes.
        sx.dPos = hero->dLeft + hero->nWidth / 2 - 320;
        sy.dPos = hero->dTop + hero->nHeight / 2 - 240;
        sx.Clamp();
        sy.Clamp();
        heroes.push_back(std::move(hero));
    }
    for (size_t i = 0; i < stage.vPutChara.size(); ++i) {
        // The hero's placement was handled above; a heroIndex of -1 matches no i, so every entry
        // is placed and Hero() stays null.
        if (static_cast<int>(i) == heroIndex) continue;
        const cEdChara& e = stage.vPutChara[i];
        const std::vector<cPoint> members = MemberCentres(e, centre(e.nPosX), centre(e.nPosY));
        for (size_t m = 0; m < members.size(); ++m) {
            auto c = std::make_unique<cChara>(*this);
            c->Create(serials.Next(), e, members[m].x, members[m].y, static_cast<int32_t>(m));
            charas.Add(std::move(c));
        }
    }
}

void cStageWorld::SetStage(const cEdStage& stage)
{
    // Comes before the axes because SetAuto below reads phys.T.
    phys = cPhysics::For(stage.nHitLevel, stage.dGravity);
    map.SetStage(stage);
    sx.Setup(0, 640, stage.nWidth);
    sy.Setup(1, 480, stage.nHeight);
    // Read after map.SetStage, so they describe the new stage's map.
    sx.nStride = map.Stride();
    sx.nShift = map.Shift();
    sx.SetAuto(stage.nScrollKindX != 0, stage.nScrollSpeedX, phys.T);
    sy.SetAuto(stage.nScrollKindY != 0, stage.nScrollSpeedY, phys.T);
    sx.SetLimits(stage.bLimitLeft, stage.bLimitRight, stage.nLimitLeft, stage.nLimitRight);
    sy.SetLimits(stage.bLimitTop, stage.bLimitBottom, stage.nLimitTop, stage.nLimitBottom);
    heroes.clear();
    charas.Clear();
    shots.Clear();
    items.Clear();
    itemShows.clear();
    serials.Reset();
    std::copy(stage.nHitCfg.begin(), stage.nHitCfg.end(), hitCfg.begin());
    bShotCapReported = false;
}

}  // namespace ulv
