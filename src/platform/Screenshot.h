// Saving the logical 640x480 frame as a picture file.
#pragma once

#include <cstdint>
#include <string>

namespace ulv {

// Writes 0x00RRGGBB pixels as PNG when the path ends in ".png", else as a
// 24-bit BMP. Written through a temporary file; false on any failure.
bool SaveScreenshot(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace ulv
