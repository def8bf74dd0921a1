// The player's own CP932 tables convert as the system's iconv does, byte
// for byte: every character both ways, and damaged text with the same
// replacements.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <random>

namespace ulv {
namespace {

// The conversion through iconv, with the player's rules for what does not
// convert: U+FFFD (or '?') in its place, skipping the bytes it spans.
class Reference {
public:
    // Opens an iconv descriptor converting from the encoding named by from into the one named by
    // to; the destructor closes it.
    Reference(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Reference() { iconv_close(m_cd); }

    // Skip is called with the position of a sequence iconv refused and the bytes left, and returns
    // how many bytes that sequence spans. For example, CP932 input "\x81" alone fails in Step,
    // Cp932Skip returns 1 because fewer than two bytes remain, one replacement is added, left
    // becomes 0, and the next Step succeeds at once.
    template <class Skip>
    std::string Convert(std::string_view input, std::string_view replacement, Skip skip)
    {
        std::string out;
        const char* in = input.data();
        size_t left = input.size();
        while (!Step(in, left, out)) {
            out += replacement;
            // The min keeps the skip inside the input, since Utf8Skip judges length from the first
            // byte alone and may ask for 4 bytes when only 2 remain.
            const size_t n = std::min(left, skip(in, left));
            in += n;
            left -= n;
        }
        return out;
    }

private:
    // Returns true once all input is converted, or false at the first sequence iconv refuses, with
    // in and inLeft left pointing at that sequence.
    bool Step(const char*& in, size_t& inLeft, std::string& out)
    {
        char buf[256];
        while (inLeft > 0) {
            char* o = buf;
            size_t oLeft = sizeof buf;
            // POSIX iconv takes a non-const char** for its input.
            char* i = const_cast<char*>(in);
            const size_t r = iconv(m_cd, &i, &inLeft, &o, &oLeft);
            in = i;
            // Output is appended even when iconv fails, because it converts everything before the
            // bad sequence first.
            out.append(buf, static_cast<size_t>(o - buf));
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means the 256-byte buffer filled up, so the loop continues with an
                // empty buffer.
                if (errno == E2BIG) continue;
                // Puts the descriptor back in its initial state before the caller skips the bad
                // bytes and converts again.
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }
    iconv_t m_cd;
};

// A lead byte with another byte after it spans two bytes; any other byte, or a lead byte at the
// very end, spans one.
size_t Cp932Skip(const char* p, size_t left)
{
    return IsCp932LeadByte(static_cast<unsigned char>(*p)) && left >= 2 ? 2 : 1;
}

// The span comes from the first byte: 4 for F0 to F4, 3 for any other byte from E0 up, 2 for C2 to
// DF, otherwise 1.
size_t Utf8Skip(const char* p, size_t)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC2 && c < 0xE0) return 2;
    return 1;
}

// Writes one to three bytes, so it covers code points up to U+FFFF; for example U+3042 gives E3 81
// 82.
std::string Utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

TEST(TextCodec, EveryCharacterConvertsAsIconvDoes)
{
    Reference fromCp932("UTF-8", "CP932"), toCp932("CP932", "UTF-8");
    // Every single byte is checked, and every lead byte is also followed by each of the 256
    // possible second bytes.
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        // EF BF BD is U+FFFD written in UTF-8, and the byte value is streamed so a failure names
        // it.
        ASSERT_EQ(Cp932ToUtf8(one), fromCp932.Convert(one, "\xEF\xBF\xBD", Cp932Skip)) << a;
        if (!IsCp932LeadByte(static_cast<unsigned char>(a))) continue;
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(Cp932ToUtf8(two), fromCp932.Convert(two, "\xEF\xBF\xBD", Cp932Skip)) << a << " " << b;
        }
    }
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        // Surrogates have no UTF-8 form, so they are left out of the round through the BMP.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string u = Utf8Of(cp);
        ASSERT_EQ(Utf8ToCp932(u), toCp932.Convert(u, "?", Utf8Skip)) << "U+" << std::hex << static_cast<uint32_t>(cp);
    }
}

TEST(TextCodec, DamagedTextIsReplacedAsIconvReplacesIt)
{
    Reference fromCp932("UTF-8", "CP932"), toCp932("CP932", "UTF-8");
    // The fixed seed gives the same 3000 inputs on every run.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string bytes(rng() % 12, '\0');
        // About a quarter of the bytes are forced into 0x80..0xFF, so lead bytes and multi-byte
        // starts come up often.
        for (char& c : bytes) c = static_cast<char>(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 256);
        ASSERT_EQ(Cp932ToUtf8(bytes), fromCp932.Convert(bytes, "\xEF\xBF\xBD", Cp932Skip));
        ASSERT_EQ(Utf8ToCp932(bytes), toCp932.Convert(bytes, "?", Utf8Skip)) << testing::PrintToString(bytes);
        // The UTF-32 path must agree with the UTF-8 path once each code point is encoded again
        // through Utf8Of.
        const std::u32string wide = Cp932ToUtf32(bytes);
        std::string back;
        for (char32_t cp : wide) back += Utf8Of(cp);
        ASSERT_EQ(back, Cp932ToUtf8(bytes));
    }
}

}  // namespace
}  // namespace ulv
