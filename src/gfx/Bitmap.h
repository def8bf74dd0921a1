// Our decoder for Windows bitmap files. It takes what the system loader of
// the original platform takes: 1, 4 and 8-bit palettized pictures (also RLE4
// and RLE8), 16 and 32-bit with and without bit-field masks, 24-bit, rows
// bottom-up or top-down, with the Windows 3.x, OS/2 1.x/2.x and version 4/5
// headers. Anything else, and any size or offset that does not fit the
// file, is refused with a message.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv {

struct cBitmap {
    int width = 0;
    int height = 0;
    int bitCount = 0;             // bits per pixel of the file
    std::vector<PalEntry> colors;  // colour table of a palettized picture (at most 256)
    std::vector<uint8_t> index;    // palettized: one colour number per pixel, top row first
    std::vector<uint32_t> rgb;     // every pixel as 0x00RRGGBB, top row first

    bool Palettized() const { return bitCount <= 8; }
};

bool DecodeBmp(std::span<const uint8_t> file, cBitmap& out, std::string& error);

// Reads and decodes a file given by its local (UTF-8) path.
bool LoadBmpFile(const std::string& path, cBitmap& out, std::string& error);

}  // namespace ulv
