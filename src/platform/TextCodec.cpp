#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ulv {

namespace {

#include "Cp932Table.inc"

constexpr char16_t kNone = 0xFFFF;

// The code point of the CP932 character at `p` and the bytes it spans; kNone
// when it does not convert (a lead byte at the end spans one byte, a lead
// byte with a wrong trail byte two).
char16_t DecodeOne(const unsigned char* p, size_t left, size_t& span)
{
    const unsigned char c = p[0];
    if (!IsCp932LeadByte(c)) {
        span = 1;
        return kCp932Single[c];
    }
    if (left < 2) {
        span = 1;
        return kNone;
    }
    span = 2;
    const unsigned char t = p[1];
    if (t < 0x40 || t > 0xFC) return kNone;
    const int lead = c <= 0x9F ? c - 0x81 : c - 0xE0 + 31;
    return kCp932Double[lead * 189 + (t - 0x40)];
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the UTF-8 sequence that starts with c (1 for a stray byte).
size_t Utf8Length(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC2 && c < 0xE0) return 2;
    return 1;
}

// The code point of the well-formed UTF-8 sequence at `p`, or -1 (an
// overlong form, a surrogate, a cut or broken sequence).
long DecodeUtf8(const unsigned char* p, size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80) return c;
    const size_t n = Utf8Length(c);
    if (n == 1 || n > left || c >= 0xF5) return -1;
    long cp = c & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr long kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

// The CP932 form of a code point; false when it has none.
bool EncodeOne(long cp, std::string& out)
{
    if (cp <= 0 || cp > 0xFFFF) return false;
    const auto* end = std::end(kCp932Forms);
    const auto* it = std::lower_bound(std::begin(kCp932Forms), end, cp,
                                      [](const Cp932Form& f, long v) { return f.codePoint < v; });
    if (it == end || it->codePoint != cp) return false;
    if (it->bytes >= 0x100) out += static_cast<char>(it->bytes >> 8);
    out += static_cast<char>(it->bytes & 0xFF);
    return true;
}

// Calls `take` with each character's code point, U+FFFD for what does not
// convert.
template <class Take>
void EachCodePoint(std::string_view cp932, Take take)
{
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    for (size_t i = 0; i < cp932.size();) {
        size_t span = 1;
        const char16_t cp = DecodeOne(p + i, cp932.size() - i, span);
        take(cp == kNone ? char32_t{0xFFFD} : char32_t{cp});
        i += span;
    }
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    out.reserve(cp932.size());
    EachCodePoint(cp932, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const long cp = DecodeUtf8(p + i, utf8.size() - i);
        if (cp == 0) {
            out += '\0';
            ++i;
        } else if (cp > 0 && EncodeOne(cp, out)) {
            i += Utf8Length(p[i]);
        } else {
            out += '?';
            i += std::min(utf8.size() - i, Utf8Length(p[i]));
        }
    }
    return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932)
{
    std::u32string out;
    out.reserve(cp932.size());
    EachCodePoint(cp932, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

}  // namespace ulv
