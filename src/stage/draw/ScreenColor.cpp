/*
 * Keeps the screen colour's target and the colour before it, and turns frames into an alpha where
 * 255 is invisible. Change remembers the current colour, percentage and alpha before it sets the
 * new one or swaps back to the old one, so a later restore can return to them.
 */
#include "stage/draw/ScreenColor.h"

#include <algorithm>
#include <cstdint>

namespace ulv {

bool cScreenColor::Change(int red, int green, int blue, int percent, bool restore, int tenths, bool flash, int flashes)
{
    if (restore && !bShown) return false;
    const uint8_t r = nRed, g = nGreen, b = nBlue;
    const int32_t p = nPercent, a = nAlpha;
    if (restore) {
        nRed = nPrevRed;
        nGreen = nPrevGreen;
        nBlue = nPrevBlue;
        nPercent = nPrevPercent;
        nPrevAlpha = a;
    } else {
        nRed = static_cast<uint8_t>(std::clamp(red, 0, 255));
        nGreen = static_cast<uint8_t>(std::clamp(green, 0, 255));
        nBlue = static_cast<uint8_t>(std::clamp(blue, 0, 255));
        nPercent = std::clamp(percent, 0, 100);
        nPrevAlpha = a;
    }
    nPrevRed = r;
    nPrevGreen = g;
    nPrevBlue = b;
    nPrevPercent = p;
    bRestore = restore ? 1 : 0;
    // Tenths become frames at six per tenth, so 10 tenths gives 60 frames.
    nFrames = std::clamp(tenths, 0, 99999) * 6;
    bFlash = flash ? 1 : 0;
    nFlashes = std::max(flashes, 0);
    bRunning = 1;
    bShown = 1;
    nProgress = 0;
    nFlashCount = 0;
    return true;
}

void cScreenColor::Advance()
{
    if (!bRunning) return;
    if (bRestore) {
        // From the remembered alpha back to invisible.
        const int32_t from = std::clamp(nPrevAlpha, 0, 255);
        // Example: from 128 over 60 frames, at frame 30 the alpha is 128 + 127 * 30 / 60 = 191.
        nAlpha = nFrames > 0 ? from + (255 - from) * std::min(nProgress, nFrames) / nFrames : 255;
        if (nProgress >= nFrames) {
            bRunning = 0;
            bShown = 0;
            nAlpha = 255;
            return;
        }
    } else {
        // Opacity: the percentage of 255 reached so far (whole numbers, so
        // that 100 % is fully opaque).
        const int64_t full = int64_t{nPercent} * 255;
        // Example: 50 % over 60 frames gives at frame 30 h = 12750 * 30 / 6000 = 63, so alpha 192;
        // at the end h is 127, alpha 128.
        const int64_t h = nFrames > 0 ? full * std::min(nProgress, nFrames) / (int64_t{nFrames} * 100) : full / 100;
        nAlpha = 255 - static_cast<int32_t>(h);
        if (nProgress >= nFrames) {
            if (bFlash) {
                nAlpha = 255;
                nProgress = 0;
                // Each cycle that reaches full strength counts as one flash, and a flash count of
                // 0 still plays one cycle.
                if (++nFlashCount >= nFlashes) {
                    bRunning = 0;
                    bShown = 0;
                }
                return;
            }
            bRunning = 0;
            // A colour at 0 % is hidden when it ends; any other strength stays shown.
            if (nPercent == 0) bShown = 0;
            return;
        }
    }
    ++nProgress;
}

}  // namespace ulv
