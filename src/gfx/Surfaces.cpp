/*
 * Creates, reloads and fills surfaces, and keeps the display's palette, colour key and colour
 * theme. A picture is loaded by LoadGamePicture and converted in DDCreateSurfaceFromBitmap into
 * the surface format the display asks for: a nearest palette index, a colour-keyed 16 or 32-bit
 * pixel, or a pixel with alpha. It is then mirrored cell by cell and, when asked, mapped back to
 * palette numbers. Every function reads and writes the shared Display() context, and conversion
 * uses the palette and transparent colour in force when the picture is loaded.
 */
#include "gfx/Surfaces.h"

#include "core/Report.h"
#include "gfx/Display.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace ulv {

namespace {

// Largest width or height DDCreateSurface accepts; larger sizes are reported and refused.
constexpr int kMaxSurfaceSide = 16384;

uint32_t Rgb(const PalEntry& e)
{
    return (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
}

// Resolves and decodes a picture named by the game. A missing file is not
// reported here (its loader decides whether it matters).
bool LoadGamePicture(const std::string& file, cBitmap& bm)
{
    // A name that does not resolve inside the game folder is reported and refused. A name that
    // resolves to no regular file fails without a report.
    std::optional<std::string> path = ResolveGamePath(file);
    if (!path) {
        Report("%s: a picture outside the game folder is refused", Cp932ToUtf8(file).c_str());
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) return false;
    std::string error;
    if (!LoadBmpFile(*path, bm, error)) {
        Report("%s", error.c_str());
        return false;
    }
    return true;
}

// The DirectDraw rule for 16 and 32-bit screens: the transparent colour
// becomes the colour key; an opaque pixel that happens to convert to the key
// moves one step so that it stays visible.
uint32_t ConvertKeyed(uint32_t rgb, PixFmt f, uint32_t key, uint32_t transmit)
{
    // Only an exact match with the transparent colour becomes the key; every other colour keeps a
    // visible value.
    if (rgb == transmit) return key;
    uint32_t v = FromArgb(0xFF000000u | rgb, f);
    if (v == key) {
        uint32_t blueMax = f == PixFmt::R5G6B5 ? 31 : 255;
        // Example with R5G6B5 and key 0xF81F: an opaque colour that converts to 0xF81F has blue
        // 31, the maximum, so it becomes 0xF81E; a key with blue below the maximum is nudged up by
        // one instead. Blue alone changes, so no carry reaches green.
        v = (v & blueMax) == blueMax ? v - 1 : v + 1;
    }
    return v;
}

void BuildIndexMap(DDSURFACEDATA* sd)
{
    cDisplayContext& d = Display();
    sd->indexMap.clear();
    // Nothing is built on 8-bit screens or for surfaces without pixels, and indexMap stays empty.
    if (d.bpp == 8 || !sd->HasPixels()) return;
    std::unordered_map<uint32_t, uint8_t> first;
    // The loop runs from 255 down, so when several entries share a colour the lowest index is
    // written last and wins.
    for (int i = 255; i >= 0; --i) first[Rgb(d.palette[i])] = static_cast<uint8_t>(i);
    sd->indexMap.assign(static_cast<size_t>(sd->width) * sd->height, 0);
    for (int y = 0; y < sd->height; ++y) {
        for (int x = 0; x < sd->width; ++x) {
            uint32_t v = sd->Get(x, y), rgb;
            switch (sd->fmt) {
            case PixFmt::R5G6B5:  // the palette holds the screen's own channel ranges
                rgb = (((v >> 11) & 31) << 16) | (((v >> 5) & 63) << 8) | (v & 31);
                break;
            case PixFmt::A1R5G5B5:
                // Transparent pixels keep index 0, as do colours found in no palette entry.
                if (sd->colorKey && !(v & 0x8000)) continue;
                // Each 5-bit channel is scaled to 0..255 (31 becomes 255, 16 becomes 131) to match
                // the palette's full-range colours.
                rgb = ((((v >> 10) & 31) * 255 / 31) << 16) | ((((v >> 5) & 31) * 255 / 31) << 8) | ((v & 31) * 255 / 31);
                break;
            case PixFmt::A8R8G8B8:
                if (sd->colorKey && (v >> 24) == 0) continue;
                rgb = v & 0xFFFFFF;
                break;
            default:
                rgb = v & 0xFFFFFF;
                break;
            }
            auto it = first.find(rgb);
            if (it != first.end()) sd->indexMap[static_cast<size_t>(y) * sd->width + x] = it->second;
        }
    }
}

template <class T>
void MirrorCellsOf(DDSURFACEDATA* sd, int cw, int ch)
{
    T* p = sd->Pixels<T>();
    int w = sd->width, h = sd->height;
    // Each row is reversed inside each cell of cw pixels. With w = 10 and cw = 4 the cells are
    // 0..3, 4..7 and 8..9, and the last, narrower cell is reversed within its own two pixels.
    if (cw > 0) {
        for (int y = 0; y < h; ++y)
            for (int x0 = 0; x0 < w; x0 += cw) {
                T* row = p + static_cast<size_t>(y) * w;
                std::reverse(row + x0, row + std::min(w, x0 + cw));
            }
    }
    // The vertical flip runs after the horizontal one and swaps whole rows inside each band of ch
    // rows; a last, shorter band is flipped within its own height.
    if (ch > 0) {
        for (int y0 = 0; y0 < h; y0 += ch) {
            int y1 = std::min(h, y0 + ch) - 1;
            for (int a = y0, b = y1; a < b; ++a, --b)
                std::swap_ranges(p + static_cast<size_t>(a) * w, p + static_cast<size_t>(a + 1) * w,
                                 p + static_cast<size_t>(b) * w);
        }
    }
}

}  // namespace

std::array<PalEntry, 256> BuiltInPalette()
{
    std::array<PalEntry, 256> pal{};
    for (int i = 0; i < 256; ++i) {
        // Only 0..15 and 208 upwards keep these greys, because the hue loop below overwrites
        // 16..207. Example: index 15 gives 255 and index 223 gives 123.
        auto grey = static_cast<uint8_t>(i < 16 ? i * 17 : (i - 208) * 255 / 31);
        pal[i] = PalEntry{grey, grey, grey, 0};
    }
    // Entry 0 is magenta.
    pal[0] = PalEntry{255, 0, 255, 0};
    // Twelve hues around the colour wheel, each from dark to light.
    for (int h = 0; h < 12; ++h) {
        // Each hue sits in one of six sectors of the wheel, and odd hues lie halfway into theirs
        // (frac 128).
        int sector = h / 2, frac = (h % 2) * 128;
        int rgb[3] = {0, 0, 0};
        const int order[6][3] = {{255, 1, 0}, {2, 255, 0}, {0, 255, 1}, {0, 2, 255}, {1, 0, 255}, {255, 0, 2}};
        for (int c = 0; c < 3; ++c) {
            int v = order[sector][c];
            // In order, 255 marks the full channel, 1 a rising channel set to frac and 2 a falling
            // channel set to 255 - frac. Example: hue 3 is sector 1 {2, 255, 0} with frac 128,
            // which gives (127, 255, 0).
            rgb[c] = v == 255 ? 255 : v == 1 ? frac : v == 2 ? 255 - frac : 0;
        }
        for (int s = 0; s < 16; ++s) {
            auto shade = [&](int v) {
                // Shades 0..7 darken the hue to (s + 1)/8 of it, and shades 8..15 move it towards
                // white in ninths. Example: a channel of 0 at shade 15 becomes 226.
                return static_cast<uint8_t>(s < 8 ? v * (s + 1) / 8 : v + (255 - v) * (s - 7) / 9);
            };
            pal[16 + h * 16 + s] = PalEntry{shade(rgb[0]), shade(rgb[1]), shade(rgb[2]), 0};
        }
    }
    pal[240] = PalEntry{255, 255, 255, 0};
    pal[241] = PalEntry{255, 255, 255, 0};
    return pal;
}

void DDSetPaletteRgb(const std::array<PalEntry, 256>& rgb)
{
    cDisplayContext& d = Display();
    for (int i = 0; i < 256; ++i) {
        PalEntry e = rgb[i];
        // DirectDraw on 16-bit screens stores palette channels as raw 5-6-5 fields, so 255 is
        // stored as 31 for red and blue and as 63 for green. PalNumToPixel then packs them
        // unchanged.
        if (!d.IsD3D() && d.bpp == 16) e = PalEntry{uint8_t(e.r >> 3), uint8_t(e.g >> 2), uint8_t(e.b >> 3), e.flags};
        d.palette[i] = e;
    }
}

uint8_t NearestPaletteIndex(uint32_t rgb)
{
    const auto& pal = Display().palette;
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = long(pal[i].r) - long((rgb >> 16) & 0xFF), dg = long(pal[i].g) - long((rgb >> 8) & 0xFF),
             db = long(pal[i].b) - long(rgb & 0xFF);
        long dist = dr * dr + dg * dg + db * db;
        // Ties keep the lower index, and an exact match ends the search at once.
        if (bestDist < 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
            if (dist == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemClass, int d3dType,
                     int sharesTexture, int /*recreate*/)
{
    cDisplayContext& d = Display();
    if (!sd) return false;
    // Sizes are checked before Release, so a refused request leaves the old surface intact.
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        Report(ddMemClass ? "CreateSurface System Err" : "CreateSurface Video -> System Err");
        return false;
    }
    sd->Release();
    // Under DirectDraw a new surface is filled with palette colour 0, and under Direct3D with
    // zeros.
    sd->Allocate(width, height, d.SurfaceFormat(), d.IsD3D() ? 0 : PalNumToPixel(0));
    sd->name = "OffScreen";
    sd->fileName = "E";
    sd->colorKey = colorKey != 0;
    sd->memClass = ddMemClass ? 1 : 0;
    sd->d3dType = d3dType;
    // Under Direct3D every memory type except system memory counts as a render target.
    sd->renderTarget = d.IsD3D() && d3dType != DTMEMORYTYPE_SYSTEM;
    sd->sharesTexture = sharesTexture != 0;
    return true;
}

int DDCreateSurfaceFromBitmap(DDSURFACEDATA* sd, const cBitmap& bm, const std::string& file, int colorKey,
                              int ddMemClass, int d3dType, int indexMap, int mirrorCellW, int mirrorCellH)
{
    cDisplayContext& d = Display();
    // Under Direct3D a non-render-target video texture is not supported; a trace says so and the
    // texture is made as a render target.
    if (d.IsD3D() && d3dType == DTMEMORYTYPE_VIDEO_NORT) {
        Trace("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
        d3dType = DTMEMORYTYPE_VIDEO_RT;
    }
    if (!DDCreateSurface(sd, bm.width, bm.height, colorKey, ddMemClass, d3dType, 0, 0)) {
        Trace("CREATESURFACE_ERR");
        return CREATESURFACE_ERR;
    }
    size_t n = bm.rgb.size();
    uint32_t transmit = Rgb(d.rgbTransmit);
    switch (sd->fmt) {
    case PixFmt::I8:
        // An 8-bit picture on an indexed surface keeps its own indices unchanged. Other pictures
        // are matched to the nearest palette entry, looked up once per distinct colour.
        if (bm.bitCount == 8) {
            sd->px8.assign(bm.index.begin(), bm.index.end());
        } else {
            std::unordered_map<uint32_t, uint8_t> seen;
            for (size_t i = 0; i < n; ++i) {
                auto it = seen.find(bm.rgb[i]);
                if (it == seen.end()) it = seen.emplace(bm.rgb[i], NearestPaletteIndex(bm.rgb[i])).first;
                sd->px8[i] = it->second;
            }
        }
        break;
    case PixFmt::R5G6B5:
        for (size_t i = 0; i < n; ++i)
            sd->px16[i] = static_cast<uint16_t>(ConvertKeyed(bm.rgb[i], sd->fmt, d.colorKeyValue, transmit));
        break;
    case PixFmt::X8R8G8B8:
        for (size_t i = 0; i < n; ++i) sd->px32[i] = ConvertKeyed(bm.rgb[i], sd->fmt, d.colorKeyValue, transmit);
        break;
    case PixFmt::A1R5G5B5:
        // On alpha formats transparency is carried by alpha 0 instead of a key value, and only
        // when colour keying was asked for. Every other pixel is opaque.
        for (size_t i = 0; i < n; ++i)
            sd->px16[i] = (colorKey && bm.rgb[i] == transmit)
                              ? 0
                              : static_cast<uint16_t>(FromArgb(0xFF000000u | bm.rgb[i], sd->fmt));
        break;
    case PixFmt::A8R8G8B8:
        for (size_t i = 0; i < n; ++i)
            sd->px32[i] = (colorKey && bm.rgb[i] == transmit) ? 0 : 0xFF000000u | bm.rgb[i];
        break;
    default:
        break;
    }
    sd->name = "OffScreenFromFile";
    sd->fileName = file;
    sd->indexMapWanted = indexMap != 0;
    sd->mirrorCellW = std::max(0, mirrorCellW);
    sd->mirrorCellH = std::max(0, mirrorCellH);
    // Mirroring runs before the index map is built, so indexMap follows the mirrored pixels.
    MirrorCells(sd, sd->mirrorCellW, sd->mirrorCellH);
    if (indexMap) BuildIndexMap(sd);
    return SURFACE_OK;
}

int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const std::string& file, int colorKey, int /*depth*/, int ddMemClass,
                            int d3dType, int /*sharesTexture*/, int indexMap, int mirrorCellW, int mirrorCellH,
                            int /*reload*/)
{
    if (!sd) return CREATESURFACE_ERR;
    cBitmap bm;
    if (!LoadGamePicture(file, bm)) {
        Trace("LOADIMAGE_ERR");
        return LOADIMAGE_ERR;
    }
    return DDCreateSurfaceFromBitmap(sd, bm, file, colorKey, ddMemClass, d3dType, indexMap, mirrorCellW, mirrorCellH);
}

bool DDReloadSurface(DDSURFACEDATA* sd)
{
    if (!sd || sd->fileName.empty() || sd->fileName == "E") return false;
    // The whole record, pixels included, is copied so that a failed reload can put back the
    // surface exactly as it was.
    DDSURFACEDATA keep = *sd;
    int err = DDCreateSurfaceFromFile(sd, keep.fileName, keep.colorKey, 0, keep.memClass, keep.d3dType,
                                      keep.sharesTexture, keep.indexMapWanted, keep.mirrorCellW, keep.mirrorCellH, 1);
    if (err != SURFACE_OK) {
        *sd = std::move(keep);
        return false;
    }
    // The flag is set again because DDCreateSurfaceFromFile ignores its sharesTexture argument and
    // leaves it false.
    sd->sharesTexture = keep.sharesTexture;
    return true;
}

void DDReleaseSurface(DDSURFACEDATA* sd)
{
    if (sd) sd->Release();
}

void DDShareMirror(DDSURFACEDATA* view, DDSURFACEDATA* source, int cellW, int cellH)
{
    // A surface cannot be its own mirror; a null or identical pair changes nothing.
    if (!view || !source || view == source) return;
    // The view is released and gets no pixels of its own. It takes the source's size and key and
    // points at the source through mirrorSource.
    view->Release();
    view->name = source->name;
    view->fileName = source->fileName;
    view->width = source->width;
    view->height = source->height;
    view->colorKey = source->colorKey;
    view->sharesTexture = true;
    view->mirrorSource = source;
    view->mirrorCellW = std::max(0, cellW);
    view->mirrorCellH = std::max(0, cellH);
}

void MirrorCells(DDSURFACEDATA* sd, int cellW, int cellH)
{
    // Nothing happens unless at least one cell size is positive. A size of 0 or less skips that
    // direction.
    if (!sd || !sd->HasPixels() || (cellW <= 0 && cellH <= 0)) return;
    switch (BytesPerPixel(sd->fmt)) {
    case 1:
        MirrorCellsOf<uint8_t>(sd, cellW, cellH);
        break;
    case 2:
        MirrorCellsOf<uint16_t>(sd, cellW, cellH);
        break;
    default:
        MirrorCellsOf<uint32_t>(sd, cellW, cellH);
        break;
    }
}

uint32_t PalNumToPixel(uint32_t palNum)
{
    cDisplayContext& d = Display();
    // Numbers above 255 are traced and replaced by colour 0.
    if (palNum > 255) {
        Trace("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %u", palNum);
        palNum = 0;
    }
    const PalEntry& e = d.palette[palNum];
    if (d.IsD3D()) {
        // Under Direct3D colour 0 becomes the pixel value 0, whatever the palette holds for it.
        if (palNum == 0) return 0;
        return FromArgb(0xFF000000u | Rgb(e), d.SurfaceFormat());
    }
    switch (d.bpp) {
    case 8:
        return palNum;
    case 16:
        // The palette already holds 5-6-5 fields at 16 bits (see DDSetPaletteRgb), so they are
        // only masked and packed.
        return ((e.r & 31u) << 11) | ((e.g & 63u) << 5) | (e.b & 31u);
    default:
        return Rgb(e);
    }
}

void FillRaw(DDSURFACEDATA* sd, int x, int y, int width, int height, uint32_t value)
{
    if (!sd || !sd->HasPixels()) return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // The far edges are computed in 64 bits so that a large width or height cannot overflow before
    // clipping. A width or height of 0 or less leaves an empty range and fills nothing.
    int x1 = static_cast<int>(std::min<int64_t>(sd->width, int64_t{x} + width));
    int y1 = static_cast<int>(std::min<int64_t>(sd->height, int64_t{y} + height));
    if (x0 >= x1 || y0 >= y1) return;
    for (int yy = y0; yy < y1; ++yy) {
        switch (BytesPerPixel(sd->fmt)) {
        case 1:
            std::fill(sd->Row<uint8_t>(yy) + x0, sd->Row<uint8_t>(yy) + x1, static_cast<uint8_t>(value));
            break;
        case 2:
            std::fill(sd->Row<uint16_t>(yy) + x0, sd->Row<uint16_t>(yy) + x1, static_cast<uint16_t>(value));
            break;
        default:
            std::fill(sd->Row<uint32_t>(yy) + x0, sd->Row<uint32_t>(yy) + x1, value);
            break;
        }
    }
}

void PalNumToRGB(DDSURFACEDATA* sd, int x, int y, int width, int height, uint32_t palNum)
{
    cDisplayContext& d = Display();
    sd = DDTarget(sd);
    if (!sd || !sd->HasPixels()) return;
    uint32_t v = PalNumToPixel(palNum);
    if (!d.IsD3D()) {
        FillRaw(sd, x, y, width, height, v);
        return;
    }
    // Under Direct3D the value is converted through ARGB into the target's own format, which may
    // differ from the display's surface format.
    uint32_t argb = ToArgb(v, d.SurfaceFormat(), nullptr);
    uint32_t raw = FromArgb(argb, sd->fmt);
    // A fill with alpha 0 is skipped on render targets, unless its value equals DDClearValue for
    // that target.
    if (DDIsRenderTarget(sd) && raw != DDClearValue(sd) && (argb >> 24) == 0) {
        return;  // an untextured quad of alpha 0 blends to nothing
    }
    FillRaw(sd, x, y, width, height, raw);
}

bool DDLoadPaletteFromFile(std::array<PalEntry, 256>& palette, const std::string& file, int /*windowed*/)
{
    cDisplayContext& d = Display();
    cBitmap bm;
    if (!LoadGamePicture(file, bm)) {
        Report("%s: the palette picture cannot be read", Cp932ToUtf8(file).c_str());
        return false;
    }
    // An 8-bit picture under Direct3D or on an 8-bit screen gives its colour table directly, and
    // missing entries become black. The flags are 255 under Direct3D; otherwise they mark the
    // first ten and last ten entries.
    if (bm.bitCount == 8 && (d.IsD3D() || d.bpp == 8)) {
        for (int i = 0; i < 256; ++i) {
            PalEntry e = i < static_cast<int>(bm.colors.size()) ? bm.colors[i] : PalEntry{};
            e.flags = d.IsD3D() ? 255 : ((i < 10 || i >= 246) ? 1 : 0);
            palette[i] = e;
        }
        return true;
    }
    // The colours of a 16x16 swatch block starting at row 8.
    if (bm.width < 16 || bm.height < 24) {
        Report("%s: the palette picture (%dx%d) is smaller than its 16x24 colour block", Cp932ToUtf8(file).c_str(),
               bm.width, bm.height);
        return false;
    }
    for (int k = 0; k < 256; ++k) {
        // Colour k is read from row 8 + k / 16 and column k % 16. Example: k = 37 is read at row
        // 10, column 5.
        uint32_t rgb = bm.rgb[static_cast<size_t>(8 + k / 16) * bm.width + k % 16];
        uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        PalEntry e = palette[k];
        if (d.IsD3D() && d.bpp == 16) {
            // Under Direct3D at 16 bits each channel is cut to 5 bits and scaled back, so that 200
            // becomes 25 and then 205.
            e = PalEntry{uint8_t((r >> 3) * 255 / 31), uint8_t((g >> 3) * 255 / 31), uint8_t((b >> 3) * 255 / 31), 255};
        } else if (!d.IsD3D() && d.bpp == 16) {
            // DirectDraw at 16 bits keeps the raw 5-6-5 fields, the same layout that
            // DDSetPaletteRgb produces.
            e = PalEntry{uint8_t(r >> 3), uint8_t(g >> 2), uint8_t(b >> 3), 0};
        } else {
            e = PalEntry{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(d.IsD3D() ? 255 : 0)};
        }
        palette[k] = e;
    }
    return true;
}

bool DDSetTransmit(uint8_t red, uint8_t green, uint8_t blue)
{
    cDisplayContext& d = Display();
    d.rgbTransmit = PalEntry{red, green, blue, 0};
    uint32_t rgb = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    if (d.IsD3D()) {
        Trace("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
              red, green, blue);
        // The 1-5-5-5 key has its alpha bit set, so it compares equal to an opaque texel of that
        // colour.
        d.wTransmit16 = static_cast<uint16_t>(0x8000 | ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
        d.colorKeyValue = d.bpp == 16 ? d.wTransmit16 : 0xFF000000u | rgb;
        return true;
    }
    switch (d.bpp) {
    case 8:
        d.colorKeyValue = NearestPaletteIndex(rgb);
        break;
    case 16: {
        // Channels are scaled down with rounding towards zero. Example: (255, 0, 255) gives (31,
        // 0, 31), which is 0xF81F.
        uint32_t r = red * 31u / 255, g = green * 63u / 255, b = blue * 31u / 255;
        d.colorKeyValue = (r << 11) | (g << 5) | b;
        Trace("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
        Trace("Tr %d RGB32(%d,%d,%d) -> RGB16(%u,%u,%u)", d.colorKeyValue, red, green, blue, r, g, b);
        break;
    }
    default:
        d.colorKeyValue = rgb;
        break;
    }
    return true;
}

bool DDSetTransmit(const std::string& file)
{
    cDisplayContext& d = Display();
    cBitmap bm;
    if (!LoadGamePicture(file, bm)) {
        Report("%s 作成失敗！", Cp932ToUtf8(file).c_str());
        return false;
    }
    // The transparent colour is the first pixel of the decoded picture.
    uint32_t rgb = bm.rgb[0];
    auto r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
    if (d.IsD3D()) {
        // Under Direct3D at 16 bits, an 8-bit picture gives palette colour 0 of its table instead
        // of the colour of its first pixel.
        if (d.bpp == 16 && bm.bitCount == 8 && !bm.colors.empty()) {
            r = bm.colors[0].r, g = bm.colors[0].g, b = bm.colors[0].b;
        }
        DDSetTransmit(r, g, b);
        if (d.bpp == 16) Trace("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", d.wTransmit16);
        return true;
    }
    switch (d.bpp) {
    case 8:
        // An 8-bit picture gives its first pixel's index directly; other pictures are matched to
        // the nearest palette entry.
        d.colorKeyValue = bm.bitCount == 8 ? bm.index[0] : NearestPaletteIndex(rgb);
        d.rgbTransmit = PalEntry{r, g, b, 0};
        break;
    case 16:
        d.colorKeyValue = FromArgb(0xFF000000u | rgb, PixFmt::R5G6B5);
        d.rgbTransmit = PalEntry{r, g, b, 0};
        break;
    default:
        DDSetTransmit(r, g, b);
        break;
    }
    return true;
}

void DDTakeBasePalette()
{
    Display().basePalette = Display().palette;
}

bool DDSelectColorTheme(int theme, const std::string& paletteFile)
{
    cDisplayContext& d = Display();
    // Themes apply only to DirectDraw on 8-bit screens. Any other setting returns success and
    // changes nothing.
    if (d.IsD3D() || d.bpp != 8) return true;
    if (theme < 0 || theme > 22) {
        Report("colour theme %d does not exist", theme);
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", theme);
    std::optional<std::string> path = ResolveGamePath(name);
    std::vector<uint8_t> table;
    // The table file must be exactly 65536 bytes, or the theme is refused and nothing is changed.
    if (!path || !ReadWholeFile(*path, table, 65536) || table.size() != 65536) {
        ReportError("%s の読み込みに失敗！", name);
        return false;
    }
    // The palette is loaded into a copy, so that a failure leaves the display's palette untouched.
    std::array<PalEntry, 256> pal = d.palette;
    if (!DDLoadPaletteFromFile(pal, paletteFile, d.windowed)) {
        Trace("DDLoadPaletteFromFile失敗");
        return false;
    }
    std::array<PalEntry, 256> out = pal;
    for (int g = 0; g < 12; ++g) {
        // Themes 0..11 rotate the twelve hue groups: with theme 3, group 0 takes group 3. Themes
        // 12..22 fill every group with the single group theme - 11, so theme 14 repeats group 3.
        int from = theme <= 11 ? (g + theme) % 12 : theme - 11;
        for (int i = 0; i < 16; ++i) out[16 + g * 16 + i] = pal[16 + from * 16 + i];
    }
    // The table, palette and base palette are replaced only after every step above has succeeded.
    d.blendTable = std::move(table);
    d.palette = out;
    d.basePalette = out;
    return true;
}

}  // namespace ulv
