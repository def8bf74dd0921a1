// Frame pacing and frame statistics. Two pacing rules exist, one per drawing
// back end: the DirectDraw rule lets a frame through every 1000 / fps whole
// milliseconds (60 gives 16 ms, so 62-63 frames a second); the Direct3D rule
// schedules frame n of each second at start + n * 1000.0 / fps.
#pragma once

#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <string>

namespace ulv {

enum class PacingRule { DirectDraw, Direct3D };

// A target below 1 frame per second means the default 60.
constexpr int SaneFps(int fps) { return fps < 1 ? 60 : fps; }

class cFramePacer {
public:
    explicit cFramePacer(Clock& clock) : m_clock(clock) {}

    // DirectDraw rule, one question: may a new frame start now?
    bool DirectDrawAllows(int fps);
    // DirectDraw rule: sleeps 1 ms at a time until a frame may start.
    void DirectDrawWait(int fps);
    // Direct3D rule: sleeps until this frame's scheduled time.
    void Direct3DWait(int fps);

private:
    Clock& m_clock;
    bool m_ddStarted = false;
    uint64_t m_ddDue = 0;
    bool m_d3dStarted = false;
    double m_d3dStart = 0;
    int m_d3dFrame = 0;
};

// Frames counted per second, the time a frame took, and the averaged frame
// time of the frame-rate display ("FPS%2d(%2d)").
class cFrameStats {
public:
    void FrameStart(uint64_t now) { m_frameStart = now; }
    // Counts the frame; when a second has passed since the last mark, the
    // count of that second becomes the frames-per-second figure.
    void FrameEnd(uint64_t now);
    // Stores the frame time in the 16-sample ring; the average is updated
    // each time the ring wraps.
    void Sample();

    int FramesPerSecond() const { return m_fps; }
    uint32_t FrameTime() const { return m_frameTime; }
    uint32_t AverageFrameTime() const { return m_average; }
    std::string Text() const;

private:
    uint64_t m_frameStart = 0;
    bool m_marked = false;
    uint64_t m_mark = 0;
    int m_count = 0;
    int m_fps = 0;
    uint32_t m_frameTime = 0;
    std::array<uint32_t, 16> m_ring{};
    size_t m_ringPos = 0;
    uint32_t m_average = 0;
};

}  // namespace ulv
