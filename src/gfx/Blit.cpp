/*
 * Carries out the surface copies behind DDBlt, DDBltStretch and their blending forms, choosing one
 * of three pixel paths by display mode. Under DirectDraw pixels are copied raw with the source
 * colour key. Under Direct3D, a copy onto a render target from a source outside system memory is
 * drawn as a textured quad, shaded and alpha-blended; other Direct3D copies go through a plain
 * software copy. Each copy first becomes a Plan from PlanAxis, which clips to both surfaces and
 * maps every destination column and row to a source one. The diffuse colour and the colour and
 * alpha operations live in the display context; their setters act only under Direct3D. Between
 * DDBeginBatch(true) and DDEndBatch, quads from sources named by DDBatchDefer are queued with the
 * state of their call and drawn in key order at the end.
 */
#include "gfx/Blit.h"

#include "gfx/Display.h"
#include "gfx/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ulv {

namespace {

// Which destination pixels a copy writes and which source pixel each takes.
struct Plan {
    int dx = 0, dy = 0;      // first destination pixel
    int cols = 0, rows = 0;  // destination size after clipping
    // Source column and row for each clipped destination column and row, in destination order.
    std::vector<int> colMap, rowMap;
    // Set from the column axis only: rows are always looked up through rowMap.
    bool contiguous = false;  // source columns run forwards one by one
};

// One axis of a copy. Same size: the source is cut to its surface without
// moving the destination, then the destination is cut on both edges. Other
// sizes: the source is cut to its surface, the destination size shrunk by
// the kept fraction, and each destination pixel inside the destination
// surface takes its source pixel by nearest neighbour.
bool PlanAxis(int d, int n, int s, int sn, int srcLen, int dstLen, bool centre, int& outStart,
              std::vector<int>& map, bool& linear)
{
    // d and n are the destination start and size, s and sn the source start and size (a negative
    // sn mirrors). Stretch example: source 0..10 onto 20 pixels with a source 8 wide keeps 0..8,
    // so n2 = 20*8/10 = 16. With d = -3, destination pixels 3..15 remain, starting at 0.
    map.clear();
    int64_t a = std::min<int64_t>(s, int64_t{s} + sn), b = std::max<int64_t>(s, int64_t{s} + sn);
    bool mirrored = sn < 0;
    int64_t a2 = std::max<int64_t>(a, 0), b2 = std::min<int64_t>(b, srcLen);
    if (b2 <= a2) return false;
    // The destination size shrinks by the fraction of the source that survived clipping.
    int64_t n2 = int64_t{n} * (b2 - a2) / (b - a);
    if (n2 <= 0) return false;
    int64_t i0 = std::max<int64_t>(0, -int64_t{d}), i1 = std::min<int64_t>(n2, int64_t{dstLen} - d);
    if (i1 <= i0) return false;
    outStart = static_cast<int>(d + i0);
    map.resize(static_cast<size_t>(i1 - i0));
    int64_t span = b2 - a2;
    bool same = span == n2;
    linear = same && !mirrored;
    // Same-size example: s = -2, sn = 10, n = 10 keeps source 0..8, so n2 = 8 = span, and
    // destination pixel d+i reads source i.
    if (same) {  // one source pixel per destination pixel, all inside the source
        for (int64_t i = i0; i < i1; ++i)
            map[static_cast<size_t>(i - i0)] = static_cast<int>(mirrored ? b2 - 1 - i : a2 + i);
        return true;
    }
    double f = static_cast<double>(span) / static_cast<double>(n2);
    for (int64_t i = i0; i < i1; ++i) {
        // With centre sampling, pixel i reads floor((i+0.5)*f): at f = 0.5, pixel 3 reads source
        // 1. Without it, floor(i*f) is used.
        auto t = static_cast<int64_t>(std::floor((static_cast<double>(i) + (centre ? 0.5 : 0.0)) * f));
        // Keeps rounding at the far edge inside the kept source span.
        t = std::clamp<int64_t>(t, 0, span - 1);
        map[static_cast<size_t>(i - i0)] = static_cast<int>(mirrored ? b2 - 1 - t : a2 + t);
    }
    return true;
}

bool MakePlan(Plan& p, const DDSURFACEDATA& dst, const DDSURFACEDATA& src, int x, int y, int w, int h, int sx, int sy,
              int sw, int sh, bool centre)
{
    bool linearY = false;
    if (!PlanAxis(x, w, sx, sw, src.width, dst.width, centre, p.dx, p.colMap, p.contiguous)) return false;
    // Row linearity is discarded, since rows always go through rowMap.
    if (!PlanAxis(y, h, sy, sh, src.height, dst.height, centre, p.dy, p.rowMap, linearY)) return false;
    p.cols = static_cast<int>(p.colMap.size());
    p.rows = static_cast<int>(p.rowMap.size());
    return true;
}

// The plan's numbers are read into locals first: pixel stores through byte
// pointers could alias them, which would stop the row loops from vectorising.
template <class S, class D, class Op>
void Run(const DDSURFACEDATA& src, DDSURFACEDATA& dst, const Plan& p, Op op)
{
    const int rows = p.rows, cols = p.cols, dx = p.dx, dy = p.dy;
    const int* rowMap = p.rowMap.data();
    const int* colMap = p.colMap.data();
    const bool contiguous = p.contiguous;
    for (int r = 0; r < rows; ++r) {
        const S* srow = src.Row<S>(rowMap[r]);
        D* drow = dst.Row<D>(dy + r) + dx;
        if (contiguous) {
            const S* s = srow + colMap[0];
            for (int i = 0; i < cols; ++i) op(s[i], drow[i]);
        } else {
            for (int i = 0; i < cols; ++i) op(srow[colMap[i]], drow[i]);
        }
    }
}

template <class T>
void CopyRows(const DDSURFACEDATA& src, DDSURFACEDATA& dst, const Plan& p)
{
    if (!p.contiguous) {
        // Columns that are scaled or mirrored are copied one by one through colMap; a linear row
        // is copied with memcpy below.
        Run<T, T>(src, dst, p, [](T s, T& d) { d = s; });
        return;
    }
    for (int r = 0; r < p.rows; ++r)
        std::memcpy(dst.Row<T>(p.dy + r) + p.dx, src.Row<T>(p.rowMap[r]) + p.colMap[0], sizeof(T) * p.cols);
}

uint16_t Rgb1555To565(uint32_t s)
{
    // Red and green move up one bit and blue stays, so green's new low bit is 0 and the alpha bit
    // is dropped: 0x7FFF becomes 0xFFDF.
    return static_cast<uint16_t>(((s & 0x7C00) << 1) | ((s & 0x03E0) << 1) | (s & 0x1F));
}

// --- textured-quad shading (Direct3D texture operations) ---------------------

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Combines one 0..255 texture channel t with the diffuse channel d. Ops 1 and 3 pass d, op 2
// passes t, and any unlisted op modulates. Modulate with t = 200 and d = 128 gives (25600+127)/255
// = 100; op 5 gives 200; op 8 gives 200+128-128 = 200.
uint32_t Combine(int op, uint32_t t, uint32_t d)
{
    switch (op) {
    case 1:  // disable: the diffuse colour comes through
    case 3:
        return d;
    case 2:
        return t;
    case 5:
        return std::min<uint32_t>(255, t * d * 2 / 255);
    case 6:
        return std::min<uint32_t>(255, t * d * 4 / 255);
    case 7:
        return std::min<uint32_t>(255, t + d);
    case 8:
        return static_cast<uint32_t>(std::clamp<int>(int(t) + int(d) - 128, 0, 255));
    case 9:
        return static_cast<uint32_t>(std::clamp<int>((int(t) + int(d) - 128) * 2, 0, 255));
    case 10:
        return t > d ? t - d : 0;
    case 11:
        return std::min<uint32_t>(255, t + d - t * d / 255);
    default:  // 4 modulate
        return (t * d + 127) / 255;
    }
}

struct Shader {
    uint32_t diffuse;
    int colorOp, alphaOp;

    uint32_t Shade(uint32_t tex) const
    {
        uint32_t out = 0;
        // The three colour bytes use colorOp and the top byte uses alphaOp.
        for (int sh = 0; sh < 24; sh += 8) out |= Combine(colorOp, Channel(tex, sh), Channel(diffuse, sh)) << sh;
        return out | (Combine(alphaOp, tex >> 24, diffuse >> 24) << 24);
    }
};

// Source alpha over inverse source alpha, the alpha channel included.
uint32_t BlendOver(uint32_t src, uint32_t dst)
{
    uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t s = Channel(src, sh), d = Channel(dst, sh);
        if (sh == 24) s = a;
        // The result's alpha uses the source alpha as its source value: with a = 128, colour 200
        // over 0 gives (25600+127)/255 = 100.
        out |= ((s * a + d * (255 - a) + 127) / 255) << sh;
    }
    return out;
}

template <class S, class D>
void ShadeRun(const DDSURFACEDATA& src, DDSURFACEDATA& dst, const Plan& p, const Shader& sh)
{
    PixFmt sf = src.fmt, df = dst.fmt;
    // A white diffuse with select-texture or modulate returns the texture unchanged, since
    // (t*255+127)/255 = t, so shading is skipped.
    bool plain = sh.diffuse == 0xFFFFFFFF && (sh.colorOp == 2 || sh.colorOp == 4) && (sh.alphaOp == 2 || sh.alphaOp == 4);
    Run<S, D>(src, dst, p, [&](S s, D& d) {
        uint32_t t = ToArgb(s, sf, nullptr);
        uint32_t c = plain ? t : sh.Shade(t);
        // A shaded pixel that ends fully clear leaves the destination alone; the others are
        // blended in ARGB and converted back to the destination format.
        if ((c >> 24) == 0) return;
        d = static_cast<D>(FromArgb(BlendOver(c, ToArgb(d, df, nullptr)), df));
    });
}

// --- the three ways of copying -----------------------------------------------

// DirectDraw: a copy with the source colour key. A keyed pixel keeps the
// destination's value; writing it back rather than skipping it lets the
// compiler copy many pixels at a time.
void CopyDirectDraw(DDSURFACEDATA& dst, const DDSURFACEDATA& src, const Plan& p, bool keyed)
{
    // The key is compared in the surface's own pixel format; for 4-byte pixels only the low 24
    // bits are compared.
    uint32_t key = Display().colorKeyValue;
    switch (BytesPerPixel(dst.fmt)) {
    case 1:
        if (keyed)
            Run<uint8_t, uint8_t>(src, dst, p, [k = uint8_t(key)](uint8_t s, uint8_t& d) { d = s != k ? s : d; });
        else
            CopyRows<uint8_t>(src, dst, p);
        break;
    case 2:
        if (keyed)
            Run<uint16_t, uint16_t>(src, dst, p, [k = uint16_t(key)](uint16_t s, uint16_t& d) { d = s != k ? s : d; });
        else
            CopyRows<uint16_t>(src, dst, p);
        break;
    default:
        if (keyed)
            Run<uint32_t, uint32_t>(src, dst, p, [k = key & 0xFFFFFF](uint32_t s, uint32_t& d) {
                d = (s & 0xFFFFFF) != k ? s : d;
            });
        else
            CopyRows<uint32_t>(src, dst, p);
        break;
    }
}

// Direct3D without a textured quad: pixel by pixel, transparent pixels
// skipped when asked for, no blending and no drawing state.
void CopySoftware(DDSURFACEDATA& dst, const DDSURFACEDATA& src, const Plan& p, bool transparent)
{
    // From a 1-5-5-5 source only 5-6-5 and 1-5-5-5 destinations are drawn; any other destination
    // is left untouched.
    if (src.fmt == PixFmt::A1R5G5B5) {
        // A pixel is clear when neither its alpha bit nor bit 13 is set.
        auto shown = [](uint16_t s) { return (s & 0xA000) != 0; };
        if (dst.fmt == PixFmt::R5G6B5) {
            if (transparent)
                Run<uint16_t, uint16_t>(src, dst, p,
                                        [&](uint16_t s, uint16_t& d) { d = shown(s) ? Rgb1555To565(s) : d; });
            else
                Run<uint16_t, uint16_t>(src, dst, p, [](uint16_t s, uint16_t& d) { d = Rgb1555To565(s); });
        } else if (dst.fmt == PixFmt::A1R5G5B5) {
            if (transparent)
                Run<uint16_t, uint16_t>(src, dst, p, [&](uint16_t s, uint16_t& d) { d = shown(s) ? s : d; });
            else
                Run<uint16_t, uint16_t>(src, dst, p, [](uint16_t s, uint16_t& d) { d = s; });
        }
        return;
    }
    // An X8R8G8B8 destination has its top byte cleared. A source in that format has no usable
    // alpha, so it is copied whole even when transparency is asked for.
    if (BytesPerPixel(src.fmt) == 4 && BytesPerPixel(dst.fmt) == 4) {
        uint32_t mask = dst.fmt == PixFmt::X8R8G8B8 ? 0x00FFFFFF : 0xFFFFFFFF;
        if (transparent && src.fmt != PixFmt::X8R8G8B8)
            Run<uint32_t, uint32_t>(src, dst, p,
                                    [mask](uint32_t s, uint32_t& d) { d = (s >> 24) != 0 ? s & mask : d; });
        else
            Run<uint32_t, uint32_t>(src, dst, p, [mask](uint32_t s, uint32_t& d) { d = s & mask; });
        return;
    }
    // Any other pair of formats draws nothing.
    if (src.fmt == PixFmt::R5G6B5 && dst.fmt == PixFmt::R5G6B5) CopyRows<uint16_t>(src, dst, p);
}

// One row of an unshaded 8-8-8-8 quad. Pictures loaded with a colour key hold
// only clear and opaque pixels: such a row is a choice per pixel, which the
// compiler turns into whole-register work; a row with partial alpha blends.
void QuadRow32(const uint32_t* s, uint32_t* d, int n, uint32_t mask, PixFmt df)
{
    uint32_t partial = 0, opaque = 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) {
        // Alpha 0 gives 1 & 0xFE = 0 and alpha 255 gives 256 & 0xFE = 0; any alpha from 1 to 254
        // leaves a bit set.
        partial |= ((s[i] >> 24) + 1) & 0xFE;  // alpha 1..254 leaves a bit
        opaque &= s[i];
    }
    // The AND of every pixel keeps alpha 255 only when every pixel in the row is opaque.
    if ((opaque >> 24) == 255) {  // a row of a picture without a key: a copy
        for (int i = 0; i < n; ++i) d[i] = s[i] & mask;
        return;
    }
    if (partial == 0) {
        for (int i = 0; i < n; ++i) d[i] = (s[i] >> 24) != 0 ? s[i] & mask : d[i];
        return;
    }
    for (int i = 0; i < n; ++i) {
        uint32_t a = s[i] >> 24;
        if (a == 255) {
            d[i] = s[i] & mask;
        } else if (a != 0) {
            d[i] = FromArgb(BlendOver(s[i], ToArgb(d[i], df, nullptr)), df);
        }
    }
}

// Direct3D textured quad onto a render target: shaded by the drawing state
// and blended with source alpha.
void CopyQuad(DDSURFACEDATA& dst, const DDSURFACEDATA& src, const Plan& p, bool transparent)
{
    cDisplayContext& d = Display();
    // A keyed source drawn without transparency first clears the destination rectangle, so its
    // clear pixels show the clear value rather than what was there.
    if (!transparent && src.colorKey) FillRaw(&dst, p.dx, p.dy, p.cols, p.rows, DDClearValue(&dst));
    Shader sh{d.diffuse, d.colorOp, d.alphaOp};
    bool plain = sh.diffuse == 0xFFFFFFFF && (sh.colorOp == 2 || sh.colorOp == 4) && (sh.alphaOp == 2 || sh.alphaOp == 4);
    if (src.fmt == PixFmt::A8R8G8B8 && BytesPerPixel(dst.fmt) == 4) {
        if (plain) {
            uint32_t mask = dst.fmt == PixFmt::X8R8G8B8 ? 0x00FFFFFF : 0xFFFFFFFF;
            PixFmt df = dst.fmt;
            for (int r = 0; r < p.rows; ++r) {
                const uint32_t* srow = src.Row<uint32_t>(p.rowMap[r]);
                uint32_t* drow = dst.Row<uint32_t>(p.dy + r) + p.dx;
                if (p.contiguous) {
                    QuadRow32(srow + p.colMap[0], drow, p.cols, mask, df);
                    continue;
                }
                for (int i = 0; i < p.cols; ++i) {
                    uint32_t s = srow[p.colMap[i]], a = s >> 24;
                    if (a == 255) {
                        drow[i] = s & mask;
                    } else if (a != 0) {
                        drow[i] = FromArgb(BlendOver(s, ToArgb(drow[i], df, nullptr)), df);
                    }
                }
            }
        } else {
            ShadeRun<uint32_t, uint32_t>(src, dst, p, sh);
        }
        return;
    }
    // Under the plain state a 1-5-5-5 source draws only its alpha-bit pixels, converted to 5-6-5
    // for a 5-6-5 destination and copied as they are for any other.
    if (src.fmt == PixFmt::A1R5G5B5 && plain) {
        if (dst.fmt == PixFmt::R5G6B5) {
            Run<uint16_t, uint16_t>(src, dst, p,
                                    [](uint16_t s, uint16_t& o) { o = (s & 0x8000) ? Rgb1555To565(s) : o; });
        } else {
            Run<uint16_t, uint16_t>(src, dst, p, [](uint16_t s, uint16_t& o) { o = (s & 0x8000) ? s : o; });
        }
        return;
    }
    // Selects by source and destination bytes per pixel: a 2-byte source onto a 4-byte target
    // gives 2*8+4.
    switch (BytesPerPixel(src.fmt) * 8 + BytesPerPixel(dst.fmt)) {
    case 2 * 8 + 2:
        ShadeRun<uint16_t, uint16_t>(src, dst, p, sh);
        break;
    case 2 * 8 + 4:
        ShadeRun<uint16_t, uint32_t>(src, dst, p, sh);
        break;
    case 4 * 8 + 2:
        ShadeRun<uint32_t, uint16_t>(src, dst, p, sh);
        break;
    default:
        ShadeRun<uint32_t, uint32_t>(src, dst, p, sh);
        break;
    }
}

// --- the batch ---------------------------------------------------------------

struct Queued {
    // Sort key: the base of the deferred source plus the batch sequence number of the call.
    int64_t key;
    DDSURFACEDATA *dst, *src;
    int x, y, w, h, sx, sy, sw, sh, transparent;
    // The drawing state is captured when the call is queued and restored around its draw in
    // DDEndBatch.
    uint32_t diffuse;
    int colorOp, alphaOp;
};

struct Batch {
    bool active = false;
    bool sort = false;
    // Bases are 100000 times the source's position in the list, plus one, so a base is never 0.
    std::vector<std::pair<DDSURFACEDATA*, int64_t>> deferred;  // source, key base
    // Counts every quad call in the batch, queued or drawn at once, so keys keep call order. Keys
    // order by source first only while the count stays under 100000.
    int64_t sequence = 0;
    std::vector<Queued> queue;
} g_batch;

// Returns 0 for a source that is not deferred.
int64_t DeferredBase(const DDSURFACEDATA* src)
{
    for (const auto& [sd, base] : g_batch.deferred)
        if (sd == src) return base;
    return 0;
}

bool Draw(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
          int transparent)
{
    cDisplayContext& d = Display();
    if (!dst->HasPixels() || !src->HasPixels()) return false;
    // Copies between an 8-bit indexed surface and a non-indexed one are refused.
    if ((dst->fmt == PixFmt::I8) != (src->fmt == PixFmt::I8)) return false;
    // DirectDraw copies pixels as they are: a surface left in another
    // format (made before the display changed depth) draws nothing.
    if (!d.IsD3D() && BytesPerPixel(dst->fmt) != BytesPerPixel(src->fmt)) return false;
    bool quad = d.IsD3D() && DDIsRenderTarget(dst) && src->d3dType != DTMEMORYTYPE_SYSTEM;
    if (!d.IsD3D() && (sw < 0 || sh < 0)) return true;  // DirectDraw cannot mirror: nothing to draw
    // Stretched copies sample at pixel centres, as a textured quad does; the
    // Direct3D software path truncates destination offset x scale.
    bool centre = quad || !d.IsD3D();
    // Reused across calls, so its maps keep their storage.
    thread_local Plan plan;
    // A copy clipped to nothing still counts as done.
    if (!MakePlan(plan, *dst, *src, x, y, w, h, sx, sy, sw, sh, centre)) return true;
    if (quad) {
        CopyQuad(*dst, *src, plan, transparent != 0);
    } else if (d.IsD3D()) {
        CopySoftware(*dst, *src, plan, transparent != 0);
    } else {
        CopyDirectDraw(*dst, *src, plan, transparent != 0 && src->colorKey);
    }
    return true;
}

// A mirrored view's rectangle, mirrored inside its cells.
void MirrorInCell(int cell, int& s, int& n)
{
    if (cell <= 0) return;
    if (n == cell) {
        s += n;
        n = -n;
    } else if (n > 0 && n < cell) {
        int off = ((s % cell) + cell) % cell;
        s = s + cell - 2 * off;
        n = -n;
    }
}

}  // namespace

bool DDBltStretch(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int sw,
                  int sh, int transparent)
{
    if (!dst || !src) return false;
    cDisplayContext& d = Display();
    if (d.IsD3D()) {
        // A mirrored view is drawn from its source with the rectangle mirrored inside each cell;
        // both surfaces are then replaced by their targets.
        if (src->mirrorSource) {
            MirrorInCell(src->mirrorCellW, sx, sw);
            MirrorInCell(src->mirrorCellH, sy, sh);
            src = src->mirrorSource;
        }
        dst = DDTarget(dst);
        src = DDTarget(src);
    }
    // An empty destination or source size draws nothing but reports success.
    if (width <= 0 || height <= 0 || sw == 0 || sh == 0) return true;
    if (d.IsD3D() && g_batch.active && g_batch.sort && DDIsRenderTarget(dst) && src->d3dType != DTMEMORYTYPE_SYSTEM) {
        int64_t base = DeferredBase(src);
        // A quad from a deferred source is queued and reports success at once.
        if (base != 0) {
            g_batch.queue.push_back(Queued{base + g_batch.sequence++, dst, src, x, y, width, height, sx, sy, sw, sh,
                                           transparent, d.diffuse, d.colorOp, d.alphaOp});
            return true;
        }
        // Quads drawn at once still take a sequence number, so later queued keys reflect call
        // order.
        ++g_batch.sequence;
    }
    return Draw(dst, x, y, width, height, src, sx, sy, sw, sh, transparent);
}

bool DDBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int transparent)
{
    return DDBltStretch(dst, x, y, width, height, src, sx, sy, width, height, transparent);
}

bool DDBltStretchBlend(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                       int sw, int sh, int transparent, uint32_t diffuse, int colorOp)
{
    // Under DirectDraw the diffuse colour and the colour operation are ignored.
    if (!Display().IsD3D()) return DDBltStretch(dst, x, y, width, height, src, sx, sy, sw, sh, transparent);
    DDSetDiffuse(diffuse);
    DDSetColorOp(colorOp);
    bool ok = DDBltStretch(dst, x, y, width, height, src, sx, sy, sw, sh, transparent);
    // The state goes back to the defaults, not to what was set before the call; a queued copy
    // already holds its own state.
    DDResetDiffuse();
    DDResetColorOp();
    return ok;
}

bool DDBltBlend(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int transparent, uint32_t diffuse, int colorOp)
{
    if (!Display().IsD3D()) return DDBlt(dst, x, y, width, height, src, sx, sy, transparent);
    return DDBltStretchBlend(dst, x, y, width, height, src, sx, sy, width, height, transparent, diffuse, colorOp);
}

void DDSetDiffuse(uint32_t argb)
{
    if (Display().IsD3D()) Display().diffuse = argb;
}
void DDResetDiffuse()
{
    // Together with colour op 4 and alpha op 2, this default is the plain case that skips shading.
    Display().diffuse = 0xFFFFFFFF;
}
void DDSetColorOp(int op)
{
    if (Display().IsD3D()) Display().colorOp = op;
}
void DDResetColorOp()
{
    Display().colorOp = 4;
}
void DDSetAlphaOp(int op)
{
    if (Display().IsD3D()) Display().alphaOp = op;
}
void DDResetAlphaOp()
{
    Display().alphaOp = 2;
}

// Only Direct3D batches. The queue is not cleared here; DDEndBatch leaves it empty.
void DDBeginBatch(bool sort)
{
    if (!Display().IsD3D()) return;
    g_batch.active = true;
    g_batch.sort = sort;
    g_batch.deferred.clear();
    g_batch.sequence = 0;
}

void DDBatchDefer(DDSURFACEDATA* sd)
{
    // Only while a sorting batch is active, and only once for each source.
    if (!g_batch.active || !g_batch.sort || !sd || DeferredBase(sd) != 0) return;
    g_batch.deferred.emplace_back(sd, 100000 * static_cast<int64_t>(g_batch.deferred.size() + 1));
}

void DDEndBatch()
{
    std::vector<Queued> queue;
    queue.swap(g_batch.queue);
    // The batch is reset before drawing; the queue is drawn through Draw directly, so no entry is
    // queued again and mirroring and target lookup are not repeated.
    g_batch = Batch{};
    if (queue.empty()) return;
    // Stable, so entries with equal keys keep their queue order.
    std::stable_sort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) { return a.key < b.key; });
    cDisplayContext& d = Display();
    uint32_t diffuse = d.diffuse;
    int colorOp = d.colorOp, alphaOp = d.alphaOp;
    for (const Queued& q : queue) {
        d.diffuse = q.diffuse;
        d.colorOp = q.colorOp;
        d.alphaOp = q.alphaOp;
        Draw(q.dst, q.x, q.y, q.w, q.h, q.src, q.sx, q.sy, q.sw, q.sh, q.transparent);
    }
    // The state from before the queued draws is restored.
    d.diffuse = diffuse;
    d.colorOp = colorOp;
    d.alphaOp = alphaOp;
}

bool DDBatchActive()
{
    return g_batch.active;
}

void DDPutPixel(DDSURFACEDATA* sd, int x, int y, uint32_t palNum)
{
    // Sets the pixel as a 1 x 1 rectangle through PalNumToRGB.
    PalNumToRGB(sd, x, y, 1, 1, palNum);
}

// Draws a midpoint circle outline, eight mirrored points per step; points on the axes and
// diagonals are drawn more than once. With radius 1 only the first step runs, giving four distinct
// points.
void DDCircle(DDSURFACEDATA* sd, int cx, int cy, int radius, uint32_t palNum)
{
    if (radius < 1) return;
    int x = 0, y = radius, dd = 3 - 2 * radius;
    while (y >= x) {
        const int pts[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y},
                               {cx + y, cy + x}, {cx - y, cy + x}, {cx + y, cy - x}, {cx - y, cy - x}};
        for (const auto& p : pts) DDPutPixel(sd, p[0], p[1], palNum);
        if (dd < 0) {
            dd += 4 * x + 6;
        } else {
            dd += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

}  // namespace ulv
