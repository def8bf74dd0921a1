// One axis of the screen's window onto the stage: it follows the hero or
// scrolls by itself at a fixed speed, always within the limits the stage
// sets. The play scene owns one for x and one for y.
#pragma once

#include <cstdint>

namespace ulv {

constexpr int kBlockDots = 32;
constexpr int kMarginBlocks = 10;

class cScrollAxis {
public:
    double dPos = 0;       // stage coordinate of the screen's left (top) edge, dots
    int32_t bAtLimit = 0;  // the last clamp hit a limit
    int32_t nAxis = 0;     // 0 horizontal, 1 vertical
    int32_t nScreen = 0;   // 640 or 480
    int32_t nMin = 0, nMax = 0;            // dPos stays within [nMin, nMax - nScreen]
    int32_t nInnerMin = 0, nInnerMax = 0;  // the stage without its margins
    int32_t nMargin = kMarginBlocks;
    int32_t nExtent = 0;  // the whole map with both margins, dots
    int32_t nCells = 0;   // the map size in cells with both margins
    int32_t nStride = 0, nShift = 0;
    double dSpeed = 0;  // auto-scroll dots per sub-step
    int32_t bAuto = 0;

    // An axis over a stage of `sizeBlocks` blocks, seen through `screen` dots.
    void Setup(int axis, int screen, int sizeBlocks);
    void SetLimits(bool minOn, bool maxOn, int minBlocks, int maxBlocks);
    // `speed` in tenths of a dot per frame, `subSteps` the sub-steps per frame.
    void SetAuto(bool on, int speed, double subSteps);
    void Clamp();
    void Advance();
    // Centres the axis on a box that starts at `start` and is `size` dots
    // long, stopping at the limits.
    void Follow(double start, int size);
    // The screen's window as whole dots, as drawing sees it.
    int32_t Origin() const { return static_cast<int32_t>(dPos); }
};

struct cRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// True when any part of the box lies inside the screen's window.
bool OnScreen(const cScrollAxis& x, const cScrollAxis& y, const cRect& box);

}  // namespace ulv
