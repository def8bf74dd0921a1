/*
 * Measures RealClock time on the steady clock from the moment the clock was built, so readings
 * start near zero and never go backwards.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace ulv {

namespace {
int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

RealClock::RealClock() : m_startNs(MonotonicNs()) {}

uint64_t RealClock::NowMs()
{
    // Integer division truncates: 1999999 ns since the start reads as 1 ms.
    return static_cast<uint64_t>((MonotonicNs() - m_startNs) / 1000000);
}

double RealClock::NowMsPrecise()
{
    return static_cast<double>(MonotonicNs() - m_startNs) / 1.0e6;
}

void RealClock::SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace ulv
