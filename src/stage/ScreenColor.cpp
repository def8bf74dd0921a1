/*
 * Fades a screen colour in or out over a number of frames. Change records a target colour and
 * percent, or a return to the previous one, and remembers the current values. Each Advance call
 * after it moves nAlpha one frame along, from 255 (invisible) toward 255 minus percent times 2.55.
 * In flash mode it repeats that rise several times.
 */
#include "stage/ScreenColor.h"

#include <algorithm>

namespace ulv {

bool cScreenColor::Change(int red, int green, int blue, int percent, bool restore, int tenths, bool flash, int flashes)
{
    // A restore needs a colour on show; otherwise nothing changes and the call reports false.
    if (restore && !bShown) return false;
    // The values in force before this call become the previous ones, so a later restore can return
    // to them.
    const uint8_t r = nRed, g = nGreen, b = nBlue;
    const int32_t p = nPercent, a = nAlpha;
    if (restore) {
        nRed = nPrevRed;
        nGreen = nPrevGreen;
        nBlue = nPrevBlue;
        nPercent = nPrevPercent;
        // A restore fades from the alpha in force at this moment.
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
    // Six frames per tenth, so 5 tenths gives 30 frames; 0 makes the next Advance land on the end
    // value and stop.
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
        // Example: from 128 over 30 frames, at progress 15 alpha is 128 + 127 * 15 / 30 = 191.
        nAlpha = nFrames > 0 ? from + (255 - from) * std::min(nProgress, nFrames) / nFrames : 255;
        if (nProgress >= nFrames) {
            bRunning = 0;
            bShown = 0;
            nAlpha = 255;
            return;
        }
    } else {
        // Example: 50 percent gives a full strength of 127.5, so the end alpha is 255 - 127 = 128.
        const double full = nPercent * 2.55;
        const double h = nFrames > 0 ? static_cast<double>(std::min(nProgress, nFrames)) / nFrames * full : full;
        nAlpha = 255 - static_cast<int32_t>(h);
        if (nProgress >= nFrames) {
            if (bFlash) {
                nAlpha = 255;
                nProgress = 0;
                // With nFlashes 0 or 1 the colour rises once and then hides.
                if (++nFlashCount >= nFlashes) {
                    bRunning = 0;
                    bShown = 0;
                }
                return;
            }
            bRunning = 0;
            // A 0 percent colour ends unshown, so a restore after it returns false.
            if (nPercent == 0) bShown = 0;
            return;
        }
    }
    ++nProgress;
}

}  // namespace ulv
