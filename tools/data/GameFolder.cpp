/*
 * Finds the game folder a file lies in, and makes a game folder the working directory so that
 * game-relative paths resolve there. GameFolderOf needs a "data" or "default" folder holding
 * System.dat, in any case; Enter needs only one of the two folders. When there is only "default",
 * Enter builds a scratch folder that links "default" as "data" and links each other game entry
 * under its own name, then works from there. The destructor returns to the previous directory and
 * deletes the scratch folder. Inside maps a path given from that previous directory to one
 * relative to the game.
 */
#include "GameFolder.h"

#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ulv::tool {

namespace {

// The entry of `dir` called `name` in any case, or empty. The player finds
// its files the same way.
fs::path Caseless(const fs::path& dir, const char* name)
{
    std::error_code ec;
    // The exact name is tried before the scan, and the scan returns the first entry that matches
    // in any case.
    if (fs::exists(dir / name, ec)) return dir / name;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (::strcasecmp(e.path().filename().c_str(), name) == 0) return e.path();
    return {};
}

bool HoldsSystemDat(const fs::path& dir, const char* folder)
{
    const fs::path data = Caseless(dir, folder);
    std::error_code ec;
    if (data.empty() || !fs::is_directory(data, ec)) return false;
    const fs::path sys = Caseless(data, "System.dat");
    return !sys.empty() && fs::is_regular_file(sys, ec);
}

}  // namespace

fs::path GameFolderOf(const fs::path& file)
{
    std::error_code ec;
    // Starts from the file's own folder and climbs; the root check ends the loop, since the root
    // is its own parent.
    fs::path dir = fs::weakly_canonical(fs::absolute(file, ec), ec).parent_path();
    for (; !dir.empty(); dir = dir.parent_path()) {
        if (HoldsSystemDat(dir, "data") || HoldsSystemDat(dir, "default")) return dir;
        if (dir == dir.root_path()) break;
    }
    return {};
}

bool cGameFolder::Enter(const fs::path& dir, std::string& error)
{
    std::error_code ec;
    m_game = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    const fs::path data = Caseless(m_game, "data"), def = Caseless(m_game, "default");
    // When both folders exist, "data" is used and no scratch folder is made.
    const bool hasData = !data.empty() && fs::is_directory(data, ec);
    if (!hasData && (def.empty() || !fs::is_directory(def, ec))) {
        error = dir.string() + " is not a game folder (no data folder)";
        return false;
    }
    m_before = fs::current_path(ec);
    if (hasData) {
        fs::current_path(m_game, ec);
    } else {
        // The process id keeps concurrent runs apart; a leftover folder of the same name is
        // removed first.
        m_scratch = fs::temp_directory_path(ec) / ("ulvoran-game-" + std::to_string(::getpid()));
        fs::remove_all(m_scratch, ec);
        fs::create_directories(m_scratch, ec);
        fs::create_directory_symlink(def, m_scratch / "data", ec);
        for (const auto& e : fs::directory_iterator(m_game, ec))
            if (e.path().filename() != "data") fs::create_symlink(e.path(), m_scratch / e.path().filename(), ec);
        fs::current_path(m_scratch, ec);
    }
    if (ec) error = dir.string() + ": " + ec.message();
    return !ec;
}

cGameFolder::~cGameFolder()
{
    std::error_code ec;
    if (!m_before.empty()) fs::current_path(m_before, ec);
    if (!m_scratch.empty()) fs::remove_all(m_scratch, ec);  // the links go, never what they point to
}

std::string cGameFolder::Inside(const fs::path& path) const
{
    std::error_code ec;
    // Relative paths are taken from the directory before Enter, because the working directory has
    // since changed.
    const fs::path full = fs::weakly_canonical(path.is_absolute() ? path : m_before / path, ec);
    const fs::path rel = full.lexically_relative(m_game);
    // With the game at /g, /g/data/stg4/a.stg4 becomes "data/stg4/a.stg4"; a path outside the game
    // comes back whole.
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return full.string();
}

}  // namespace ulv::tool
