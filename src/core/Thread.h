// A worker thread of the game. The game itself runs on the main thread; a
// worker (the stage loader) is started, awaited and asked to stop, never
// killed: its procedure checks StopRequested() and returns.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ulv {

class cThread {
public:
    cThread() = default;
    ~cThread() { Exit(); }
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    // Starts `proc`; false when a thread already runs or cannot be created.
    bool Start(std::function<void(cThread&)> proc);
    // Blocks until the thread has ended (no-op when none runs).
    void Wait();
    // Asks the thread to stop and waits for it.
    void Exit();
    // The game never needs to hold a worker still: no other thread draws.
    bool Suspend() { return true; }
    bool Resume() { return true; }

    bool Running() const { return m_thread.joinable(); }
    bool StopRequested() const { return m_stop.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// The stage-loading worker.
extern cThread thLoadStage;

}  // namespace ulv
