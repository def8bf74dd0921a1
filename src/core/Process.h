// Process-wide state of the player and the close request that any part of
// the game may raise ("close the game at the next turn of the main loop").
#pragma once

#include <atomic>
#include <cstdint>

namespace ulv {

constexpr int kDataVersion = 840;

struct ProcessState {
    bool bStartedByEditor = false;  // test play started by the editor
    bool bInitDone = false;         // start-up sequence succeeded
    std::atomic<int> bActive{0};    // the window has the focus (headless: always)
    bool bClosing = false;          // the close passed its confirmation
    bool bTestPlay = false;         // a stage named at start is played directly
    bool bHeadless = false;         // no window: the stage is simulated, never drawn
    bool bComposeFrame = false;     // headless: this frame is drawn all the same (a screenshot is taken of it)
    bool bFixedSeed = false;        // every stage is seeded with nFixedSeed (--seed)
    uint32_t nFixedSeed = 0;
};

ProcessState& Process();

// The frame is drawn: always with a window, headless only for a screenshot.
inline bool ComposesFrame()
{
    const ProcessState& p = Process();
    return !p.bHeadless || p.bComposeFrame;
}

// Asks the main loop to run the close sequence at its next turn. Safe from
// any thread and from a signal handler.
void PostClose();
// True once when a close was posted since the last call.
bool TakeCloseRequest();
// A quit that skips the confirmation (another instance asked us to quit).
void PostQuitSignal();
bool QuitSignalled();
// While a box of the desktop's own is on screen no frame runs to take a
// quit request: in that time a quit request ends the process at once
// (status 0). Saves are written whole or not at all, so none is lost.
void SetQuitEndsProcess(bool on);

}  // namespace ulv
