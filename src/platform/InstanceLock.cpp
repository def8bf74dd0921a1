/*
 * Keeps one player per user by holding a POSIX write lock on the lock file for as long as the
 * descriptor stays open. When the lock is refused, the file is probed for the holder's process id
 * so the caller can ask that process to quit.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

InstanceLock::Result InstanceLock::TryAcquire()
{
    // Already held: opening and closing the file again here would drop this process's lock, so it
    // returns at once.
    if (m_fd >= 0) return Result::Acquired;
    m_holder = 0;
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Error;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // The zeroed start and length cover the whole file, however long it grows.
    if (::fcntl(fd, F_SETLK, &fl) == 0) {
        m_fd = fd;
        return Result::Acquired;
    }
    if (errno != EACCES && errno != EAGAIN) {
        ::close(fd);
        return Result::Error;
    }
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // The holder may let go between the two calls; the id then stays 0.
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) m_holder = probe.l_pid;
    ::close(fd);
    return Result::HeldByOther;
}

void InstanceLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);  // closing the descriptor drops the lock
        m_fd = -1;
    }
}

std::string InstanceLock::DefaultPath()
{
    std::string dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        dir = std::string(run) + "/ulvoran";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        ::mkdir((std::string(home) + "/.cache").c_str(), 0700);
        dir = std::string(home) + "/.cache/ulvoran";
    } else {
        dir = "/tmp/ulvoran-" + std::to_string(::getuid());
    }
    ::mkdir(dir.c_str(), 0700);
    return dir + "/instance.lock";
}

bool AskProcessToQuit(pid_t pid)
{
    // A zero or negative id would signal a process group under kill's rules, so only a positive id
    // is signalled.
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

}  // namespace ulv
