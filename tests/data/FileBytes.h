// Hand-built data files for the tests: little-endian words, bytes and
// strings in the documented forms, written one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ulv::test {

struct FileBytes {
    std::vector<uint8_t> b;

    FileBytes& I32(int64_t v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    FileBytes& I16(int v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    FileBytes& U8(int v)
    {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // A string: length + 1, then the characters and a NUL (nothing after
    // the length when empty).
    FileBytes& Str(const std::string& s)
    {
        I32(static_cast<int64_t>(s.size()) + 1);
        if (!s.empty()) {
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
        }
        return *this;
    }
};

}  // namespace ulv::test
