// The game's folders: the data that must exist before anything loads (copied
// from the shipped default data on first start) and the folders the player
// writes into.
#pragma once

#include <functional>
#include <string>
#include <system_error>

#include "core/GamePaths.h"

namespace ulv {

// Folders created at every start, in this order (failures are ignored).
extern const char* const kPlayerFolders[22];

void CreatePlayerFolders();

// Why a copy failed: the system's reason and the file or folder of the
// destination it failed on.
struct CopyFailure {
    std::error_code ec;
    std::string path;
};

// Copies folder `from` to a new folder `to`; false on any failure, with its
// reason. The destination must not exist.
bool CopyFolderTree(const std::string& from, const std::string& to, CopyFailure& failure);

struct EnsureDataHooks {
    // Asks "create the default data?"; true for Yes.
    std::function<bool()> askCreate;
    // Copies the default folder to a new folder (replaceable for tests).
    std::function<bool(const std::string& from, const std::string& to, CopyFailure& failure)> copy = CopyFolderTree;
};

// Succeeds when "data" is a folder, or after the player agreed to create it
// and "default" was copied into it. A failed copy leaves nothing behind and
// never touches a "data" it did not create. On failure `message` (when
// given) receives the player's message: a copy that ran out of disk space
// says so and names the file; anything else points at "default".
bool EnsureDataFolder(const EnsureDataHooks& hooks, std::string* message = nullptr);

// Removes what interrupted runs left behind (temporary files "*.tmpPID",
// half-copied "data.copying-PID" folders) when their process is gone: in
// the game folder itself, and in data\ and user_data\ a few folders deep.
// Returns how many it removed.
int RemoveLeftovers();

}  // namespace ulv
