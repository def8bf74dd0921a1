// Picture transforms that compute pixels themselves instead of copying
// rectangles: the lens, the rotation, the mosaic, the blur, the colour mix,
// half transparency and the tint of the whole screen. They read the source
// and write the destination pixel by pixel (a source pixel that is
// transparent in mode 1 is left out) and work the same under both drawing
// rules, except where a rule says otherwise.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>

namespace ulv {

// A spherical magnifier: inside the circle of `radius` about (cx, cy) the
// source about (scx, scy) is enlarged by F / distance at the centre, F =
// floor(sqrt(radius^2 + distance^2)); the circle's edge meets the
// undistorted picture. Nothing for a negative radius or distance, or when
// the distance is not below F (radius 0 draws nothing).
void DDLensBlt(DDSURFACEDATA* dst, int cx, int cy, int radius, int distance, DDSURFACEDATA* src, int scx, int scy,
               int mode);

// The width x height rectangle at (sx, sy) turned by `angle` degrees
// (clockwise on the screen) about its pivot (px, py), placed so that the
// pivot lands on (cx, cy) shifted by pivot minus the rectangle's centre.
// Sine and cosine are taken as integers x 1024.
void DDRotateBlt(DDSURFACEDATA* dst, int cx, int cy, int width, int height, int px, int py, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int mode);

// Blocks of block x block pixels (a block below 1 counts as 1) from the
// rectangle's top-left corner, each filled with the mean of its pixels
// (at 8 bits with its top-left pixel).
void DDMosaicBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int block, DDSURFACEDATA* src, int sx,
                 int sy, int mode);

// A box blur: each pixel the mean of the pixels from -reach to reach - 1
// about it on each axis, inside the rectangle. Nothing when a reach is 0
// or less, and nothing at 8 bits.
void DDBlurBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int reachX, int reachY, DDSURFACEDATA* src,
               int sx, int sy, int mode);

// The picture tinted towards palette colour `colour` with strength
// `level` 1..4 (see the rules in the source for each drawing rule).
void DDColorMixBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                   int mode, int colour, int level);

// The picture laid over the destination: under Direct3D with opacity
// 255 - alpha, under DirectDraw half and half whatever the alpha.
void DDAlphaBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int mode,
                int alpha);
inline void DDHalfBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                      int mode)
{
    DDAlphaBlt(dst, x, y, width, height, src, sx, sy, mode, 128);
}

// Direct3D only: the whole destination multiplied by the colour and laid
// over itself with opacity 255 - alpha (the rectangle is not used). Under
// DirectDraw a trace line says it is not supported.
void DDChangeColor(DDSURFACEDATA* dst, int x, int y, int width, int height, int alpha, uint8_t red, uint8_t green,
                   uint8_t blue);

// Palette colour n as 0xFFRRGGBB in the channels the screen shows it with.
uint32_t PaletteArgb(int n);

}  // namespace ulv
