// The game folder a tool works in, entered as the player would run in it:
// the current folder becomes the game folder, so the player's own loaders
// find data\System.dat and the rest under their usual paths.
#pragma once

#include <filesystem>
#include <string>

namespace ulv::tool {

// The game folder that holds `file`: the nearest folder above it with a
// data\System.dat (or, for a game as it is built, a default\System.dat).
// Empty when the file lies in no game folder.
std::filesystem::path GameFolderOf(const std::filesystem::path& file);

// Enters a game folder for the life of the object. A game folder as it is
// built (default/ and the media, no data/ yet) is entered as the player
// sees it after its first start: through a scratch folder whose data/ is
// the game's default/ and whose other entries are the game's own, linked.
// The scratch folder goes (never what its links point to) and the first
// current folder comes back when the object goes.
class cGameFolder {
public:
    cGameFolder() = default;
    ~cGameFolder();
    cGameFolder(const cGameFolder&) = delete;
    cGameFolder& operator=(const cGameFolder&) = delete;

    // False with a message when `dir` is no game folder (no data folder,
    // and no default folder to make one from).
    bool Enter(const std::filesystem::path& dir, std::string& error);
    // The game folder itself (not the scratch folder), absolute.
    const std::filesystem::path& Game() const { return m_game; }
    // A local path as seen from inside the game folder: relative to it when
    // the path lies inside it, else absolute.
    std::string Inside(const std::filesystem::path& path) const;

private:
    std::filesystem::path m_game, m_scratch, m_before;
};

}  // namespace ulv::tool
