// A small 5x7 block font for the lettering of the demo's pictures
// (A-Z, 0-9 and a few signs); lower case draws as upper case.
#pragma once

#include <array>
#include <cstdint>

namespace ulv::tool {

// The seven rows of a glyph, bit 4 the leftmost column; false when the
// character has no glyph.
bool BlockGlyph(char c, std::array<uint8_t, 7>& rows);

}  // namespace ulv::tool
