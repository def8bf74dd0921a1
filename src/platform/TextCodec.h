// Conversion between the game's CP932 bytes and UTF-8/UTF-32 at the edges
// (paths, logs, window title, message boxes, glyph lookup).
#pragma once

#include <string>
#include <string_view>

namespace ulv {

// True for the first byte of a CP932 double-byte character.
constexpr bool IsCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// CP932 to UTF-8. Bytes that do not convert become U+FFFD, so a damaged text
// still shows something; the result is never cut short.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932. Characters without a CP932 form become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// CP932 to UTF-32 code points (glyph lookup).
std::u32string Cp932ToUtf32(std::string_view cp932);

}  // namespace ulv
