// The font faces a project can choose for its three fonts (nFontFace of the
// project settings indexes this list).
#pragma once

#include <string>

namespace ulv {

constexpr int kFontFaceCount = 123;

// The face name in CP932; empty for the last entry and for any index outside
// the list.
std::string FontFaceName(int index);

}  // namespace ulv
