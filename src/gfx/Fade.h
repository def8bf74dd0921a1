// The fades of the menu scenes: one step per call, from the picture to a
// colour (fade-out) or back (fade-in), by the palette on 8-bit screens and by
// the pixels elsewhere. Each back end keeps its own fade-out and fade-in
// angle (degrees): the level shown is 256 x sin(angle).
#pragma once

#include "gfx/Surface.h"

#include <array>
#include <cstdint>

namespace ulv {

using FadePalette = std::array<PalEntry, 256>;

// One step; true when the fade has finished (the call after the one that
// showed the end state). `skip` jumps to the end state at once. Entries
// first..last of `palette` fade on 8-bit screens, from `base`.
bool DDFadeOut(FadePalette& palette, int first, int last, uint8_t red, uint8_t green, uint8_t blue, int speed,
               const FadePalette& base, bool skip);
bool DDFadeIn(FadePalette& palette, int first, int last, uint8_t red, uint8_t green, uint8_t blue, int speed,
              const FadePalette& base, bool skip);

// Every pixel of `dst` := (colour x (256 - level) + snapshot pixel x level) / 256
// per channel. Only for DirectDraw screens of 16, 24 or 32 bits.
void DDFade_UnPal(DDSURFACEDATA* dst, int level, uint8_t red, uint8_t green, uint8_t blue,
                  const DDSURFACEDATA* snapshot);

// Both fades back at their start (fade-out 90, fade-in 0), for every back end.
void DDResetFades();

}  // namespace ulv
