#include "app/DataFolders.h"

#include "app/Report.h"
#include "platform/FileSystem.h"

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

bool CopyFolderTree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

namespace {
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}
}  // namespace

bool EnsureDataFolder(const EnsureDataHooks& hooks)
{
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
    bool ok = hooks.copy(def, staging);
    if (ok) {
        fs::rename(staging, data, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove_all(staging, ec);
        Report("copy of default data failed");
    }
    return ok;
}

}  // namespace ulv
