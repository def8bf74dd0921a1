#include "app/DataFolders.h"

#include "core/Report.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ulv {

const char* const kPlayerFolders[22] = {
    "user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rpl4",
    "data", "data\\database", "data\\stg4", "data\\stg4\\old_ver", "data\\work", "data\\plt4",
    "bmp", "bmp\\back", "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword", "bmp\\convert",
    "bmp\\plt", "bmp\\hbt", "wave", "bgm",
};

void CreatePlayerFolders()
{
    for (const char* folder : kPlayerFolders) {
        std::error_code ec;
        fs::create_directory(ResolvePath(folder), ec);
    }
}

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Failed(CopyFailure& failure, std::error_code ec, const fs::path& where)
{
    failure.ec = ec;
    failure.path = where.string();
    return false;
}

// The path the player knows a file of the copy by: under "data", not under
// the staging folder it is copied into first.
std::string AsInData(const std::string& path, const std::string& staging)
{
    if (path.rfind(staging, 0) != 0) return path;
    return "data" + path.substr(staging.size());
}

}  // namespace

bool CopyFolderTree(const std::string& from, const std::string& to, CopyFailure& failure)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec)))
        return Failed(failure, std::make_error_code(std::errc::file_exists), to);
    if (!fs::create_directory(to, ec)) return Failed(failure, ec ? ec : std::make_error_code(std::errc::io_error), to);
    // Entry by entry, so a failure names the file it happened on.
    fs::recursive_directory_iterator it(from, fs::directory_options::follow_directory_symlink, ec), end;
    if (ec) return Failed(failure, ec, from);
    for (; it != end; it.increment(ec)) {
        if (ec) return Failed(failure, ec, to);
        const fs::path target = fs::path(to) / it->path().lexically_relative(from);
        if (it->is_directory(ec)) fs::create_directory(target, ec);
        else fs::copy_file(it->path(), target, ec);
        if (ec) return Failed(failure, ec, target);
    }
    if (ec) return Failed(failure, ec, to);
    return true;
}

bool EnsureDataFolder(const EnsureDataHooks& hooks, std::string* message)
{
    if (message) *message = "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。";
    std::string data = ResolvePath("data");
    if (IsFolder(data)) return true;
    std::string def = ResolvePath("default");
    if (!IsFolder(def)) return false;
    if (!hooks.askCreate || !hooks.askCreate()) return false;

    // Copy into a fresh folder beside "data" and rename it into place, so a
    // failed copy leaves no half-filled "data" and never deletes one that
    // was there before (a file of that name, say).
    std::string staging = "data.copying-" + std::to_string(::getpid());
    std::error_code ec;
    fs::remove_all(staging, ec);
    CopyFailure failure;
    bool ok = hooks.copy(def, staging, failure);
    if (ok) {
        fs::rename(staging, data, ec);
        if (ec) ok = Failed(failure, ec, data);
    }
    if (ok) return true;
    fs::remove_all(staging, ec);
    const std::string where = AsInData(failure.path, staging);
    Report("copy of default data failed at %s: %s", where.c_str(),
           failure.ec ? failure.ec.message().c_str() : "no reason given");
    // A full disk is no fault of "default": the player must free space.
    if (message && failure.ec && IsDiskFull(failure.ec.value()))
        *message = Format("「data」フォルダの作成に失敗…\nディスクの空き容量が足りません。\n（%s を書き込めませんでした）",
                          where.c_str());
    return false;
}

namespace {

// The process number a leftover's name ends with ("x.dat.tmp1234",
// "data.copying-1234"), or 0 when the name is not one of ours.
pid_t LeftoverPid(const std::string& name)
{
    for (const char* mark : {".tmp", "data.copying-"}) {
        const size_t at = name.rfind(mark);
        if (at == std::string::npos) continue;
        const std::string digits = name.substr(at + std::strlen(mark));
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        if (std::strcmp(mark, "data.copying-") == 0 && at != 0) continue;
        return static_cast<pid_t>(std::stol(digits));
    }
    return 0;
}

bool ProcessGone(pid_t pid) { return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveLeftovers()
{
    int removed = 0;
    std::error_code ec;
    auto sweep = [&](const fs::path& folder, int depth, auto&& self) -> void {
        if (depth > 3 || !fs::is_directory(folder, ec)) return;
        std::vector<fs::path> subfolders;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const std::string name = e.path().filename().string();
            if (ProcessGone(LeftoverPid(name))) {
                fs::remove_all(e.path(), ec);
                if (!ec) {
                    ++removed;
                    Report("removed %s, left behind by an interrupted run", e.path().string().c_str());
                }
                continue;
            }
            if (e.is_directory(ec) && !e.is_symlink(ec)) subfolders.push_back(e.path());
        }
        for (const fs::path& sub : subfolders) self(sub, depth + 1, self);
    };
    for (const char* top : {".", "data", "user_data"}) sweep(top, top[0] == '.' ? 3 : 0, sweep);
    return removed;
}

}  // namespace ulv
