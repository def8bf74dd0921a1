#include "core/Process.h"

namespace ulv {

namespace {
std::atomic<bool> g_closePosted{false};
std::atomic<bool> g_quitSignal{false};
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
    return g_closePosted.exchange(false);
}

void PostQuitSignal()
{
    g_quitSignal.store(true);
}

bool QuitSignalled()
{
    return g_quitSignal.load();
}

}  // namespace ulv
