/*
 * Path helpers that scan game paths byte by byte. The second byte of each CP932 double-byte
 * character is stepped over, so it is never taken as a separator or a dot. ExtensionDot underlies
 * the replace, remove, extension and numbered-copy helpers. MakeAbsolute and MakeRelative work
 * against the current folder through std::filesystem. NewestVersion probes numbered names, from
 * the highest down.
 */
#include "core/Paths.h"

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <filesystem>
#include <sys/stat.h>

namespace ulv {

namespace {

bool IsLead(std::string_view p, size_t i, PathCode code)
{
    // A lead byte counts only when a trail byte follows it; a lead byte at the very end is handled
    // as a plain byte.
    return code == PathCode::Cp932 && IsCp932LeadByte(static_cast<unsigned char>(p[i])) && i + 1 < p.size();
}

bool FileExists(const std::string& localPath)
{
    struct stat st;
    return ::stat(localPath.c_str(), &st) == 0;
}

}  // namespace

size_t LastSeparator(std::string_view path, PathCode code)
{
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsLead(path, i, code)) {
            ++i;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') last = i;
    }
    return last;
}

size_t ExtensionDot(std::string_view path, PathCode code)
{
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsLead(path, i, code)) {
            ++i;
            continue;
        }
        // A separator after a dot cancels it, so "a.b\c" has no extension.
        if (path[i] == '\\' || path[i] == '/') dot = std::string_view::npos;
        else if (path[i] == '.') dot = i;
    }
    return dot;
}

bool ReplaceExtension(std::string& dst, std::string_view path, std::optional<std::string_view> ext, PathCode code)
{
    dst.assign(path);
    size_t dot = ExtensionDot(path, code);
    if (dot == std::string_view::npos) return false;
    if (ext) {
        // Keeps the dot itself: "x.bmp" with "png" gives dot 1, resize to "x.", then "x.png".
        dst.resize(dot + 1);
        dst.append(*ext);
    } else {
        dst.resize(dot);
    }
    return true;
}

std::string RemoveExtension(std::string_view path, PathCode code)
{
    std::string out;
    // When there is no dot, ReplaceExtension has already copied the path, so the path comes back
    // unchanged.
    ReplaceExtension(out, path, std::nullopt, code);
    return out;
}

std::string ExtensionOf(std::string_view path, PathCode code)
{
    size_t dot = ExtensionDot(path, code);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string NumberedCopyName(std::string_view path, int n, PathCode code)
{
    // Example: "a\b.txt" with 2 gives "a\b (2).txt".
    return RemoveExtension(path, code) + " (" + std::to_string(n) + ")." + ExtensionOf(path, code);
}

std::string FileNameOnly(std::string_view path, PathCode code)
{
    size_t sep = LastSeparator(path, code);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string MakeAbsolute(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return path;
    return (cwd / p).lexically_normal().string();
}

std::string MakeRelative(const std::string& path)
{
    std::filesystem::path p(path);
    if (!p.is_absolute()) return path;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return path;
    std::filesystem::path rel = p.lexically_normal().lexically_relative(cwd);
    // An empty result means no relative form exists (for example another root), so the absolute
    // path is kept.
    return rel.empty() ? path : rel.string();
}

std::optional<std::string> NewestVersion(std::string_view path, std::string_view ext, PathCode code)
{
    std::string base;
    ReplaceExtension(base, path, ext, code);
    // Counting down makes the first hit the highest number; at most 1000 names are tried.
    for (int v = 999; v >= 0; --v) {
        // Three zero-padded digits: v = 7 gives "_007". With "stage.dat" and ext "bak" the first
        // name tried is "stage.bak_999".
        std::string name = base + "_" + std::to_string(v / 100) + std::to_string(v / 10 % 10) + std::to_string(v % 10);
        // A game path goes through ResolvePath before the stat check; a local path is checked as
        // given.
        bool exists = code == PathCode::Cp932 ? FileExists(ResolvePath(name)) : FileExists(name);
        if (exists) return name;
    }
    return std::nullopt;
}

}  // namespace ulv
