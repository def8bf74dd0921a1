// The games the player finds when it is started without one: the folders
// where a user keeps games, the games installed beside the player and the
// games played lately. Each is listed with its title and, when it would not
// start, the reason.
#pragma once

#include <string>
#include <vector>

namespace ulv {

struct cGameEntry {
    std::string path;     // the game folder, absolute (UTF-8)
    std::string title;    // the project's title (UTF-8), else the folder's name
    std::string problem;  // why it would not start; empty when it would
    bool recent = false;  // played lately
};

// Where games are looked for: each root is a game folder itself or holds
// game folders; `recentFile` lists the games played lately, newest first.
struct cBrowserPlaces {
    std::vector<std::string> roots;
    std::string recentFile;
};

// $XDG_DATA_HOME/ulvoran/games, ~/Games, the folders of $ULVORAN_GAME_PATH
// (separated by ':') and the games installed beside the player
// (<exe>/../share/ulvoran/games); the recent list in
// $XDG_DATA_HOME/ulvoran/recent.txt.
cBrowserPlaces DefaultBrowserPlaces();

// Whether a folder is a game folder: it has data/System.dat, or
// default/System.dat as a game is shipped.
bool IsGameFolder(const std::string& dir);

// The games of the places: the recent ones first (those still there), then
// the others by title; each folder once. Folders that are no game are left
// out.
std::vector<cGameEntry> FindGames(const cBrowserPlaces& places);

// Puts a game at the top of the recent list (ten at the most).
void RememberGame(const cBrowserPlaces& places, const std::string& path);

}  // namespace ulv
