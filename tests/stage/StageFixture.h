// A small stage built in the test: a stage record of the given size at a
// hit level and gravity, and the world running it.
#pragma once

#include "data/CharaEntry.h"
#include "data/Stage.h"
#include "stage/world/StageWorld.h"

#include <memory>

namespace ulv::test {

inline cEdBlock SolidBlock(int x = 0, int y = 0, uint8_t hitType = 1)
{
    cEdBlock b;
    b.nImageNo = 1;
    b.nHitType = hitType;
    b.nPosX = static_cast<int16_t>(x);
    b.nPosY = static_cast<int16_t>(y);
    return b;
}

inline cEdStage SmallStage(int width, int height, int level = 1, double gravity = 0.5)
{
    cEdStage s;
    s.nWidth = width;
    s.nHeight = height;
    s.nHitLevel = level;
    s.dGravity = gravity;
    s.vPutBlock.clear();
    s.vPutChara.clear();
    return s;
}

// A character of `world` with a 32x32 box whose top-left corner is (x, y).
template <class C = cChara>
std::unique_ptr<C> MakeChara(cStageWorld& world, double x, double y, uint32_t op = 1, uint32_t group = 1)
{
    auto c = std::make_unique<C>(world);
    c->nOperator = op;
    c->nGroup = group;
    c->dLeft = x;
    c->dTop = y;
    c->UpdateBoxX();
    c->UpdateBoxY();
    return c;
}

}  // namespace ulv::test
