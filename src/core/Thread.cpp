/*
 * Starts, joins and stops the worker. Stopping is cooperative: the procedure polls the atomic
 * flag.
 */
#include "core/Thread.h"

#include "core/Report.h"

#include <system_error>

namespace ulv {

cThread thLoadStage;

bool cThread::Start(std::function<void(cThread&)> proc)
{
    if (m_thread.joinable()) return false;
    // Clearing the flag first keeps an earlier Exit's stop request from ending the new run at
    // once.
    m_stop.store(false);
    try {
        m_thread = std::thread([this, proc = std::move(proc)] { proc(*this); });
    } catch (const std::system_error& e) {
        Report("thread start failed: %s", e.what());
        return false;
    }
    return true;
}

void cThread::Wait()
{
    if (m_thread.joinable()) m_thread.join();
}

void cThread::Exit()
{
    if (!m_thread.joinable()) return;
    m_stop.store(true);
    m_thread.join();
}

}  // namespace ulv
