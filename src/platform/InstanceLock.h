// The single-instance rule: one running player per user holds an advisory
// lock on a file in the user's runtime folder. The lock itself names its
// holder, so a stale file left by a crash never points at a wrong process.
#pragma once

#include <string>
#include <sys/types.h>

namespace ulv {

class InstanceLock {
public:
    enum class Result { Acquired, HeldByOther, Error };

    explicit InstanceLock(std::string lockPath) : m_path(std::move(lockPath)) {}
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting. When another process holds it, its
    // process id is available from HolderPid().
    Result TryAcquire();
    pid_t HolderPid() const { return m_holder; }
    bool Held() const { return m_fd >= 0; }
    void Release();
    const std::string& Path() const { return m_path; }

    // $XDG_RUNTIME_DIR/ulvoran/instance.lock, else a folder under the user's
    // home (or /tmp when there is no home). Creates the folder.
    static std::string DefaultPath();

private:
    std::string m_path;
    int m_fd = -1;
    pid_t m_holder = 0;
};

// Asks a running player to quit (it saves and closes cooperatively).
bool AskProcessToQuit(pid_t pid);

}  // namespace ulv
