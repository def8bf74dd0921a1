/*
 * Builds each picture transform out of plain DDBlt copies, or one DDBltStretch for the turn. Each
 * copy places one strip, band, quarter or circle row of the source at a shifted spot in the
 * destination. BatchScope opens an unsorted batch only when none is active and closes it when the
 * function returns, so the copies are grouped either way. Null surfaces and non-positive sizes
 * return before any copy.
 */
#include "gfx/Transforms.h"

#include "gfx/Blit.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// Converts DDWaveBlt's degree angles to radians.
constexpr double kPiValue = 3.14159265358979323846;

// An unsorted batch around a transform's copies, unless the caller runs one.
class BatchScope {
public:
    // m_own records whether this scope opened the batch, so only that scope ends it and a caller's
    // batch keeps running. Copying is deleted so the end happens once.
    BatchScope() : m_own(!DDBatchActive())
    {
        if (m_own) DDBeginBatch(false);
    }
    ~BatchScope()
    {
        if (m_own) DDEndBatch();
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool m_own;
};

}  // namespace

void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int offset, DDSURFACEDATA* src,
                int sx, int sy, int mode, bool vertical)
{
    if (!dst || !src) return;
    // With no strip size the picture is one plain copy, made before any batch is opened here.
    if (strip <= 0) {
        DDBlt(dst, x, y, width, height, src, sx, sy, mode);
        return;
    }
    BatchScope batch;
    // Integer division drops the rest: height 50 with strip 16 gives 3 strips, and rows 48 and 49
    // are not drawn. With offset 4, strips 0 and 2 move +4 and strip 1 moves -4.
    const int count = (vertical ? width : height) / strip;
    for (int k = 0; k < count; ++k) {
        const int shift = k % 2 == 0 ? offset : -offset;
        const int at = k * strip;
        if (vertical)
            DDBlt(dst, x + at, y + shift, strip, height, src, sx + at, sy, mode);
        else
            DDBlt(dst, x + shift, y + at, width, strip, src, sx, sy + at, mode);
    }
}

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int waves, double amplitude, int phase,
               int band, DDSURFACEDATA* src, int sx, int sy, int mode, bool vertical)
{
    if (!dst || !src || band <= 0 || width <= 0 || height <= 0) return;
    const int size = vertical ? width : height;
    BatchScope batch;
    double angle = 0;
    // The angle grows by band x 360 / size before each band, so size 100 with band 10 gives 36, 72
    // … 360. waves multiplies it, so 2 makes two periods. The last band can be shorter, e.g. 5
    // rows when size is 95.
    for (int at = 0; at < size; at += band) {
        angle += static_cast<double>(band) * 360 / size;
        const int n = std::min(band, size - at);
        const double d = amplitude * std::sin((phase + angle) * waves * kPiValue / 180);
        // A non-finite or huge displacement becomes 0 so the int cast stays in range; the cast
        // truncates toward zero.
        const int shift = std::isfinite(d) && std::fabs(d) < 1e6 ? static_cast<int>(d) : 0;
        if (vertical)
            DDBlt(dst, x + at, y + shift, n, height, src, sx + at, sy, mode);
        else
            DDBlt(dst, x + shift, y + at, width, n, src, sx, sy + at, mode);
    }
}

void DDBurstBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int distance, int mode)
{
    if (!dst || !src) return;
    // Integer halves: width 33 gives quarters 16 wide, so the last column is not drawn.
    const int hw = width / 2, hh = height / 2, d = distance;
    BatchScope batch;
    DDBlt(dst, x - d, y - d, hw, hh, src, sx, sy, mode);
    DDBlt(dst, x + hw + d, y - d, hw, hh, src, sx + hw, sy, mode);
    DDBlt(dst, x - d, y + hh + d, hw, hh, src, sx, sy + hh, mode);
    DDBlt(dst, x + hw + d, y + hh + d, hw, hh, src, sx + hw, sy + hh, mode);
}

void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int srcWidth, int srcHeight, int mode, int step, bool vertical)
{
    const int n = vertical ? height : width;
    const int u = n / 2;
    if (!dst || u <= 0 || step < 0) return;
    // inset runs 0..u-1 and back, and the copy narrows by 2 x inset. With size 20 (u 10), steps
    // 0..9 give 0..9 and steps 10..19 give 9..0. showBack is false for steps 0..9, true for 10..29
    // and false for 30..49, so the face swaps at the narrowest point and a cycle is 40 steps.
    const int inset = (step / u) % 2 == 1 ? u - (step % u) - 1 : step % u;
    const bool showBack = ((step + u) / n) % 2 == 1;
    DDSURFACEDATA* src = showBack ? back : front;
    const int px = showBack ? bx : fx, py = showBack ? by : fy;
    // A null face draws nothing for its half of the turn.
    if (!src) return;
    if (vertical)
        DDBltStretch(dst, x, y + inset, width, height - 2 * inset, src, px, py, srcWidth, srcHeight, mode);
    else
        DDBltStretch(dst, x + inset, y, width - 2 * inset, height, src, px, py, srcWidth, srcHeight, mode);
}

void DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                 DDSURFACEDATA* src, int scx, int scy, int mode)
{
    if (!dst || !src || radius <= 0 || band <= 0) return;
    // Source columns are clipped to halfWidth around scx and to the source's width.
    const int first = std::max(scx - halfWidth, 0);
    const int last = std::min(scx + halfWidth, src->width) - 1;
    // Gives the circle's half-width at a row, capped at radius-1. Radius 10 gives 8 at row 6
    // (columns scx-8 to scx+7) and 9 at row 0.
    auto span = [&](int row) {
        int k = static_cast<int>(std::floor(std::sqrt(std::max(0.0, double(radius) * radius - double(row) * row))));
        if (k >= radius) k = radius - 1;
        return k;
    };
    auto copy = [&](int top, int rows, int k) {
        int from = scx - k, to = scx + k;  // source columns [from, to)
        from = std::max(from, first);
        to = std::min(to, last + 1);
        if (to <= from || rows <= 0) return;
        DDBlt(dst, cx + (from - scx), cy + top, to - from, rows, src, from, scy + top, mode);
    };
    BatchScope batch;
    // One copy per row, from radius-1 down to -radius, for rows inside the vertical window.
    if (band == 1) {
        for (int i = radius - 1; i >= -radius; --i)
            if (i >= -halfHeight && i < halfHeight) copy(i, 1, span(i));
        return;
    }
    // Band starts go down from radius-band, and each band uses the span of its middle row. Radius
    // 10 with band 4 gives starts 6, 2, -2, -6 and -10, with middle rows 8, 4, 0, -4 and -8. A
    // band running past the window is pulled back inside it.
    for (int t = radius - band; t + band > -halfHeight && t >= -radius; t -= band) {
        if (t >= halfHeight) continue;
        int top = t;
        if (top + band > halfHeight) top = halfHeight - band;
        if (top < -halfHeight) top = -halfHeight;
        copy(top, band, span(t + band / 2));
    }
}

}  // namespace ulv
