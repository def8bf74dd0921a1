/*
 * Implements the two frame-pacing rules and the frame statistics. The DirectDraw rule keeps one
 * due time in whole milliseconds and lets a frame through once the clock reaches it. The Direct3D
 * rule keeps a start time and a frame count within the current second, and sleeps until start + n
 * * frame length. Each frame, cFrameStats takes FrameStart and then FrameEnd; a Sample after
 * FrameEnd feeds the averaged figure that Text shows.
 */
#include "core/FramePacer.h"

#include "core/Report.h"

namespace ulv {

bool cFramePacer::DirectDrawAllows(int fps)
{
    uint64_t now = m_clock.NowMs();
    if (!m_ddStarted) {
        m_ddStarted = true;
        m_ddDue = now;
    }
    if (now < m_ddDue) return false;
    // The next due time counts from the moment this frame was let through, so a late frame is not
    // made up. Integer division makes 60 give 16 ms.
    m_ddDue = now + static_cast<uint64_t>(1000 / SaneFps(fps));
    return true;
}

void cFramePacer::DirectDrawWait(int fps)
{
    while (!DirectDrawAllows(fps)) m_clock.SleepMs(1);
}

void cFramePacer::Direct3DWait(int fps)
{
    fps = SaneFps(fps);
    double frameMs = 1000.0 / fps;
    double now = m_clock.NowMsPrecise();
    if (!m_d3dStarted) {
        m_d3dStarted = true;
        m_d3dStart = now;
        m_d3dFrame = 0;
    }
    if (m_d3dFrame >= fps) {
        // A new second of the schedule starts where the last one ended; a
        // game that fell more than a frame behind starts it now instead of
        // racing to catch up.
        m_d3dStart += m_d3dFrame * frameMs;
        m_d3dFrame = 0;
        // Example at 60 fps: after 60 frames the start moves on by 60 * 16.67 = 1000 ms.
        if (now - m_d3dStart > frameMs) m_d3dStart = now;
    }
    double target = m_d3dStart + m_d3dFrame * frameMs;
    while (m_clock.NowMsPrecise() < target) m_clock.SleepMs(1);
    ++m_d3dFrame;
}

void cFrameStats::FrameEnd(uint64_t now)
{
    if (!m_marked) {
        m_marked = true;
        m_mark = now;
    }
    // The frame that crosses the one-second mark is counted after the reset, so it opens the new
    // second's count.
    if (now - m_mark >= 1000) {
        m_fps = m_count;
        m_count = 0;
        m_mark = now;
    }
    ++m_count;
    // The frame time runs from the last FrameStart, not from the previous FrameEnd.
    m_frameTime = static_cast<uint32_t>(now - m_frameStart);
}

void cFrameStats::Sample()
{
    m_ring[m_ringPos] = m_frameTime;
    m_ringPos = (m_ringPos + 1) % m_ring.size();
    if (m_ringPos == 0) {
        uint32_t sum = 0;
        for (uint32_t t : m_ring) sum += t;
        // Shifting by 4 divides by 16, the ring size, so the average changes once every 16
        // samples.
        m_average = sum >> 4;
    }
}

std::string cFrameStats::Text() const
{
    return Format("FPS%2d(%2u)", m_fps, m_average);
}

}  // namespace ulv
