/*
 * Makes pictures and running effects from commands, draws them, and steps an effect's animation
 * through the frame list of its database entry. nFrame indexes that list, nCounter counts calls on
 * the current entry, and nPattern picks the cell that is drawn. Negative patterns mark hold,
 * restart and end.
 */
#include "stage/draw/Picture.h"

#include "data/DatabaseRecords.h"
#include "data/Flow.h"
#include "gfx/Blit.h"
#include "stage/draw/Message.h"

#include <algorithm>
#include <cstdlib>

namespace ulv {

namespace {

// Animation frame codes of an effect.
constexpr int32_t kHold = -1, kRestart = -2, kEnd = -4;

}  // namespace

// Rounds half away from zero in integers: 33 at 50 percent gives 17, and -33 gives -17.
int32_t ScaledSize(int64_t a, int64_t percent)
{
    const int64_t p = a * percent;
    const int64_t r = p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100);
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// A percent of 100 draws unscaled. A null surface gives a size of 0, which Draw skips. A nonzero
// parameter 14 forces a time of one frame.
cPicture cPicture::FromCommand(const cFlowCmd& cmd, DDSURFACEDATA* surface)
{
    cPicture p;
    p.nPicture = cmd.Param(0);
    p.nPos = cmd.Param(1);
    p.nX = cmd.Param(2);
    p.nY = cmd.Param(3);
    p.nDx = cmd.Param(4);
    p.nDy = cmd.Param(5);
    p.nLayer = cmd.Param(6) != 0 ? 1 : 0;
    const int32_t percent = cmd.Param(7);
    p.bScaled = percent != 100;
    p.pSurface = surface;
    const int32_t w = surface ? surface->width : 0, h = surface ? surface->height : 0;
    p.nWidth = ScaledSize(w, percent);
    p.nHeight = ScaledSize(h, percent);
    p.nDisplay = cmd.Param(8);
    p.nTime = cmd.Param(14) ? 1 : TenthsToFrames(cmd.Param(9));
    p.bStop = cmd.Param(10) != 0;
    p.bFixed = cmd.Param(11) != 0;
    p.bHasId = cmd.Param(12) != 0;
    p.nId = cmd.Param(13);
    return p;
}

// For example, centre 200, width 64 and nDx 5 give a left edge of 173.
void cPicture::PlaceAt(double centreX, double centreY)
{
    dAnchorX = centreX;
    dAnchorY = centreY;
    dStageX = centreX - nWidth / 2.0 + nDx;
    dStageY = centreY - nHeight / 2.0 + nDy;
}

void cPicture::Draw(DDSURFACEDATA& back) const
{
    if (!pSurface || !pSurface->HasPixels() || nWidth <= 0 || nHeight <= 0) return;
    if (bScaled)
        DDBltStretch(&back, nScreenX, nScreenY, nWidth, nHeight, pSurface, 0, 0, pSurface->width, pSurface->height, 1);
    else
        DDBlt(&back, nScreenX, nScreenY, nWidth, nHeight, pSurface, 0, 0, 1);
}

// An empty frame list, or an end mark as the first frame, finishes the effect at once.
void cRunningEffect::Start(const cDbEffect& entry)
{
    nFrame = 0;
    nCounter = 0;
    bFinished = 0;
    if (entry.vEffectFrame.empty()) {
        bFinished = 1;
        return;
    }
    nPattern = entry.vEffectFrame.front().nPattern;
    if (nPattern == kEnd) bFinished = 1;
}

void cRunningEffect::Step(const cDbEffect& entry)
{
    if (bFinished) return;
    const auto& frames = entry.vEffectFrame;
    if (nFrame < 0 || static_cast<size_t>(nFrame) >= frames.size()) {
        bFinished = 1;
        return;
    }
    // A frame of time 3 shows for 3 calls before the next entry is read.
    if (++nCounter < std::max(frames[size_t(nFrame)].nTime, 1)) return;
    nCounter = 0;
    ++nFrame;
    if (static_cast<size_t>(nFrame) >= frames.size()) {
        bFinished = 1;
        return;
    }
    const int32_t p = frames[size_t(nFrame)].nPattern;
    if (p == kEnd) {
        bFinished = 1;
    } else if (p == kRestart) {
        // A restart shows frame 0's pattern again at once.
        nFrame = 0;
        nPattern = frames.front().nPattern;
    } else if (p == kHold) {
        // The previous picture stays until the effects are cleared.
        --nFrame;
    } else {
        nPattern = p;
    }
}

void cRunningEffect::Draw(DDSURFACEDATA& back) const
{
    // Cells lie side by side in one row: pattern 3 with 32-dot cells starts at x 96. A cell
    // starting past the sheet's width is not drawn, and the cell is stretched to nWidth x nHeight.
    if (bFinished || !pSurface || !pSurface->HasPixels() || nPattern < 0 || nCellW <= 0 || nCellH <= 0) return;
    const int64_t sx = int64_t{nPattern} * nCellW;
    if (sx >= pSurface->width) return;
    DDBltStretch(&back, nScreenX, nScreenY, nWidth, nHeight, pSurface, static_cast<int>(sx), 0, nCellW, nCellH, 1);
}

// Counts each entry up to the first end mark as at least 1: times 0 and 4 followed by an end give
// 5, and an empty list still gives 1.
int64_t EffectFrames(const cDbEffect& entry)
{
    int64_t n = 0;
    for (const cDbEffectFrame& f : entry.vEffectFrame) {
        if (f.nPattern == kEnd) break;
        n += std::max(f.nTime, 1);
    }
    return std::max<int64_t>(n, 1);
}

}  // namespace ulv
