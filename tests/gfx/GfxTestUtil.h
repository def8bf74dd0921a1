// Helpers of the graphics tests: the five rule modes, a display set up with a
// known palette, pictures built in memory, and bitmap files built by hand.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ulv::test {

struct RuleMode {
    int backEnd;
    int bpp;
    const char* name;
};

inline const std::vector<RuleMode>& AllRuleModes()
{
    static const std::vector<RuleMode> modes = {{BACKEND_DIRECTDRAW, 8, "dd8"},
                                                {BACKEND_DIRECTDRAW, 16, "dd16"},
                                                {BACKEND_DIRECTDRAW, 32, "dd32"},
                                                {BACKEND_DIRECT3D, 16, "d3d16"},
                                                {BACKEND_DIRECT3D, 32, "d3d32"}};
    return modes;
}

// The display in a rule mode with the built-in palette, magenta (entry 0)
// as the transparent colour and a back buffer filled with colour 1.
inline void StartDisplay(const RuleMode& m)
{
    DDInit(m.backEnd, 640, 480, m.bpp, 0, 1);
    DDSetPaletteRgb(BuiltInPalette());
    DDTakeBasePalette();
    DDSetTransmit(255, 0, 255);
    FillRaw(&Display().backBuffer, 0, 0, 640, 480, 0);
    PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 1);
}

inline uint32_t PalRgb(int n)
{
    PalEntry e = BuiltInPalette()[n];
    return (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
}

// An 8-bit picture whose pixel (x, y) is palette colour pick(x, y).
template <class Pick>
cBitmap PalettePicture(int w, int h, Pick pick)
{
    cBitmap bm;
    bm.width = w;
    bm.height = h;
    bm.bitCount = 8;
    auto pal = BuiltInPalette();
    bm.colors.assign(pal.begin(), pal.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int n = pick(x, y);
            bm.index.push_back(static_cast<uint8_t>(n));
            bm.rgb.push_back(PalRgb(n));
        }
    return bm;
}

// The back buffer as seen on screen, each channel cut to 5 bits so that the
// 16-bit rules compare equal to the others.
inline std::vector<uint32_t> Screen5()
{
    std::vector<uint32_t> f = DDComposeFrame();
    for (uint32_t& p : f) p &= 0xF8F8F8;
    return f;
}

inline uint32_t ScreenAt(int x, int y)
{
    return DDComposeFrame()[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
}

// The same cut to 5 bits a channel, and a palette colour cut alike.
inline uint32_t At5(int x, int y) { return ScreenAt(x, y) & 0xF8F8F8; }
inline uint32_t Pal5(int n) { return PalRgb(n) & 0xF8F8F8; }

// --- bitmap files by hand ----------------------------------------------------

inline void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A bitmap file with a 40-byte header: `table` is the colour table (or the
// masks) as raw bytes, `pixels` the rows as stored.
inline std::vector<uint8_t> BmpFile(int32_t w, int32_t h, int bpp, uint32_t compression,
                                    const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels,
                                    uint32_t clrUsed = 0)
{
    std::vector<uint8_t> b = {'B', 'M'};
    uint32_t off = 14 + 40 + static_cast<uint32_t>(table.size());
    Put32(b, off + static_cast<uint32_t>(pixels.size()));
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bpp));
    Put32(b, compression);
    Put32(b, static_cast<uint32_t>(pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, clrUsed);
    Put32(b, 0);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A 24-bit bottom-up file of 0x00RRGGBB pixels given top row first.
inline std::vector<uint8_t> Bmp24(int w, int h, const std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> px;
    int stride = (w * 3 + 3) & ~3;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = rgb[static_cast<size_t>(y) * w + x];
            px.push_back(static_cast<uint8_t>(p));
            px.push_back(static_cast<uint8_t>(p >> 8));
            px.push_back(static_cast<uint8_t>(p >> 16));
        }
        for (int i = w * 3; i < stride; ++i) px.push_back(0);
    }
    return BmpFile(w, h, 24, 0, {}, px);
}

// An 8-bit bottom-up file with the given colour table.
inline std::vector<uint8_t> Bmp8(int w, int h, const std::vector<uint8_t>& index, const std::vector<PalEntry>& colors)
{
    std::vector<uint8_t> table, px;
    for (const PalEntry& e : colors) table.insert(table.end(), {e.b, e.g, e.r, 0});
    int stride = (w + 3) & ~3;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) px.push_back(index[static_cast<size_t>(y) * w + x]);
        for (int i = w; i < stride; ++i) px.push_back(0);
    }
    return BmpFile(w, h, 8, 0, table, px, static_cast<uint32_t>(colors.size()));
}

}  // namespace ulv::test
