#include "platform/FileSystem.h"

#include "platform/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

std::vector<std::string> SplitCp932Path(std::string_view p)
{
    std::vector<std::string> parts;
    std::string cur;
    if (!p.empty() && (p[0] == '\\' || p[0] == '/')) parts.emplace_back();
    for (size_t i = 0; i < p.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (IsCp932LeadByte(c) && i + 1 < p.size()) {
            cur += p[i];
            cur += p[i + 1];
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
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
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder `dir` whose name equals `name` ignoring ASCII case.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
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
    auto child = [&out](const std::string& name) {
        if (out.empty()) return name;
        return out.back() == '/' ? out + name : out + "/" + name;
    };
    bool searching = true;  // stop looking once a component is truly missing
    for (size_t i = absolute ? 1 : 0; i < parts.size(); ++i) {
        std::string name = Cp932ToUtf8(parts[i]);
        std::string candidate = child(name);
        if (searching && name != "." && name != ".." && !Exists(candidate)) {
            if (auto real = FindCaseless(out.empty() ? "." : out, name)) {
                candidate = child(*real);
            } else {
                searching = false;
            }
        }
        out = std::move(candidate);
    }
    return out.empty() ? "." : out;
}

std::optional<std::string> ResolveGamePath(std::string_view cp932)
{
    if (cp932.empty()) return std::nullopt;
    if (cp932.size() >= 2 && cp932[1] == ':') return std::nullopt;  // drive letter
    std::vector<std::string> parts = SplitCp932Path(cp932);
    if (!parts.empty() && parts[0].empty()) return std::nullopt;  // absolute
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            if (data.size() + n > maxBytes) {
                ok = false;
                break;
            }
            data.insert(data.end(), buf, buf + n);
        }
        if (n < sizeof buf) {
            if (std::ferror(f)) ok = false;
            break;
        }
    }
    std::fclose(f);
    if (ok) out = std::move(data);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes)
{
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view text)
{
    return WriteFileAtomic(path, std::span<const uint8_t>(
                                     reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace ulv
