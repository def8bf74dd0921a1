/*
 * Software versions of the effect copies (lens, rotation, mosaic, blur, colour mix, alpha and
 * colour change) write pixel by pixel into the surface that drawing really reaches, found through
 * Target. Each copy reads its source through Reader. Reader follows a Direct3D mirror view to the
 * surface it mirrors and flips coordinates inside its cells. It judges transparency by texture
 * alpha under Direct3D and by the colour key under DirectDraw. Palette-index destinations get
 * indices, blended through the blend table when needed, while other formats go through ARGB and
 * back. In mode 1 the copies skip transparent source pixels.
 */
#include "gfx/PixelTransforms.h"

#include "core/Report.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ulv {

namespace {

// Radians per degree, used to turn the rotation angle.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A double truncated to an int, 0 for what no int holds.
int Trunc(double v)
{
    // NaN, infinities and magnitudes of 2^31 - 1 or more give 0 rather than an undefined
    // conversion; otherwise the value truncates toward zero, so 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return 0;
    return static_cast<int>(v);
}

// Pixels read from a source surface. A Direct3D view that mirrors another
// surface reads that surface, turned inside its cells.
class Reader {
public:
    explicit Reader(const DDSURFACEDATA* sd)
    {
        // A null source leaves m_sd null, so Valid is false and no other member may be called.
        if (!sd) return;
        // A mirror is followed only under Direct3D; its cell size is kept so Raw can flip
        // coordinates, and the colour key is read once here.
        if (Display().IsD3D() && sd->mirrorSource) {
            m_cellW = sd->mirrorCellW;
            m_cellH = sd->mirrorCellH;
            sd = sd->mirrorSource;
        }
        m_sd = sd;
        m_d3d = Display().IsD3D();
        m_key = Display().colorKeyValue;
    }
    bool Valid() const { return m_sd && m_sd->HasPixels(); }
    int Width() const { return m_sd->width; }
    int Height() const { return m_sd->height; }
    PixFmt Fmt() const { return m_sd->fmt; }
    // Takes 64-bit coordinates so callers can test positions computed in int64_t before narrowing
    // them to int.
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_sd->width && y < m_sd->height; }
    uint32_t Raw(int x, int y) const
    {
        // Mirrors inside a cell: with cell width 16, x = 18 is offset 2 of the cell at 16 and
        // reads 16 + 13 = 29. A cell size of 0 leaves the coordinate as it is.
        if (m_cellW > 0) x = x / m_cellW * m_cellW + (m_cellW - 1 - x % m_cellW);
        if (m_cellH > 0) y = y / m_cellH * m_cellH + (m_cellH - 1 - y % m_cellH);
        return m_sd->Get(x, y);
    }
    // Transparent in mode 1: Direct3D by the texture's alpha, DirectDraw by
    // the colour key.
    bool Clear(uint32_t p) const
    {
        if (m_d3d) {
            // An A1R5G5B5 pixel counts as clear only when bits 15 and 13 are both zero; under
            // Direct3D, formats other than these two are never clear.
            if (m_sd->fmt == PixFmt::A1R5G5B5) return (p & 0x8000) == 0 && (p & 0x2000) == 0;
            if (m_sd->fmt == PixFmt::A8R8G8B8) return (p >> 24) == 0;
            return false;
        }
        // A DirectDraw surface without a colour key has no transparent pixels; 4-byte pixels
        // compare only the low 24 bits, so the top byte is ignored.
        if (!m_sd->colorKey) return false;
        return BytesPerPixel(m_sd->fmt) == 4 ? (p & 0xFFFFFF) == (m_key & 0xFFFFFF) : p == m_key;
    }
    // Converts through the display palette and forces full opacity, so the result can go straight
    // to PutArgb or Mix.
    uint32_t Argb(uint32_t p) const { return ToArgb(p, m_sd->fmt, Display().palette.data()) | 0xFF000000u; }

private:
    const DDSURFACEDATA* m_sd = nullptr;
    int m_cellW = 0, m_cellH = 0;
    bool m_d3d = false;
    uint32_t m_key = 0;
};

// The surface drawing really reaches (the virtual back buffer under
// Direct3D while it is on).
DDSURFACEDATA* Target(DDSURFACEDATA* dst)
{
    // Null is returned both for a null argument and for a mapped surface with no pixels, and every
    // caller then draws nothing.
    if (!dst) return nullptr;
    dst = DDTarget(dst);
    return dst && dst->HasPixels() ? dst : nullptr;
}

bool Indexed(const DDSURFACEDATA& d) { return d.fmt == PixFmt::I8; }

void PutArgb(DDSURFACEDATA& d, int x, int y, uint32_t argb) { d.Set(x, y, FromArgb(argb | 0xFF000000u, d.fmt)); }

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Channel-wise a x s + b x (255 - s), over 255.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t s)
{
    // s = 255 keeps a and s = 0 gives b; red 255 over black with s = 128 gives 255 x 128 / 255 =
    // 128.
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= ((Channel(a, sh) * s + Channel(b, sh) * (255 - s)) / 255) << sh;
    return out;
}

uint32_t Mean(uint32_t a, uint32_t b)
{
    // Halves each channel sum with truncation, so 255 and 0 give 127.
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= ((Channel(a, sh) + Channel(b, sh)) / 2) << sh;
    return out;
}

// The blend-table entry a x 256 + b: the palette index nearest to the half
// and half mix of a and b (computed when no table was loaded).
uint8_t BlendIndex(uint8_t a, uint8_t b)
{
    const cDisplayContext& d = Display();
    // A loaded table is used only when it holds exactly 65536 entries; otherwise each call
    // averages the two palette entries (r 200 and 101 give 150) and searches for the nearest
    // index.
    if (d.blendTable.size() == 65536) return d.blendTable[size_t{a} * 256 + b];
    const PalEntry& pa = d.palette[a];
    const PalEntry& pb = d.palette[b];
    const uint32_t rgb = (uint32_t((pa.r + pb.r) / 2) << 16) | (uint32_t((pa.g + pb.g) / 2) << 8) | uint32_t((pa.b + pb.b) / 2);
    return NearestPaletteIndex(rgb);
}

// Calls f(dx, dy, sx, sy) for every pixel of a width x height copy that
// lies inside both surfaces.
template <class F>
void ForEachPixel(const DDSURFACEDATA& dst, const Reader& src, int x, int y, int width, int height, int sx, int sy,
                  F f)
{
    // Clipping runs in 64 bits so that negative or large offsets cannot overflow. With x = -3 and
    // sx = 2, i0 is 3, so the first write goes to column 0 from source column 5. When the end
    // falls at or before the start, nothing is called.
    const int64_t i0 = std::max<int64_t>({0, -int64_t{x}, -int64_t{sx}});
    const int64_t j0 = std::max<int64_t>({0, -int64_t{y}, -int64_t{sy}});
    const int64_t i1 = std::min<int64_t>({width, int64_t{dst.width} - x, int64_t{src.Width()} - sx});
    const int64_t j1 = std::min<int64_t>({height, int64_t{dst.height} - y, int64_t{src.Height()} - sy});
    for (int64_t j = j0; j < j1; ++j)
        for (int64_t i = i0; i < i1; ++i)
            f(static_cast<int>(x + i), static_cast<int>(y + j), static_cast<int>(sx + i), static_cast<int>(sy + j));
}

// Both surfaces must hold palette indices or neither.
bool Compatible(const DDSURFACEDATA& dst, const Reader& src) { return Indexed(dst) == (src.Fmt() == PixFmt::I8); }

}  // namespace

uint32_t PaletteArgb(int n)
{
    const cDisplayContext& d = Display();
    // Out-of-range numbers clamp, so 300 reads entry 255. Under DirectDraw the number is first
    // made a pixel of the surface format, so the colour matches what that format can show.
    n = std::clamp(n, 0, 255);
    if (d.IsD3D()) {
        const PalEntry& e = d.palette[size_t(n)];
        return 0xFF000000u | (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
    }
    return ToArgb(PalNumToPixel(static_cast<uint32_t>(n)), d.SurfaceFormat(), d.palette.data()) | 0xFF000000u;
}

void DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int radius, int distance, DDSURFACEDATA* src, int scx, int scy,
               int mode)
{
    dst = Target(dst);
    const Reader in(src);
    if (!dst || !in.Valid() || !Compatible(*dst, in) || radius < 0 || distance < 0) return;
    // f is the distance from the eye to the sphere's rim: radius 30 and distance 40 give f = 50.
    // After the floor, f must still exceed distance, so radius 2 with distance 2 (f = 2) draws
    // nothing.
    const double f = std::floor(std::sqrt(double(radius) * radius + double(distance) * distance));
    if (!(distance < f)) return;
    // Only the rows and columns of the circle that lie on the destination.
    const int64_t j0 = std::max<int64_t>(-radius, -int64_t{cy});
    const int64_t j1 = std::min<int64_t>(radius, int64_t{dst->height} - 1 - cy);
    for (int64_t j = j0; j <= j1; ++j) {
        // Half-width of this row of the circle: radius 30 at j = 18 gives span 24.
        const int64_t span = static_cast<int64_t>(std::sqrt(double(radius) * radius - double(j) * j));
        const int64_t i0 = std::max<int64_t>(-span, -int64_t{cx});
        const int64_t i1 = std::min<int64_t>(span, int64_t{dst->width} - 1 - cx);
        for (int64_t i = i0; i <= i1; ++i) {
            // The test repeats in integers so that a square root that rounds up cannot take a
            // pixel outside the circle.
            if (i * i + j * j > int64_t{radius} * radius) continue;
            // z is the depth of the sphere point under (i, j), and the source offset is (i, j)
            // scaled by distance / z, then rounded. With f 50 and distance 40, i = 10 near the
            // centre reads 8 pixels out, which magnifies; at the rim i = 30, z = 40 and the offset
            // stays 30.
            const double z = std::sqrt(std::max(0.0, f * f - double(i) * i - double(j) * j));
            int64_t ox = i, oy = j;
            // z is 0 where f squared does not exceed i squared plus j squared, as at the rim with
            // distance 0; the offset then stays (i, j) rather than dividing by zero.
            if (z != 0) {
                ox = Trunc(double(i) * distance / z + 0.5);
                oy = Trunc(double(j) * distance / z + 0.5);
            }
            const int64_t px = scx + ox, py = scy + oy;
            if (!in.Inside(px, py)) continue;
            const uint32_t p = in.Raw(static_cast<int>(px), static_cast<int>(py));
            if (mode == 1 && in.Clear(p)) continue;
            const int dx = static_cast<int>(cx + i), dy = static_cast<int>(cy + j);
            // Index destinations get the raw index, since Compatible made the source an index
            // surface too; others get the pixel turned into the destination format through ARGB.
            if (Indexed(*dst)) dst->Set(dx, dy, p);
            else PutArgb(*dst, dx, dy, in.Argb(p));
        }
    }
}

void DDRotateBlt(DDSURFACEDATA* dst, int cx, int cy, int width, int height, int px, int py, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int mode)
{
    dst = Target(dst);
    const Reader in(src);
    if (!dst || !in.Valid() || !Compatible(*dst, in) || width <= 0 || height <= 0) return;
    // The angle keeps its sign after %, so -90 stays -90. Sine and cosine become 10-bit fixed
    // point: 90 degrees gives s = 1024 and c = 0.
    const double a = static_cast<double>(angle % 360) * kDegree;
    const int64_t s = Trunc(std::sin(a) * 1024), c = Trunc(std::cos(a) * 1024);
    // The destination point the pivot lands on.
    const int64_t ox = int64_t{cx} + px - width / 2, oy = int64_t{cy} + py - height / 2;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    // The corners, relative to the pivot, are turned forward to find the destination bounding box,
    // which is widened by 2 pixels for rounding and clipped to the destination.
    const int64_t corners[4][2] = {{-px, -py}, {width - px, -py}, {-px, height - py}, {width - px, height - py}};
    for (const auto& k : corners) {
        const int64_t tx = (k[0] * c - k[1] * s) / 1024, ty = (k[0] * s + k[1] * c) / 1024;
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
    }
    const int64_t x0 = std::max<int64_t>(ox + minX - 2, 0), x1 = std::min<int64_t>(ox + maxX + 2, dst->width - 1);
    const int64_t y0 = std::max<int64_t>(oy + minY - 2, 0), y1 = std::min<int64_t>(oy + maxY + 2, dst->height - 1);
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            const int64_t u = x - ox, v = y - oy;
            // Turned back by the negative angle, the fraction bits dropped.
            const int64_t rx = (u * c + v * s) >> 10, ry = (v * c - u * s) >> 10;
            const int64_t lx = rx + px, ly = ry + py;
            // A destination pixel whose turned-back point falls outside the width x height
            // rectangle is left untouched. At 90 degrees, u = 1, v = 0 gives rx = 0 and ry = -1,
            // so the pixel right of the pivot reads the one above it.
            if (lx < 0 || ly < 0 || lx >= width || ly >= height) continue;
            const int64_t gx = sx + lx, gy = sy + ly;
            if (!in.Inside(gx, gy)) continue;
            const uint32_t p = in.Raw(static_cast<int>(gx), static_cast<int>(gy));
            if (mode == 1 && in.Clear(p)) continue;
            if (Indexed(*dst)) dst->Set(static_cast<int>(x), static_cast<int>(y), p);
            else PutArgb(*dst, static_cast<int>(x), static_cast<int>(y), in.Argb(p));
        }
    }
}

void DDMosaicBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int block, DDSURFACEDATA* src, int sx,
                 int sy, int mode)
{
    dst = Target(dst);
    const Reader in(src);
    if (!dst || !in.Valid() || !Compatible(*dst, in) || width <= 0 || height <= 0) return;
    // Block sizes below 1 count as 1, which keeps both loops advancing.
    block = std::max(block, 1);
    const bool indexed = Indexed(*dst);
    for (int64_t by = 0; by < height; by += block) {
        for (int64_t bx = 0; bx < width; bx += block) {
            const int64_t bw = std::min<int64_t>(block, width - bx), bh = std::min<int64_t>(block, height - by);
            uint32_t value = 0;
            // Indices cannot be averaged, so an index block takes its top-left source pixel. If
            // that pixel lies outside the source or is transparent in mode 1, the whole block is
            // skipped.
            if (indexed) {
                const int64_t tx = sx + bx, ty = sy + by;
                if (!in.Inside(tx, ty)) continue;
                value = in.Raw(int(tx), int(ty));
                if (mode == 1 && in.Clear(value)) continue;
            } else {
                // The mean is taken over the block's pixels that lie in the source and are opaque
                // in mode 1, so two pixels with red 255 and 100 give 177. A block with none of
                // these is skipped.
                uint64_t sum[3] = {}, count = 0;
                for (int64_t j = 0; j < bh; ++j)
                    for (int64_t i = 0; i < bw; ++i) {
                        const int64_t tx = sx + bx + i, ty = sy + by + j;
                        if (!in.Inside(tx, ty)) continue;
                        const uint32_t p = in.Raw(int(tx), int(ty));
                        if (mode == 1 && in.Clear(p)) continue;
                        const uint32_t c = in.Argb(p);
                        sum[0] += Channel(c, 16);
                        sum[1] += Channel(c, 8);
                        sum[2] += Channel(c, 0);
                        ++count;
                    }
                if (count == 0) continue;
                const uint32_t mean = 0xFF000000u | uint32_t(sum[0] / count) << 16 | uint32_t(sum[1] / count) << 8 |
                                      uint32_t(sum[2] / count);
                // A mean that comes out as the transparent colour is not drawn.
                if (mode == 1 && in.Clear(FromArgb(mean, in.Fmt()))) continue;
                value = FromArgb(mean, dst->fmt);
            }
            // The block's square is clipped to the destination before it is filled.
            const int64_t fx0 = std::max<int64_t>(x + bx, 0), fy0 = std::max<int64_t>(y + by, 0);
            const int64_t fx1 = std::min<int64_t>(x + bx + bw, dst->width), fy1 = std::min<int64_t>(y + by + bh, dst->height);
            for (int64_t j = fy0; j < fy1; ++j)
                for (int64_t i = fx0; i < fx1; ++i) dst->Set(int(i), int(j), value);
        }
    }
}

void DDBlurBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int reachX, int reachY, DDSURFACEDATA* src,
               int sx, int sy, int mode)
{
    dst = Target(dst);
    const Reader in(src);
    if (!dst || !in.Valid() || reachX <= 0 || reachY <= 0 || width <= 0 || height <= 0) return;
    // Palette surfaces are refused; the static flag makes the message appear once per process
    // however often this is called.
    if (Indexed(*dst) || in.Fmt() == PixFmt::I8) {
        static bool traced = false;
        if (!traced) Trace("8ビットぼかしは不可能！");
        traced = true;
        return;
    }
    // The rectangle of the source that exists, and running sums over it of
    // the channels and the count of opaque pixels.
    const int64_t l = std::max<int64_t>(sx, 0), t = std::max<int64_t>(sy, 0);
    const int64_t r = std::min<int64_t>(int64_t{sx} + width, in.Width()), b = std::min<int64_t>(int64_t{sy} + height, in.Height());
    if (r <= l || b <= t) return;
    const size_t w = size_t(r - l), h = size_t(b - t);
    // The table has an extra zero row and column, so at(i, j) totals the pixels in columns below i
    // and rows below j; at(1, 1) is the first pixel alone.
    std::vector<std::array<uint32_t, 4>> sums((w + 1) * (h + 1), std::array<uint32_t, 4>{});
    auto at = [&](size_t i, size_t j) -> std::array<uint32_t, 4>& { return sums[j * (w + 1) + i]; };
    // Raw pixels are kept so the second pass can test transparency without reading the source
    // again.
    std::vector<uint32_t> raw(w * h);
    for (size_t j = 0; j < h; ++j)
        for (size_t i = 0; i < w; ++i) {
            const uint32_t p = in.Raw(int(l + int64_t(i)), int(t + int64_t(j)));
            raw[j * w + i] = p;
            std::array<uint32_t, 4> cell{};
            // In mode 1 transparent pixels add neither colour nor count, so they do not darken
            // their neighbours.
            if (!(mode == 1 && in.Clear(p))) {
                const uint32_t c = in.Argb(p);
                cell = {Channel(c, 16), Channel(c, 8), Channel(c, 0), 1};
            }
            for (int k = 0; k < 4; ++k)
                at(i + 1, j + 1)[k] = cell[k] + at(i, j + 1)[k] + at(i + 1, j)[k] - at(i, j)[k];
        }
    for (size_t j = 0; j < h; ++j) {
        // Source pixels keep their place relative to sx and sy: with sx = -2, l is 0 and column 0
        // goes to x + 2.
        const int64_t dy = y + (t - sy) + int64_t(j);
        if (dy < 0 || dy >= dst->height) continue;
        for (size_t i = 0; i < w; ++i) {
            const int64_t dx = x + (l - sx) + int64_t(i);
            if (dx < 0 || dx >= dst->width) continue;
            if (mode == 1 && in.Clear(raw[j * w + i])) continue;
            // The box spans columns i - reachX through i + reachX - 1 and rows alike, clipped to
            // the rectangle; reachX 1 takes the pixel and its left neighbour.
            const size_t a0 = size_t(std::max<int64_t>(int64_t(i) - reachX, 0)), a1 = size_t(std::min<int64_t>(int64_t(i) + reachX, int64_t(w)));
            const size_t b0 = size_t(std::max<int64_t>(int64_t(j) - reachY, 0)), b1 = size_t(std::min<int64_t>(int64_t(j) + reachY, int64_t(h)));
            uint32_t s[4];
            for (int k = 0; k < 4; ++k) s[k] = at(a1, b1)[k] - at(a0, b1)[k] - at(a1, b0)[k] + at(a0, b0)[k];
            // s[3] counts the opaque pixels in the box; with none, the pixel is left as it is.
            if (s[3] == 0) continue;
            PutArgb(*dst, int(dx), int(dy), s[0] / s[3] << 16 | s[1] / s[3] << 8 | s[2] / s[3]);
        }
    }
}

void DDColorMixBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                   int mode, int colour, int level)
{
    DDSURFACEDATA* target = Target(dst);
    const Reader in(src);
    if (!target || !in.Valid() || !Compatible(*target, in)) return;
    const cDisplayContext& d = Display();
    // The tint is the palette colour, with out-of-range colour numbers clamped by PaletteArgb.
    const uint32_t tint = PaletteArgb(colour);
    if (d.IsD3D()) {
        // On the screen the texture keeps 128, 80, 48 or 16 of 255 of its
        // colour; on other surfaces level 1 is the mean and levels 2..4
        // keep 64, 32 or 16.
        static constexpr uint32_t kScreen[5] = {0, 128, 80, 48, 16};
        static constexpr uint32_t kSurface[5] = {0, 0, 64, 32, 16};
        const bool screen = DDIsRenderTarget(target);
        // Levels outside 1..4 keep 0 of the texture, which makes every drawn pixel the tint
        // itself.
        const uint32_t keep = level >= 1 && level <= 4 ? (screen ? kScreen : kSurface)[level] : 0;
        const bool mean = !screen && level == 1;
        ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
            const uint32_t p = in.Raw(px, py);
            if (in.Clear(p)) return;  // the texture's alpha hides it whatever the mode
            const uint32_t c = in.Argb(p);
            PutArgb(*target, dx, dy, mean ? Mean(c, tint) : Mix(c, tint, keep));
        });
        return;
    }
    // Under DirectDraw level 0 or below draws nothing, and higher levels repeat the half mix up to
    // 8 times; channel 0 with tint 255 becomes 127 and then 191.
    if (level <= 0) return;
    const int times = std::min(level, 8);
    if (Indexed(*target)) {
        // Each step looks up the blend of the current index with the tint index.
        const uint8_t tintIndex = static_cast<uint8_t>(std::clamp(colour, 0, 255));
        ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
            const uint32_t p = in.Raw(px, py);
            if (mode == 1 && in.Clear(p)) return;
            uint8_t v = static_cast<uint8_t>(p);
            for (int k = 0; k < times; ++k) v = BlendIndex(v, tintIndex);
            target->Set(dx, dy, v);
        });
        return;
    }
    ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
        const uint32_t p = in.Raw(px, py);
        if (mode == 1 && in.Clear(p)) return;
        uint32_t c = in.Argb(p);
        for (int k = 0; k < times; ++k) c = Mean(c, tint);
        PutArgb(*target, dx, dy, c);
    });
}

void DDAlphaBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int mode,
                int alpha)
{
    DDSURFACEDATA* target = Target(dst);
    const Reader in(src);
    if (!target || !in.Valid() || !Compatible(*target, in)) return;
    const cDisplayContext& d = Display();
    if (d.IsD3D()) {
        // The texture modulated by a vertex alpha of 255 - alpha, blended over
        // the destination.
        const uint32_t opacity = static_cast<uint32_t>(255 - std::clamp(alpha, 0, 255));
        ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
            const uint32_t p = in.Raw(px, py);
            if (in.Clear(p)) return;
            const uint32_t under = ToArgb(target->Get(dx, dy), target->fmt, d.palette.data());
            PutArgb(*target, dx, dy, Mix(in.Argb(p), under, opacity));
        });
        return;
    }
    if (Indexed(*target)) {
        ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
            const auto s = static_cast<uint8_t>(in.Raw(px, py));
            // Source index 0 is never drawn, and a destination index 0 is replaced by the source
            // rather than blended.
            if (s == 0 || (mode == 1 && in.Clear(s))) return;
            const auto under = static_cast<uint8_t>(target->Get(dx, dy));
            target->Set(dx, dy, under == 0 ? s : BlendIndex(under, s));
        });
        return;
    }
    ForEachPixel(*target, in, x, y, width, height, sx, sy, [&](int dx, int dy, int px, int py) {
        const uint32_t p = in.Raw(px, py);
        if (mode == 1 && in.Clear(p)) return;
        const uint32_t under = ToArgb(target->Get(dx, dy), target->fmt, d.palette.data());
        // On DirectDraw RGB surfaces the mix is a fixed half and half, and alpha is not read.
        PutArgb(*target, dx, dy, Mean(in.Argb(p), under));
    });
}

void DDChangeColor(DDSURFACEDATA* dst, int, int, int, int, int alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    const cDisplayContext& d = Display();
    // Only Direct3D is handled. The position and size parameters are unnamed, so the whole target
    // surface is changed.
    if (!d.IsD3D()) {
        Trace("DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int nAlpha,BYTE "
              "bRed,BYTE bGreen,BYTE bBlue) は未対応");
        return;
    }
    DDSURFACEDATA* target = Target(dst);
    if (!target || Indexed(*target)) return;
    // Each pixel is computed from its own value before it is written, as a
    // copy of the picture drawn over the picture would be.
    const uint32_t opacity = static_cast<uint32_t>(255 - std::clamp(alpha, 0, 255));
    const uint32_t colour[3] = {blue, green, red};
    for (int j = 0; j < target->height; ++j)
        for (int i = 0; i < target->width; ++i) {
            const uint32_t p = ToArgb(target->Get(i, j), target->fmt, d.palette.data());
            uint32_t tinted = 0xFF000000u;
            // Each channel is scaled by the colour with rounding, so 200 x 128 gives (25600 + 127)
            // / 255 = 100; the result is then mixed with the original at the opacity.
            for (int k = 0; k < 3; ++k) tinted |= ((Channel(p, 8 * k) * colour[k] + 127) / 255) << (8 * k);
            PutArgb(*target, i, j, Mix(tinted, p, opacity));
        }
}

}  // namespace ulv
