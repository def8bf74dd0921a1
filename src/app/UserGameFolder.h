// Where the player runs a game the user cannot write to, such as a game
// installed with the system: a folder of the user's own holds what the
// player writes (data/, user_data/, the report), and links to everything the
// game itself has.
#pragma once

#include <filesystem>
#include <string>

namespace ulv {

// Where the player keeps what is the user's own: $XDG_DATA_HOME/ulvoran
// ($HOME/.local/share/ulvoran when XDG_DATA_HOME is not set); empty when
// neither is set.
std::filesystem::path UserDataFolder();

// The user's folder for a game that cannot be written:
// $XDG_DATA_HOME/ulvoran/<the game folder's name>/ ($HOME/.local/share when
// XDG_DATA_HOME is not set); empty when neither is set.
std::filesystem::path UserGameFolder(const std::filesystem::path& game);

// The folder to play `game` in. A game folder the user can write is played
// where it is. Otherwise the user's folder is made (or found again): each
// entry of the game is linked into it, except data/, user_data/ and the
// logs, which are the user's own; a data/ the game ships is copied there at
// the first start. `note` then says where the game is played from. Empty
// with `error` when no folder can be had.
std::filesystem::path PlayFolderFor(const std::filesystem::path& game, std::string& note, std::string& error);

}  // namespace ulv
