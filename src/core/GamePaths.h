// The fixed paths of a game folder (CP932, relative to the game folder):
// the data every layer reads and the player data it writes.
#pragma once

namespace ulv {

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

}  // namespace ulv
