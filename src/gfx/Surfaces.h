// Creating, loading, mirroring, reloading and releasing surfaces; the palette
// (loading, the base palette, colour themes); the transparent colour; fills
// with palette colours.
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/Surface.h"

#include <array>
#include <string>

namespace ulv {

// Error codes of DDCreateSurfaceFromFile.
enum SurfaceError : int { SURFACE_OK = 0, CREATESURFACE_ERR = 4, LOADIMAGE_ERR = 8, SETCOLORKEY_ERR = 9 };

// An empty surface named "OffScreen" (file "E"), filled with palette colour 0.
bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemClass, int d3dType,
                     int sharesTexture, int recreate);

// A surface from a bitmap file (CP932 path inside the game folder).
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const std::string& file, int colorKey, int depth, int ddMemClass,
                            int d3dType, int sharesTexture, int indexMap, int mirrorCellW, int mirrorCellH,
                            int reload);
// The same from a decoded bitmap (`file` is only recorded).
int DDCreateSurfaceFromBitmap(DDSURFACEDATA* sd, const cBitmap& bm, const std::string& file, int colorKey,
                              int ddMemClass, int d3dType, int indexMap, int mirrorCellW, int mirrorCellH);

// Copies the surface's file into it again (after a loss).
bool DDReloadSurface(DDSURFACEDATA* sd);
void DDReleaseSurface(DDSURFACEDATA* sd);

// Direct3D: makes `view` show `source`'s pixels, mirrored in cells of the
// given size (0: that axis is not mirrored).
void DDShareMirror(DDSURFACEDATA* view, DDSURFACEDATA* source, int cellW, int cellH);

// Flips each cell of the picture in place (cells keep their order).
void MirrorCells(DDSURFACEDATA* sd, int cellW, int cellH);

// Palette number -> pixel of the screen format.
uint32_t PalNumToPixel(uint32_t palNum);
// Fills a rectangle (clipped to the surface) with palette colour palNum: the
// game's name for its fill.
void PalNumToRGB(DDSURFACEDATA* sd, int x, int y, int width, int height, uint32_t palNum);
// A raw pixel fill of the destination's format (clipped).
void FillRaw(DDSURFACEDATA* sd, int x, int y, int width, int height, uint32_t value);

bool DDLoadPaletteFromFile(std::array<PalEntry, 256>& palette, const std::string& file, int windowed);
bool DDSetTransmit(const std::string& file);
bool DDSetTransmit(uint8_t red, uint8_t green, uint8_t blue);
// The palette becomes the base palette (after loading and themes).
void DDTakeBasePalette();
// The colour theme of an 8-bit screen (0..22).
bool DDSelectColorTheme(int theme, const std::string& paletteFile);

// The palette of a game folder without a palette picture: 0 magenta (the
// transparent colour), grey ramps, twelve hues of sixteen shades at 16..207,
// white at 240 and 241 (text and borders).
std::array<PalEntry, 256> BuiltInPalette();

// Makes a palette of 8-bit channels the current palette, in the channel
// ranges the screen keeps it in (a 16-bit DirectDraw screen keeps 5 and 6 bits).
void DDSetPaletteRgb(const std::array<PalEntry, 256>& rgb);

// The palette number whose colour is nearest to rgb (exact match first).
uint8_t NearestPaletteIndex(uint32_t rgb);

}  // namespace ulv
