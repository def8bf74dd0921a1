// The demo game's palette, the one every picture of the demo is drawn on,
// and how the tools read a palette back from a palette picture.
#pragma once

#include "MediaWriters.h"

namespace ulv::tool {

// 0 magenta (the transparent colour); 1..15 greys up to white; 16..207
// twelve hues of sixteen shades, dark to light (the groups the colour
// themes rotate); 208..223 browns and skin; 224..239 slate; 240 and 241
// white; 242 black; 243..255 gold.
Palette DemoPalette();

// The palette picture of a game: an 8-bit picture whose colour table is the
// palette and whose 16x16 block from row 8 holds entry k at column k % 16,
// row 8 + k / 16 (how screens of 16 and 32 bits read it); the top-left
// pixel is entry 0, the transparent colour.
IndexedPicture PalettePicture();

// The colour table of an 8-bit bitmap; prints the failure and gives false.
bool ReadPalette(const std::string& path, Palette& out);

// The palette of colour theme t (0..22): for t <= 11 the twelve hue groups
// rotate by t groups, for t >= 12 every group becomes group t - 11.
Palette ThemePalette(const Palette& base, int theme);

// The blend table of a palette: entry a * 256 + b is the palette number
// nearest to the half-and-half mix of colours a and b (never the
// transparent 0, unless both are 0).
std::vector<uint8_t> BlendTable(const Palette& palette);

}  // namespace ulv::tool
