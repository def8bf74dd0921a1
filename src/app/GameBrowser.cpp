/*
 * Finds game folders in the browser's places, describes each one and keeps the recent list.
 * FindGames resolves every candidate to an absolute canonical path and keeps it only when
 * IsGameFolder holds and the path was not seen before. Describe then supplies the title and any
 * reason the game would not start. The recent file is plain text, one absolute path per line,
 * newest first; ReadRecent reads it and RememberGame rewrites it whole.
 */
#include "app/GameBrowser.h"

#include "app/UserGameFolder.h"

#include "data/SystemData.h"
#include "gfx/SystemSurfaces.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace ulv {

namespace {

// Cap on recent entries, applied both when reading and when writing the list.
constexpr size_t kRecentGames = 10;

fs::path DataFolderOf(const fs::path& game)
{
    std::error_code ec;
    // A game that has been started before (data/System.dat exists) is described from its own data;
    // otherwise from the shipped default/.
    return fs::exists(game / "data" / "System.dat", ec) ? game / "data" : game / "default";
}

// The reason a game would not start, as far as can be told without
// starting it: its project settings must load, and a game with a palette
// picture must have every picture the player's screens need (one without
// runs on the built-in palette and draws what it can).
std::string ProblemOf(const fs::path& game, std::string& title)
{
    const fs::path systemDat = DataFolderOf(game) / "System.dat";
    std::vector<uint8_t> bytes;
    cSystemData sys;
    // On either early return `title` stays empty, so Describe falls back to the folder name.
    if (!ReadWholeFile(systemDat.string(), bytes, size_t{16} << 20)) return "System.dat cannot be read: " + ReadErrorText();
    if (!ReadRecordBytes(sys, bytes)) return "System.dat is damaged: " + LastReadProblem();
    title = Cp932ToUtf8(sys.strTitle);
    std::error_code ec;
    // Without a palette picture the game runs on the built-in palette, so missing pictures are not
    // reported.
    if (!fs::exists(game / "bmp" / "plt" / "Palette.bmp", ec)) return {};
    for (const SurfaceDef& d : SystemSurfaceDefs()) {
        // Optional surfaces and those named "E" need not exist.
        if (d.optional || d.fileName == "E") continue;
        fs::path picture = game;
        // The name is a CP932 path. Each part is converted to UTF-8 and appended as its own path
        // component.
        for (const std::string& part : SplitCp932Path(d.fileName)) picture /= Cp932ToUtf8(part);
        // Only the first missing picture is reported, relative to the game folder.
        if (!fs::exists(picture, ec)) return picture.lexically_relative(game).string() + " is missing";
    }
    return {};
}

cGameEntry Describe(const fs::path& game)
{
    cGameEntry e;
    e.path = game.string();
    e.problem = ProblemOf(game, e.title);
    if (e.title.empty()) e.title = game.filename().string();
    return e;
}

std::vector<std::string> ReadRecent(const std::string& file)
{
    std::vector<std::string> paths;
    std::vector<uint8_t> bytes;
    // An unset or unreadable recent file gives an empty list.
    if (file.empty() || !ReadWholeFile(file, bytes, size_t{1} << 20)) return paths;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line) && paths.size() < kRecentGames)
        if (!line.empty() && line[0] == '/') paths.push_back(line);
    return paths;
}

}  // namespace

cBrowserPlaces DefaultBrowserPlaces()
{
    cBrowserPlaces p;
    // Without XDG_DATA_HOME or HOME neither the own games root nor the recent file is set, so
    // RememberGame then does nothing.
    const fs::path own = UserDataFolder();
    if (!own.empty()) {
        p.roots.push_back((own / "games").string());
        p.recentFile = (own / "recent.txt").string();
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') p.roots.push_back((fs::path(home) / "Games").string());
    // Empty entries, as between two adjacent ':', are dropped.
    if (const char* list = std::getenv("ULVORAN_GAME_PATH")) {
        std::istringstream folders(list);
        std::string folder;
        while (std::getline(folders, folder, ':'))
            if (!folder.empty()) p.roots.push_back(folder);
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The executable's path locates the install prefix: /usr/bin/ulvoran gives
    // /usr/share/ulvoran/games. Where /proc/self/exe cannot be read, this root is skipped.
    if (!ec) p.roots.push_back((exe.parent_path().parent_path() / "share" / "ulvoran" / "games").lexically_normal().string());
    return p;
}

bool IsGameFolder(const std::string& dir)
{
    std::error_code ec;
    return fs::exists(fs::path(dir) / "data" / "System.dat", ec) ||
           fs::exists(fs::path(dir) / "default" / "System.dat", ec);
}

std::vector<cGameEntry> FindGames(const cBrowserPlaces& places)
{
    std::vector<cGameEntry> recent, others;
    std::set<std::string> seen;
    auto add = [&](const fs::path& dir, bool isRecent) {
        std::error_code ec;
        // Canonical absolute paths make the same folder, reached through two roots or a recent
        // entry, compare equal in `seen`.
        const fs::path abs = fs::weakly_canonical(fs::absolute(dir, ec), ec);
        // Recent entries are added first, so a game that is both recent and under a root is listed
        // once, as recent.
        if (ec || !IsGameFolder(abs.string()) || !seen.insert(abs.string()).second) return;
        cGameEntry e = Describe(abs);
        e.recent = isRecent;
        (isRecent ? recent : others).push_back(std::move(e));
    };
    // A recent path that no longer holds a game fails IsGameFolder and is dropped without notice.
    for (const std::string& path : ReadRecent(places.recentFile)) add(path, true);
    for (const std::string& root : places.roots) {
        // A root may be a game itself as well as hold games one level down.
        add(root, false);
        std::error_code ec;
        std::vector<fs::path> children;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) children.push_back(it->path());
        // Children are sorted by path, so games of equal title end up in path order after the
        // stable sort by title.
        std::sort(children.begin(), children.end());
        for (const fs::path& child : children) add(child, false);
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const cGameEntry& a, const cGameEntry& b) { return a.title < b.title; });
    recent.insert(recent.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return recent;
}

void RememberGame(const cBrowserPlaces& places, const std::string& path)
{
    if (places.recentFile.empty()) return;
    std::vector<std::string> paths = ReadRecent(places.recentFile);
    // Removing the path before inserting it moves an existing entry to the top instead of listing
    // it twice; the match is by exact string.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentGames) paths.resize(kRecentGames);
    std::string text;
    for (const std::string& p : paths) text += p + "\n";
    std::error_code ec;
    // The recent file's folder may not exist yet on a first run.
    fs::create_directories(fs::path(places.recentFile).parent_path(), ec);
    WriteFileAtomic(places.recentFile, text);
}

}  // namespace ulv
