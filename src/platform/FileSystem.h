// Files as the game sees them: CP932 paths with either separator resolved to
// real files, whole-file reads with a size bound, and writes that never leave
// a half-written file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// Splits a CP932 path into its components on '\' and '/', never on a 0x5C
// byte that is the second byte of a double-byte character. Empty components
// are dropped; a leading separator is kept as an empty first component.
std::vector<std::string> SplitCp932Path(std::string_view cp932);

// Turns a CP932 path (either separator) into a UTF-8 path on this machine.
// When a component does not exist under its exact name, the first entry of
// the folder that matches it case-insensitively is used instead.
std::string ResolvePath(std::string_view cp932);

// The same for a path that comes from a game data file: it must stay inside
// the game folder. Absolute paths, drive letters and ".." that climb out are
// refused (nullopt); the caller reports the refusal.
std::optional<std::string> ResolveGamePath(std::string_view cp932);

// Opens a file ("rb", "wb" or "ab") only when it is a regular file: a
// pipe, a device or a folder in its place (also behind a link) is refused
// at once, never waited on. nullptr when it is refused or cannot be opened;
// ReadErrorText() then says why.
FILE* OpenRegularFile(const std::string& path, const char* mode);

// Reads a whole regular file. Fails (false) when it cannot be opened, is
// not a regular file or is larger than maxBytes (checked before reading);
// ReadErrorText() then says why.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                   size_t maxBytes = size_t{256} << 20);
// Why the last open or read of this thread failed: "missing", "not a
// regular file", "larger than N bytes" or the system's text.
const std::string& ReadErrorText();

// Writes into the game folder stay inside it. A game unpacked from an
// archive can carry symbolic links: a write to a path inside the game
// folder whose links lead out of it is refused, unless it goes through
// user_data, which the player may keep elsewhere on purpose. Paths outside
// the game folder (a file named on the command line) are written as they
// are. An empty folder lifts the rule.
void ConfineWritesToGameFolder(const std::string& folder);
// Whether a write to `path` keeps to that rule.
bool WriteStaysInGameFolder(const std::string& path);
// The error of a write refused by that rule (LastWriteError, cAtomicFile).
constexpr int kWriteLeavesGameFolder = -1000;

// Writes a file through a temporary file in the same folder, flushed to disk
// and renamed over the old one. Returns false, leaving the old file as it
// was, when any step fails.
// A symbolic link is followed and the file it names is replaced (the link
// stays); a path that is not a regular file (a device, a pipe) is written
// through in place and never replaced.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
bool WriteFileAtomic(const std::string& path, std::string_view text);

// Why the last write of this thread (WriteFileAtomic or cAtomicFile) failed:
// the errno value of the first step that failed; 0 after a write that went
// through.
int LastWriteError();
// Whether an errno value means the disk (or the user's share of it) is full.
bool IsDiskFull(int err);
// A short reason for the report: "the disk is full", a link that leads out
// of the game folder, or the system's text.
std::string WriteErrorText(int err);

// The same for a file written piece by piece: nothing replaces the old file
// until Commit succeeds; a file never committed leaves the old one as it was.
class cAtomicFile {
public:
    cAtomicFile() = default;
    ~cAtomicFile();
    cAtomicFile(const cAtomicFile&) = delete;
    cAtomicFile& operator=(const cAtomicFile&) = delete;

    bool Open(const std::string& path);
    bool Write(std::span<const uint8_t> bytes);
    // Rewrites bytes already written (a header whose sizes are known last).
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    bool Commit();
    void Abandon();
    // The errno value of the first step that failed, 0 while none has.
    int Error() const { return m_error; }

private:
    void Fail(int err);

    int m_fd = -1;
    int m_error = 0;
    bool m_ok = false;
    bool m_inPlace = false;
    std::string m_target, m_tmp;
};

}  // namespace ulv
