// Copies between surfaces (plain, keyed, stretched, mirrored, tinted), the
// drawing state of textured copies, the sorted batch, single pixels and
// circles. The DirectDraw rules copy with colour keys; the Direct3D rules
// draw textured quads with alpha blending, or copy in software when the
// destination is not a render target or the source lives in system memory.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>

namespace ulv {

bool DDBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int transparent);
bool DDBltStretch(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy, int sw,
                  int sh, int transparent);
// Under Direct3D the blend pair (diffuse colour, colour operation) tints the
// copy; under DirectDraw it is ignored.
bool DDBltBlend(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int transparent, uint32_t diffuse, int colorOp);
bool DDBltStretchBlend(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                       int sw, int sh, int transparent, uint32_t diffuse, int colorOp);

void DDSetDiffuse(uint32_t argb);
void DDResetDiffuse();
void DDSetColorOp(int op);
void DDResetColorOp();
void DDSetAlphaOp(int op);
void DDResetAlphaOp();

// The batch: copies from deferred sources wait until DDEndBatch and are then
// drawn in the order the sources were deferred; everything else is drawn at
// once, in call order. Under DirectDraw these do nothing.
void DDBeginBatch(bool sort);
void DDBatchDefer(DDSURFACEDATA* sd);
void DDEndBatch();
bool DDBatchActive();

void DDPutPixel(DDSURFACEDATA* sd, int x, int y, uint32_t palNum);
void DDCircle(DDSURFACEDATA* sd, int cx, int cy, int radius, uint32_t palNum);

}  // namespace ulv
