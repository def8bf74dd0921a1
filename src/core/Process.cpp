/*
 * Holds the process-wide state object and three atomic flags for close and quit requests, so other
 * threads can post them without a lock.
 */
#include "core/Process.h"

#include <unistd.h>

namespace ulv {

namespace {
std::atomic<bool> g_closePosted{false};
std::atomic<bool> g_quitSignal{false};
std::atomic<bool> g_quitEndsProcess{false};
}  // namespace

ProcessState& Process()
{
    static ProcessState state;
    return state;
}

void PostClose()
{
    g_closePosted.store(true);
}

bool TakeCloseRequest()
{
    // Reading and clearing happen in one exchange, so several posts between two takes give one
    // close.
    return g_closePosted.exchange(false);
}

void PostQuitSignal()
{
    if (g_quitEndsProcess.load()) _exit(0);
    g_quitSignal.store(true);
}

void SetQuitEndsProcess(bool on)
{
    g_quitEndsProcess.store(on);
}

bool QuitSignalled()
{
    return g_quitSignal.load();
}

}  // namespace ulv
