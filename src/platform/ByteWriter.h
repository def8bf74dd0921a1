// Little-endian writing into a growing byte buffer (files are built in
// memory and written in one atomic step).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ulv {

class ByteWriter {
public:
    void UInt(uint64_t v, size_t width)
    {
        for (size_t i = 0; i < width; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U8(uint8_t v) { UInt(v, 1); }
    void U16(uint16_t v) { UInt(v, 2); }
    void U32(uint32_t v) { UInt(v, 4); }
    void I32(int32_t v) { UInt(static_cast<uint32_t>(v), 4); }
    void F64(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        UInt(bits, 8);
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }

    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace ulv
