/*
 * Maps game paths written in CP932 onto real files, reads files within a size bound, and writes
 * files atomically under a rule that keeps writes inside the game folder. SplitCp932Path feeds
 * ResolvePath, which converts each component to UTF-8 and falls back to a case-insensitive folder
 * match; ResolveGamePath screens a path before resolving it. OpenRegularFile and ReadWholeFile
 * refuse anything but regular files and leave their reason in a thread-local text. cAtomicFile
 * writes to a temporary file beside the target, or straight into a device or pipe, and Commit
 * syncs and renames it, keeping the first failure for LastWriteError.
 */
#include "platform/FileSystem.h"

#include "platform/TextCodec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

std::vector<std::string> SplitCp932Path(std::string_view p)
{
    std::vector<std::string> parts;
    std::string cur;
    // An empty first component marks an absolute path; ResolvePath and ResolveGamePath both test
    // for it.
    if (!p.empty() && (p[0] == '\\' || p[0] == '/')) parts.emplace_back();
    for (size_t i = 0; i < p.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // A lead byte that has a following byte takes both, so a 0x5C second byte is never read as
        // a separator. A lead byte at the very end is kept as a single byte.
        if (IsCp932LeadByte(c) && i + 1 < p.size()) {
            cur += p[i];
            cur += p[i + 1];
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            // Repeated separators produce empty runs, which are dropped: "a//b" splits into "a"
            // and "b".
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
            continue;
        }
        cur += p[i];
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat counts a dangling symbolic link as existing, so that name is kept rather than replaced
    // by a case-insensitive match.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder `dir` whose name equals `name` ignoring ASCII case.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        // The first match in readdir order wins when several entries differ only in case.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

std::string ResolvePath(std::string_view cp932)
{
    std::vector<std::string> parts = SplitCp932Path(cp932);
    bool absolute = !parts.empty() && parts[0].empty();
    std::string out = absolute ? "/" : "";
    // Joins a name without doubling the slash after the root: with out "/" and name "x" it gives
    // "/x".
    auto child = [&out](const std::string& name) {
        if (out.empty()) return name;
        return out.back() == '/' ? out + name : out + "/" + name;
    };
    bool searching = true;  // stop looking once a component is truly missing
    for (size_t i = absolute ? 1 : 0; i < parts.size(); ++i) {
        std::string name = Cp932ToUtf8(parts[i]);
        std::string candidate = child(name);
        // Once a component is found under no name, nothing below it can exist, so the remaining
        // components are appended as written without more folder scans. "." and ".." are never
        // looked up.
        if (searching && name != "." && name != ".." && !Exists(candidate)) {
            if (auto real = FindCaseless(out.empty() ? "." : out, name)) {
                candidate = child(*real);
            } else {
                searching = false;
            }
        }
        out = std::move(candidate);
    }
    // An empty relative path resolves to the current folder.
    return out.empty() ? "." : out;
}

std::optional<std::string> ResolveGamePath(std::string_view cp932)
{
    if (cp932.empty()) return std::nullopt;
    // A colon as the second byte is taken as a drive letter, as in "C:\x".
    if (cp932.size() >= 2 && cp932[1] == ':') return std::nullopt;  // drive letter
    std::vector<std::string> parts = SplitCp932Path(cp932);
    if (!parts.empty() && parts[0].empty()) return std::nullopt;  // absolute
    // depth counts how far below the game folder the path is. A ".." that would climb above it is
    // refused even if later components come back down: "a/../../b" goes 1, 0, then -1 and fails.
    int depth = 0;
    for (const std::string& p : parts) {
        if (p == "..") {
            if (--depth < 0) return std::nullopt;
        } else if (p != ".") {
            ++depth;
        }
    }
    return ResolvePath(cp932);
}

namespace {

// Thread-local, so each thread reads the reason for its own last failed open.
thread_local std::string g_readError;

std::filesystem::path g_gameFolder;

// True when every component of root begins p, compared component by component. Both paths are
// expected to be normalized the same way; an empty component from a trailing separator in root is
// skipped.
bool IsUnder(const std::filesystem::path& p, const std::filesystem::path& root)
{
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // a trailing separator
        if (q == p.end() || *q != *r) return false;
    }
    return true;
}

const char* const kLeavesGameFolderText = "a link leads out of the game folder";

}  // namespace

const std::string& ReadErrorText()
{
    return g_readError;
}

void ConfineWritesToGameFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Stored absolute and lexically normalized, so IsUnder compares it with write paths that were
    // treated the same way.
    g_gameFolder = folder.empty() ? fs::path() : fs::absolute(folder, ec).lexically_normal();
}

bool WriteStaysInGameFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    if (g_gameFolder.empty()) return true;
    std::error_code ec;
    const fs::path abs = fs::absolute(path, ec).lexically_normal();
    // Paths outside the game folder, and paths whose absolute form cannot be computed, are
    // allowed.
    if (ec || !IsUnder(abs, g_gameFolder)) return true;
    // Where the write lands once every link on the way is followed.
    const fs::path lands = fs::weakly_canonical(abs, ec);
    if (ec) return true;  // the write fails on its own
    const fs::path game = fs::weakly_canonical(g_gameFolder, ec);
    // The game folder is canonicalized too, so a game folder that is itself reached through a link
    // still counts as inside.
    if (!ec && IsUnder(lands, game)) return true;
    const fs::path userData = g_gameFolder / "user_data";
    const fs::path userDataLands = fs::weakly_canonical(userData, ec);
    // A write that leaves the game folder passes only when its lexical path is under user_data and
    // it lands under wherever user_data's own links lead.
    return !ec && IsUnder(abs, userData) && IsUnder(lands, userDataLands);
}

FILE* OpenRegularFile(const std::string& path, const char* mode)
{
    const std::string_view m = mode ? mode : "rb";
    // The folder rule is checked only for modes that do not start with 'r'.
    if (!m.starts_with("r") && !WriteStaysInGameFolder(path)) {
        g_readError = kLeavesGameFolderText;
        errno = EACCES;
        return nullptr;
    }
    int flags = O_RDONLY;
    // Any mode other than w or a opens read-only; the 0644 permission applies only when O_CREAT
    // creates the file.
    if (m.starts_with("w")) flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (m.starts_with("a")) flags = O_WRONLY | O_CREAT | O_APPEND;
    // Not blocking: a pipe without a writer (or reader) must not hold the game.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ENXIO comes from a non-blocking write open of a FIFO that has no reader, so it is
        // reported as not a regular file.
        g_readError = errno == ENOENT ? "missing" : errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // The type is checked on the opened descriptor, so a link that leads to a device or folder is
    // refused after it is followed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        g_readError = "not a regular file";
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        g_readError = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes)
{
    FILE* f = OpenRegularFile(path, "rb");
    if (!f) return false;
    struct stat st {};
    // This check avoids reading a file already known to be too large; the check inside the loop
    // still catches a file that grew after fstat.
    if (::fstat(::fileno(f), &st) == 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
        std::fclose(f);
        g_readError = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            if (data.size() + n > maxBytes) {
                g_readError = "larger than " + std::to_string(maxBytes) + " bytes";
                ok = false;
                break;
            }
            data.insert(data.end(), buf, buf + n);
        }
        // A short read means end of file or an error; ferror tells the two apart.
        if (n < sizeof buf) {
            if (std::ferror(f)) {
                g_readError = std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(f);
    // out changes only on success; on failure it keeps what it held.
    if (ok) out = std::move(data);
    return ok;
}

namespace {

// The file a write goes to: a symbolic link is followed to the file it
// names (so the link stays a link); a path that exists and is not a regular
// file (a device, a pipe) is written through in place, never replaced.
std::string WriteTarget(const std::string& path, bool& inPlace)
{
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat st {};
    // Only a link is resolved. If realpath fails, as for a dangling link, the path is used as
    // given.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
        target = resolved;
    // inPlace is also false when the target does not exist yet, so a new file goes through a
    // temporary file.
    inPlace = ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    return target;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            // A write interrupted by a signal is retried; a partial write advances done and the
            // loop writes the rest.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The reason of this thread's last failed write, for callers that only
// see true or false.
thread_local int t_lastWriteError = 0;

}  // namespace

int LastWriteError()
{
    return t_lastWriteError;
}

bool IsDiskFull(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

std::string WriteErrorText(int err)
{
    if (IsDiskFull(err)) return "the disk is full";
    if (err == kWriteLeavesGameFolder) return kLeavesGameFolderText;
    return err ? std::strerror(err) : "failed";
}

cAtomicFile::~cAtomicFile() { Abandon(); }

void cAtomicFile::Fail(int err)
{
    // The first failure is the reason; what fails after it follows from it.
    if (m_ok || m_error == 0) m_error = err ? err : EIO;
    m_ok = false;
    t_lastWriteError = m_error;
}

bool cAtomicFile::Open(const std::string& path)
{
    Abandon();
    m_error = 0;
    t_lastWriteError = 0;
    if (!WriteStaysInGameFolder(path)) {
        Fail(kWriteLeavesGameFolder);
        return false;
    }
    m_target = WriteTarget(path, m_inPlace);
    // The temporary name carries the process id: "save.dat" in process 42 becomes
    // "save.dat.tmp42". It sits in the same folder as the target, so the rename stays on one file
    // system.
    m_tmp = m_inPlace ? m_target : m_target + ".tmp" + std::to_string(getpid());
    // In place, the existing device or pipe is opened without truncation.
    m_fd = ::open(m_tmp.c_str(), O_WRONLY | O_CREAT | (m_inPlace ? 0 : O_TRUNC) | O_CLOEXEC, 0644);
    m_ok = m_fd >= 0;
    if (!m_ok) Fail(errno);
    return m_ok;
}

bool cAtomicFile::Write(std::span<const uint8_t> bytes)
{
    if (m_ok && !WriteAll(m_fd, bytes.data(), bytes.size())) Fail(errno);
    return m_ok;
}

bool cAtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    if (!m_ok) return false;
    // The current offset is saved and restored, so later Write calls keep appending after earlier
    // bytes are rewritten.
    const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    if (here < 0 || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0 ||
        !WriteAll(m_fd, bytes.data(), bytes.size()) || ::lseek(m_fd, here, SEEK_SET) < 0)
        Fail(errno);
    return m_ok;
}

bool cAtomicFile::Commit()
{
    if (m_fd < 0) {
        // A Commit without a successful Open fails with EBADF, unless an earlier error already
        // explains the failure.
        if (m_error == 0) Fail(EBADF);
        return false;
    }
    // A device or pipe may not take fsync; only a regular file must. A full
    // disk may show itself only here, when the data reaches it.
    if (m_ok && !m_inPlace && ::fsync(m_fd) != 0) Fail(errno);
    // close runs even after a failure, so the descriptor is never leaked.
    if (::close(m_fd) != 0) Fail(errno);
    m_fd = -1;
    if (m_ok && !m_inPlace && std::rename(m_tmp.c_str(), m_target.c_str()) != 0) Fail(errno);
    // A failed commit removes the temporary file, leaving the old target untouched.
    if (!m_ok && !m_inPlace) ::unlink(m_tmp.c_str());
    m_tmp.clear();
    return m_ok;
}

void cAtomicFile::Abandon()
{
    // After Commit, m_fd is -1, so abandoning (also from the destructor) leaves the committed file
    // alone. An open, uncommitted file is closed and its temporary file removed.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        if (!m_inPlace) ::unlink(m_tmp.c_str());
    }
    m_tmp.clear();
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes)
{
    cAtomicFile f;
    // Each step runs only if the one before it succeeded; when Write fails, the destructor closes
    // and removes the temporary file.
    return f.Open(path) && f.Write(bytes) && f.Commit();
}

bool WriteFileAtomic(const std::string& path, std::string_view text)
{
    return WriteFileAtomic(path, std::span<const uint8_t>(
                                     reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace ulv
