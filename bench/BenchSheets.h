// Picture sheets the benchmarks draw from: 32-dot cells, each a coloured
// disc on the transparent colour (255, 0, 255).
#pragma once

#include "gfx/Bitmap.h"

namespace ulv::bench {

inline cBitmap Sheet(int w, int h)
{
    cBitmap bm;
    bm.width = w;
    bm.height = h;
    bm.bitCount = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hole = ((x % 32) - 16) * ((x % 32) - 16) + ((y % 32) - 16) * ((y % 32) - 16) > 220;
            bm.rgb.push_back(hole ? 0xFF00FF : static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | 0x40));
        }
    return bm;
}

}  // namespace ulv::bench
