#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace ulv {

namespace {

// One converter per direction and thread; iconv handles keep shift state.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one step; returns false at an invalid or incomplete sequence
    // (the input pointer then stays at the offending byte).
    bool Step(const char*& in, size_t& inLeft, std::string& out)
    {
        char buf[256];
        while (inLeft > 0) {
            char* o = buf;
            size_t oLeft = sizeof buf;
            char* i = const_cast<char*>(in);
            size_t r = iconv(m_cd, &i, &inLeft, &o, &oLeft);
            in = i;
            out.append(buf, static_cast<size_t>(o - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

Converter& FromCp932()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& ToCp932()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

Converter& Cp932ToU32()
{
    thread_local Converter c("UTF-32LE", "CP932");
    return c;
}

// Length of the UTF-8 sequence that starts with c (1 for a stray byte).
size_t Utf8Length(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC2 && c < 0xE0) return 2;
    return 1;
}

// Converts the whole input; each sequence the converter refuses is replaced
// by `replacement` and skipped (`skip` tells how many bytes it spans).
template <class Skip>
std::string ConvertAll(Converter& cv, std::string_view input, std::string_view replacement, Skip skip)
{
    std::string out;
    if (!cv.Ok()) return std::string(input);
    const char* in = input.data();
    size_t left = input.size();
    while (!cv.Step(in, left, out)) {
        out += replacement;
        size_t n = std::min(left, skip(in, left));
        in += n;
        left -= n;
    }
    return out;
}

size_t Cp932Skip(const char* p, size_t left)
{
    return IsCp932LeadByte(static_cast<unsigned char>(*p)) && left >= 2 ? 2 : 1;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    return ConvertAll(FromCp932(), cp932, "\xEF\xBF\xBD", Cp932Skip);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    return ConvertAll(ToCp932(), utf8, "?",
                      [](const char* p, size_t) { return Utf8Length(static_cast<unsigned char>(*p)); });
}

std::u32string Cp932ToUtf32(std::string_view cp932)
{
    std::string bytes = ConvertAll(Cp932ToU32(), cp932, std::string_view("\xFD\xFF\x00\x00", 4), Cp932Skip);
    std::u32string out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
        out.push_back(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
    }
    return out;
}

}  // namespace ulv
