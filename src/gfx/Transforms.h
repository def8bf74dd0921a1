// Picture transforms made of plain copies: strips that slide apart, a sine
// wave, a picture bursting into quarters, a picture turning about an axis
// and the part of a picture inside a circle. The character effects draw
// through them. Each brackets its copies with an unsorted batch unless a
// batch is already running.
#pragma once

#include "gfx/Surface.h"

namespace ulv {

// Strip 0 is the whole picture; otherwise strips of `strip` rows (columns
// when vertical) drawn `offset` one way for even strips and the other way
// for odd ones; rows after the last whole strip are left out.
void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int offset, DDSURFACEDATA* src,
                int sx, int sy, int mode, bool vertical);
// Bands of `band` rows (columns) displaced by amplitude x sin of the
// accumulated angle.
void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int waves, double amplitude, int phase,
               int band, DDSURFACEDATA* src, int sx, int sy, int mode, bool vertical);
// The four quarters moved `distance` outwards on both axes.
void DDBurstBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int distance, int mode);
// The picture turning about its vertical (horizontal when vertical) axis:
// one full turn takes 4 x (size / 2) steps; its back shows half the time.
void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int srcWidth, int srcHeight, int mode, int step, bool vertical);
// The part of the source around its centre inside a circle of `radius`,
// in bands of `band` rows.
void DDCircleBlt(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                 DDSURFACEDATA* src, int scx, int scy, int mode);

}  // namespace ulv
