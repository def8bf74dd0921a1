// Bounded little-endian reading of a file held in memory. Every read checks
// the bytes that remain; a read past the end sets the failure flag and yields
// zeros, so a loader can read on and test Failed() once at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace ulv {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    size_t Remaining() const { return m_failed ? 0 : m_data.size() - m_pos; }
    size_t Position() const { return m_pos; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

    // True when n more bytes can be read; otherwise marks the reader failed.
    bool Need(uint64_t n)
    {
        if (m_failed || n > m_data.size() - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }

    bool ReadBytes(void* dst, size_t n)
    {
        if (!Need(n)) {
            std::memset(dst, 0, n);
            return false;
        }
        if (n) std::memcpy(dst, m_data.data() + m_pos, n);
        m_pos += n;
        return true;
    }

    bool Skip(uint64_t n)
    {
        if (!Need(n)) return false;
        m_pos += static_cast<size_t>(n);
        return true;
    }

    // An unsigned little-endian integer of 1, 2, 4 or 8 bytes.
    uint64_t ReadUInt(size_t width)
    {
        uint8_t b[8] = {};
        ReadBytes(b, width);
        uint64_t v = 0;
        for (size_t i = width; i-- > 0;) v = (v << 8) | b[i];
        return v;
    }

    uint8_t U8() { return static_cast<uint8_t>(ReadUInt(1)); }
    uint16_t U16() { return static_cast<uint16_t>(ReadUInt(2)); }
    uint32_t U32() { return static_cast<uint32_t>(ReadUInt(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return ReadUInt(8); }

    double F64()
    {
        uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // n raw bytes as a string (nothing is allocated unless they are there).
    std::string String(uint64_t n)
    {
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(m_data.data() + m_pos), static_cast<size_t>(n));
        m_pos += static_cast<size_t>(n);
        return s;
    }

private:
    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace ulv
