// The system's own texts are written in UTF-8 in the sources and kept as
// CP932 bytes inside the game, exactly as the data files hold theirs.
#pragma once

#include "platform/TextCodec.h"

#include <string>
#include <string_view>

namespace ulv {

inline std::string GameText(std::string_view utf8)
{
    return Utf8ToCp932(utf8);
}

}  // namespace ulv
