// The game's folders: the data that must exist before anything loads (copied
// from the shipped default data on first start) and the folders the player
// writes into.
#pragma once

#include <functional>
#include <string>

namespace ulv {

// Folders created at every start, in this order (failures are ignored).
extern const char* const kPlayerFolders[22];

// Fixed paths of the game (CP932, relative to the game folder).
namespace paths {
inline constexpr const char* kData = "data\\";
inline constexpr const char* kDefault = "default\\";
inline constexpr const char* kSystemDat = "data\\System.dat";
inline constexpr const char* kWorldMap = "data\\WorldMap.dat";
inline constexpr const char* kCommonPalette = "data\\CommonPalette.cplt4";
inline constexpr const char* kStageFolder = "data\\stg4\\";
inline constexpr const char* kChallengePrefix = "data\\stg4\\c";
inline constexpr const char* kUserData = "user_data\\";
inline constexpr const char* kStoryPrefix = "user_data\\story\\Story";
inline constexpr const char* kChallengeDat = "user_data\\challenge\\Challenge.dat";
inline constexpr const char* kOptionDat = "user_data\\Option.dat";
inline constexpr const char* kKeyConfigDat = "user_data\\KeyConfig.dat";
inline constexpr const char* kBootDat = "user_data\\Boot.dat";
inline constexpr const char* kWindowDat = "user_data\\Window.dat";
}  // namespace paths

void CreatePlayerFolders();

// Copies folder `from` to a new folder `to`; false on any failure. The
// destination must not exist.
bool CopyFolderTree(const std::string& from, const std::string& to);

struct EnsureDataHooks {
    // Asks "create the default data?"; true for Yes.
    std::function<bool()> askCreate;
    // Copies the default folder to a new folder (replaceable for tests).
    std::function<bool(const std::string& from, const std::string& to)> copy = CopyFolderTree;
};

// Succeeds when "data" is a folder, or after the player agreed to create it
// and "default" was copied into it. A failed copy leaves nothing behind and
// never touches a "data" it did not create.
bool EnsureDataFolder(const EnsureDataHooks& hooks);

// Removes what interrupted runs left behind (temporary files "*.tmpPID",
// half-copied "data.copying-PID" folders) when their process is gone: in
// the game folder itself, and in data\ and user_data\ a few folders deep.
// Returns how many it removed.
int RemoveLeftovers();

}  // namespace ulv
