// The screen colour of the command 画面の色を変更: a colour laid over the
// whole stage at a strength that fades in, flashes or fades back out. The
// logic pass counts its frames; drawing lays the colour over the frame.
#pragma once

#include <cstdint>

namespace ulv {

struct cScreenColor {
    int32_t bShown = 0;
    uint8_t nRed = 0, nGreen = 0, nBlue = 0;
    int32_t nPercent = 0;
    int32_t bRestore = 0;
    int32_t nFrames = 0;
    int32_t bFlash = 0;
    int32_t nFlashes = 0;
    int32_t bRunning = 0;
    int32_t nProgress = 0;
    int32_t nFlashCount = 0;
    int32_t nAlpha = 255;  // 255: invisible
    uint8_t nPrevRed = 0, nPrevGreen = 0, nPrevBlue = 0;
    int32_t nPrevPercent = 0;
    int32_t nPrevAlpha = 255;

    // A change: the colour, its percentage, back to the colour before,
    // duration in tenths of a second, flashes. False when there is nothing
    // to go back to.
    bool Change(int red, int green, int blue, int percent, bool restore, int tenths, bool flash, int flashes);
    // The alpha of this frame, then one frame on (only while the game
    // advances).
    void Advance();
};

}  // namespace ulv
