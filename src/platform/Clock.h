// Millisecond clocks. The game reads time only through this interface so that
// tests can drive it (VirtualClock) and headless runs never sleep (FastClock).
#pragma once

#include <cstdint>

namespace ulv {

// A 64-bit millisecond clock with a sleep. Never wraps in the life of a process.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowMs() = 0;
    // Finer time for pacing rules that schedule frames in fractions of a millisecond.
    virtual double NowMsPrecise() { return static_cast<double>(NowMs()); }
    virtual void SleepMs(uint32_t ms) = 0;
};

// Wall-clock time from the operating system's monotonic clock.
class RealClock final : public Clock {
public:
    RealClock();
    uint64_t NowMs() override;
    double NowMsPrecise() override;
    void SleepMs(uint32_t ms) override;

private:
    int64_t m_startNs;
};

// Time that moves only when told to: sleeping advances it at once. Tests set it
// directly; headless --fast runs use it so pacing costs no real time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t startMs = 0) : m_nowUs(startMs * 1000) {}
    uint64_t NowMs() override { return m_nowUs / 1000; }
    double NowMsPrecise() override { return static_cast<double>(m_nowUs) / 1000.0; }
    void SleepMs(uint32_t ms) override { m_nowUs += uint64_t{ms} * 1000; }
    void AdvanceMs(uint64_t ms) { m_nowUs += ms * 1000; }
    void AdvanceUs(uint64_t us) { m_nowUs += us; }

private:
    uint64_t m_nowUs;
};

}  // namespace ulv
