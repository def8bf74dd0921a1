/*
 * Chooses where a game is played and, for a game folder the user cannot write, builds a per-user
 * mirror of it. PlayFolderFor first tries the game folder itself. Failing that, it creates the
 * folder given by UserGameFolder, symlinks each top-level entry except those IsUsersOwn names, and
 * copies a shipped data/ once. The links are checked again on every call, so they follow a game
 * that moved.
 */
#include "app/UserGameFolder.h"

#include "app/DataFolders.h"

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ulv {

namespace {

// What the player writes in a game folder: never linked to the game's own.
bool IsUsersOwn(const std::string& name)
{
    // These entries are never linked, so the user's own copy of each stays separate from the
    // game's.
    return name == "data" || name == "user_data" || name == "Report_Game.txt" || name == "EC_Game.txt";
}

}  // namespace

fs::path UserDataFolder()
{
    // A relative value is ignored here, as with HOME below.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "ulvoran";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".local" / "share" / "ulvoran";
    return {};
}

fs::path UserGameFolder(const fs::path& game)
{
    const fs::path base = UserDataFolder();
    if (base.empty()) return {};
    // A trailing slash leaves an empty filename, so the name comes from the parent: both
    // /opt/game/ and /opt/game give "game".
    const fs::path name = game.lexically_normal().filename().empty() ? game.lexically_normal().parent_path().filename()
                                                                     : game.lexically_normal().filename();
    return base / name;
}

fs::path PlayFolderFor(const fs::path& game, std::string& note, std::string& error)
{
    // A writable game folder is used directly and nothing is linked or copied.
    if (::access(game.c_str(), W_OK) == 0) return game;
    const fs::path own = UserGameFolder(game);
    if (own.empty()) {
        error = "the game folder " + game.string() + " cannot be written, and neither XDG_DATA_HOME nor HOME is set";
        return {};
    }
    std::error_code ec;
    fs::create_directories(own, ec);
    if (ec || ::access(own.c_str(), W_OK) != 0) {
        error = "the game folder " + game.string() + " cannot be written, nor " + own.string() + ": " +
                (ec ? ec.message() : std::string("no access"));
        return {};
    }
    // A listing error ends the loop quietly, and failures of single links are ignored.
    for (fs::directory_iterator it(game, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsUsersOwn(name)) continue;
        const fs::path link = own / name;
        std::error_code lec;
        const fs::file_status st = fs::symlink_status(link, lec);
        if (fs::is_symlink(st)) {
            // A link that already points at this entry is left as it is.
            if (fs::read_symlink(link, lec) == it->path()) continue;
            fs::remove(link, lec);  // a link to where the game was before
        } else if (fs::exists(st)) {
            continue;  // the user's own file of that name stays
        }
        fs::create_symlink(it->path(), link, lec);
    }
    // Only a missing own data/ is copied, so the user's changes survive later starts;
    // CopyFolderTree also needs the destination not to exist.
    if (fs::is_directory(game / "data", ec) && !fs::exists(own / "data", ec)) {
        CopyFailure failure;
        if (!CopyFolderTree((game / "data").string(), (own / "data").string(), failure)) {
            error = "the game's data cannot be copied to " + failure.path + ": " + failure.ec.message();
            return {};
        }
    }
    note = "the game folder " + game.string() + " cannot be written: its data, saves and report are kept in " +
           own.string();
    return own;
}

}  // namespace ulv
