// The project and start-up settings the graphics read: how the transparent
// colour is chosen, the full-screen depths, the font face and flags, the
// glyph-sheet modes and the options' colour theme. Filled with the defaults
// of a new project until the project settings are wired to it.
#pragma once

#include <string>

namespace ulv {

struct cGfxSettings {
    // 0: the transparent colour is palette index 0 of the palette picture;
    // 1: it is nTransRed, nTransGreen, nTransBlue.
    int bRgbTransparent = 0;
    int nTransRed = 0;
    int nTransGreen = 0;
    int nTransBlue = 0;
    int nDepthD3D = 0;  // full-screen depth under Direct3D: 1 = 16 bits, else 32
    int nDepthDD = 2;   // under DirectDraw: 1 = 16, 2 = 8 (palette-index) or 32 (RGB), else 32
    std::string fontFace = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ Ｐゴシック" (CP932)
    int bFontSymbols = 0;
    int bFontCentre = 0;
    int d3dFontCache = 0;  // System.ini D3D_FontCache
    int ddFontCache = 1;   // System.ini DD_FontCache
    int nColorSet = 0;     // options: colour theme of an 8-bit screen
    // The drawing mode decided at start-up: back end (1 Direct3D, 0
    // DirectDraw), depth, vertical sync, window.
    int backEnd = 1;
    int bpp = 32;
    int vsync = 0;
    int windowed = 1;
};

// The process-wide settings the graphics use.
cGfxSettings& GfxSettings();

}  // namespace ulv
