/*
 * Builds a scroll axis over a stage padded by a margin of kMarginBlocks on each side, and keeps
 * the window position within [nMin, nMax - nScreen]. SetLimits reads the inner bounds, so Setup
 * must run first.
 */
#include "stage/world/ScrollAxis.h"

#include <algorithm>

namespace ulv {

void cScrollAxis::Setup(int axis, int screen, int sizeBlocks)
{
    nAxis = axis;
    nScreen = screen;
    nMargin = kMarginBlocks;
    // Negative sizes count as 0. Example: 20 blocks give 40 cells, an extent of 1280 dots and
    // inner bounds 320..960.
    int64_t size = std::max(sizeBlocks, 0);
    nCells = static_cast<int32_t>(size + 2 * kMarginBlocks);
    nExtent = static_cast<int32_t>(size * kBlockDots + 2 * kMarginBlocks * kBlockDots);
    nInnerMin = kMarginBlocks * kBlockDots;
    nInnerMax = static_cast<int32_t>(std::max<int64_t>(0, (size + kMarginBlocks) * kBlockDots));
    nMin = nInnerMin;
    nMax = nInnerMax;
    dPos = nMin;
    bAtLimit = 0;
    bAuto = 0;
    dSpeed = 0;
}

void cScrollAxis::SetLimits(bool minOn, bool maxOn, int minBlocks, int maxBlocks)
{
    // Clamped to half the int range so that adding the screen width later cannot overflow.
    nMin = minOn ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{nInnerMin} + int64_t{minBlocks} * kBlockDots,
                                                            INT32_MIN / 2, INT32_MAX / 2))
                 : nInnerMin;
    if (maxOn) {
        // The limit block itself is included: maxBlocks 4 gives 320 + 128 + 32 = 480. The result
        // is never below nMin.
        int64_t max = int64_t{nInnerMin} + int64_t{maxBlocks} * kBlockDots + kBlockDots;
        nMax = static_cast<int32_t>(std::clamp<int64_t>(max, nMin, INT32_MAX / 2));
    } else {
        nMax = nInnerMax;
    }
}

void cScrollAxis::SetAuto(bool on, int speed, double subSteps)
{
    bAuto = on ? 1 : 0;
    // Example: speed 15 at 4 sub-steps gives 1.5 / 4 = 0.375 dots per sub-step.
    dSpeed = on && subSteps > 0 ? speed * 0.1 / subSteps : 0.0;
}

void cScrollAxis::Clamp()
{
    // Touching a limit counts as being at it.
    if (nMin < dPos && dPos + nScreen < nMax) {
        bAtLimit = 0;
        return;
    }
    bAtLimit = 1;
    if (dPos <= nMin) {
        dPos = nMin;
        return;
    }
    dPos = nMax - nScreen;
    if (dPos < nMin) dPos = nMin;  // the lower limit wins on a stage smaller than the screen
}

void cScrollAxis::Advance()
{
    dPos += dSpeed;
    Clamp();
}

void cScrollAxis::Follow(double start, int size)
{
    // Example: a box at 1000 that is 32 dots long, on a 640-dot screen, gives 1000 - (320 - 16) =
    // 696.
    dPos = start - (nScreen / 2 - size / 2);
    if (dPos < nMin) dPos = nMin;
    else if (dPos + nScreen >= nMax) dPos = nMax - nScreen;
    if (dPos < nMin) dPos = nMin;  // as in Clamp: on a stage narrower than the screen the lower limit wins
}

bool OnScreen(const cScrollAxis& x, const cScrollAxis& y, const cRect& box)
{
    // The right and bottom edges are inclusive, hence >=.
    return box.right >= x.dPos && box.left < x.dPos + x.nScreen && box.bottom >= y.dPos && box.top < y.dPos + y.nScreen;
}

}  // namespace ulv
