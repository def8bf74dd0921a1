// The game's one random generator: the classic linear congruential rule, so
// a stage seeded the same way draws the same numbers on every machine.
#pragma once

#include <cstdint>

namespace ulv {

class cRandom {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    uint32_t State() const { return m_state; }

    // 0..32767.
    int Draw()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

    // min(a, b) + draw mod (|a - b| + 1), computed in 64 bits.
    int Between(int a, int b)
    {
        int64_t lo = a < b ? a : b;
        int64_t span = (a < b ? int64_t{b} - a : int64_t{a} - b) + 1;
        return static_cast<int>(lo + Draw() % span);
    }

private:
    uint32_t m_state = 1;
};

// The process-wide generator that every random decision of a stage draws from.
cRandom& GameRandom();

}  // namespace ulv
