/*
 * Runs fades one step per call, keeping separate fade-out and fade-in angles for each back end.
 * Each step shows its level one of three ways. Direct3D lays a colour over the back buffer in
 * place, so its steps build on one another. 8-bit DirectDraw rewrites palette entries from the
 * base palette. Deeper DirectDraw redraws the back buffer from a snapshot in WorkSD through
 * DDFade_UnPal. That snapshot is taken when a fade starts (fade-out at 90, fade-in at 0), so those
 * steps recompute from the starting picture.
 */
#include "gfx/Fade.h"

#include "core/Report.h"
#include "gfx/Display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ulv {

namespace {

struct FadeAngles {
    // 90 degrees shows the full picture and 0 the full colour.
    double out = 90;
    double in = 0;
};
// Index 0 is DirectDraw, index 1 Direct3D.
std::array<FadeAngles, 2> g_angles;  // by back end

int Level(double angle)
{
    // Truncates: 90 degrees gives 256 and 0 degrees gives 0.
    return static_cast<int>(256.0 * std::sin(angle * std::numbers::pi / 180.0));
}

// Direct3D: black (or the colour) laid over the back buffer with opacity
// 255 - 255 x sin(angle).
void OverlayD3D(double angle, uint8_t red, uint8_t green, uint8_t blue)
{
    DDSURFACEDATA* dst = DDTarget(&Display().backBuffer);
    if (!dst->HasPixels()) return;
    // Angle 90 gives opacity 0, leaving the picture untouched; angle 0 gives 255, a solid colour.
    int a = 255 - static_cast<int>(255.0 * std::sin(angle * std::numbers::pi / 180.0));
    a = std::clamp(a, 0, 255);
    const uint32_t target[3] = {red, green, blue};
    for (int y = 0; y < dst->height; ++y)
        for (int x = 0; x < dst->width; ++x) {
            uint32_t c = ToArgb(dst->Get(x, y), dst->fmt, Display().palette.data());
            uint32_t out = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                // Channel 0 is red at shift 16, then green at 8, then blue at 0.
                int shift = 16 - 8 * ch;
                uint32_t v = (c >> shift) & 0xFF;
                // Weighted average over 255 per channel; the result is always opaque.
                out |= ((v * uint32_t(255 - a) + target[ch] * uint32_t(a)) / 255) << shift;
            }
            dst->Set(x, y, FromArgb(out, dst->fmt));
        }
}

void ShowLevel(FadePalette& palette, int first, int last, uint8_t red, uint8_t green, uint8_t blue,
               const FadePalette& base, double angle)
{
    cDisplayContext& d = Display();
    if (d.IsD3D()) {
        OverlayD3D(angle, red, green, blue);
        return;
    }
    int level = Level(angle);
    if (d.bpp == 8) {
        // Clamped into the palette; if first > last no entry changes.
        first = std::clamp(first, 0, 255);
        last = std::clamp(last, 0, 255);
        // Level 256 gives the base entry and 0 gives the target; for target 0, base 200 and level
        // 128 the result is (0×128 + 200×128) >> 8 = 100.
        auto mix = [level](int target, int from) { return uint8_t((target * (256 - level) + from * level) >> 8); };
        for (int i = first; i <= last; ++i) {
            const PalEntry& b = base[size_t(i)];
            palette[size_t(i)] = PalEntry{mix(red, b.r), mix(green, b.g), mix(blue, b.b), 1};
        }
        return;
    }
    // The snapshot taken by TakeSnapshot sits in WorkSD.
    DDFade_UnPal(&d.backBuffer, level, red, green, blue, &d.workSD);
}

// DirectDraw above 8 bits fades a copy of the picture taken at the start.
void TakeSnapshot()
{
    cDisplayContext& d = Display();
    if (d.IsD3D() || d.bpp == 8) return;
    // Sizes WorkSD like the back buffer, then takes its pixel arrays.
    d.workSD.Allocate(d.backBuffer.width, d.backBuffer.height, d.backBuffer.fmt, 0);
    d.workSD.px8 = d.backBuffer.px8;
    d.workSD.px16 = d.backBuffer.px16;
    d.workSD.px32 = d.backBuffer.px32;
}

}  // namespace

void DDFade_UnPal(DDSURFACEDATA* dst, int level, uint8_t red, uint8_t green, uint8_t blue,
                  const DDSURFACEDATA* snapshot)
{
    cDisplayContext& d = Display();
    if (d.IsD3D()) {
        Trace("D3DではDDFade_UnPalは未対応");
        return;
    }
    // Returns without drawing unless both surfaces exist, are the same size and format, and dst is
    // not 8-bit.
    if (!dst || !snapshot || !dst->HasPixels() || dst->fmt == PixFmt::I8 || snapshot->fmt != dst->fmt ||
        snapshot->width != dst->width || snapshot->height != dst->height)
        return;
    const uint32_t target[3] = {red, green, blue};
    // Level is clamped to 0..256; 256 reproduces the snapshot exactly through the >> 8.
    const uint32_t l = uint32_t(std::clamp(level, 0, 256));
    for (int y = 0; y < dst->height; ++y)
        for (int x = 0; x < dst->width; ++x) {
            uint32_t c = ToArgb(snapshot->Get(x, y), snapshot->fmt, d.palette.data());
            uint32_t out = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                int shift = 16 - 8 * ch;
                uint32_t v = (c >> shift) & 0xFF;
                // For target 255, pixel 0 and level 64 the channel is (255×192) >> 8 = 191.
                out |= ((target[ch] * (256 - l) + v * l) >> 8) << shift;
            }
            dst->Set(x, y, FromArgb(out, dst->fmt));
        }
}

bool DDFadeOut(FadePalette& palette, int first, int last, uint8_t red, uint8_t green, uint8_t blue, int speed,
               const FadePalette& base, bool skip)
{
    FadeAngles& a = g_angles[size_t(Display().IsD3D() ? 1 : 0)];
    // Skip puts both angles at their end. With speed 30 a normal fade-out shows 90, 60 and 30,
    // returning false each time, then shows 0 and returns true. A skip shows 0 and returns true at
    // once. The in angle left at 90 makes the next fade-in end in one call.
    if (skip) a.out = 0, a.in = 90;
    if (a.out == 90) TakeSnapshot();
    ShowLevel(palette, first, last, red, green, blue, base, a.out);
    if (a.out > 0) {
        a.out = std::max(0.0, a.out - speed);
        return false;
    }
    a.out = 90;
    return true;
}

bool DDFadeIn(FadePalette& palette, int first, int last, uint8_t red, uint8_t green, uint8_t blue, int speed,
              const FadePalette& base, bool skip)
{
    FadeAngles& a = g_angles[size_t(Display().IsD3D() ? 1 : 0)];
    // A skipped fade-in shows the picture as it is now, not the one an
    // earlier fade took.
    if (skip) a.out = 0, a.in = 90;
    // Snapshots at the start of a fade-in and on every skip. With speed 45 it shows 0 and 45
    // (false), then shows 90 and returns true.
    if (a.in == 0 || skip) TakeSnapshot();
    ShowLevel(palette, first, last, red, green, blue, base, a.in);
    if (a.in < 90) {
        a.in = std::min(90.0, a.in + speed);
        return false;
    }
    a.in = 0;
    return true;
}

void DDResetFades()
{
    // Resets both back ends at once.
    g_angles = {};
}

}  // namespace ulv
