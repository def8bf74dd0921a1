// Whether a character takes part in a sub-step: its appearance conditions
// and its action range, copied from its entry when it is created, and the
// flags the activation pass sets every sub-step.
#pragma once

#include "data/Cond.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace ulv {

// Action ranges ("画面内", "X座標のみ画面内", "Y座標のみ画面内", "全範囲").
enum : uint8_t { ACT_RANGE_SCREEN = 0, ACT_RANGE_X = 1, ACT_RANGE_Y = 2, ACT_RANGE_ALL = 3 };

struct cActivation {
    std::vector<cCond> vAppearCond;
    uint8_t nAppearMode = 0;  // 0 all conditions, 1 any
    uint8_t bAppearOnce = 0;
    uint8_t nActRange = ACT_RANGE_ALL;
    uint8_t nActMode = 0;     // 1: once in range, in range for good
    int32_t nActGroup = -1;   // activation group 0..59, -1 none
    int32_t nDeathEffectNo = 0;

    int32_t bInRange = 1;
    int32_t bActing = 0;     // acts in this sub-step
    int32_t bHasActed = 0;
    int32_t bAppeared = 0;
    int32_t nLifeTime = std::numeric_limits<int32_t>::max();  // sub-steps left; the largest value: none
};

}  // namespace ulv
