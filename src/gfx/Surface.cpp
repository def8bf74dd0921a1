/*
 * Reads and writes single pixels and gives a surface fresh pixels. Each call works only on the
 * pixel vector that matches the format's byte width, so a surface holds data in just one of the
 * three vectors.
 */
#include "gfx/Surface.h"

namespace ulv {

// The pixel's index is y * width + x in whichever vector the format's byte width selects. Records
// without a format are caught by HasPixels first, so the default branch only ever sees 4-byte
// formats.
uint32_t DDSURFACEDATA::Get(int x, int y) const
{
    if (!HasPixels() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t i = static_cast<size_t>(y) * width + x;
    switch (BytesPerPixel(fmt)) {
    case 1:
        return px8[i];
    case 2:
        return px16[i];
    default:
        return px32[i];
    }
}

// The value is truncated to the pixel's width, so 0x12345 becomes 0x2345 in a 16-bit surface.
// Writes outside the picture are dropped without a report.
void DDSURFACEDATA::Set(int x, int y, uint32_t v)
{
    if (!HasPixels() || x < 0 || y < 0 || x >= width || y >= height) return;
    size_t i = static_cast<size_t>(y) * width + x;
    switch (BytesPerPixel(fmt)) {
    case 1:
        px8[i] = static_cast<uint8_t>(v);
        break;
    case 2:
        px16[i] = static_cast<uint16_t>(v);
        break;
    default:
        px32[i] = v;
        break;
    }
}

void DDSURFACEDATA::Allocate(int w, int h, PixFmt f, uint32_t v)
{
    // All three vectors are emptied so that a change of format leaves no pixels behind in the
    // vector of the old width.
    px8.clear();
    px16.clear();
    px32.clear();
    width = w;
    height = h;
    allocWidth = w;
    allocHeight = h;
    fmt = f;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Pixels of value 0 are left as the zeroed memory gives them.
    switch (BytesPerPixel(f)) {
    case 1:
        if (v == 0) px8 = PixelVector<uint8_t>(n);
        else px8.assign(n, static_cast<uint8_t>(v));
        break;
    case 2:
        if (v == 0) px16 = PixelVector<uint16_t>(n);
        else px16.assign(n, static_cast<uint16_t>(v));
        break;
    case 4:
        if (v == 0) px32 = PixelVector<uint32_t>(n);
        else px32.assign(n, v);
        break;
    default:
        break;
    }
}

// Assigning a default record also clears mirrorSource and indexMap and resets fmt to None, so
// HasPixels is false afterwards.
void DDSURFACEDATA::Release()
{
    *this = DDSURFACEDATA{};
}

}  // namespace ulv
