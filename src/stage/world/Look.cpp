#include "stage/world/Look.h"

#include "data/CharaEntry.h"

namespace ulv {

int32_t GaugeLength(int64_t value, int64_t max)
{
    if (max <= 0 || value <= 0) return 0;
    if (value >= max) return 50;
    return static_cast<int32_t>(value * 50 / max);
}

void cLook::FromEntry(const cEdChara& e)
{
    nImageKind = e.nImageKind;
    nImageNo = e.nImageNo;
    nAnimeOfs = e.nAnimeNo;
    nAnimeSet = e.nAnimeSetNo;
    bMark = e.bMark;
    bTransparent = e.bTransparent;
    nFlashColour = e.nInvincibleColor;
    nSightShape = e.nSightShape;
    nDeathEffect = e.nDeathEffectNo;
    nAppearEffect = e.nAppearEffectNo;
}

}  // namespace ulv
