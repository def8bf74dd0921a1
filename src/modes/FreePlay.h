// The start of free play: a stage file chosen by the player (or named on
// the command line) becomes the current stage of a new game.
#pragma once

#include <string>

namespace ulv {

// Resets the play record for a new game and loads the stage: a relative
// path is taken from the stage folder, any other as it stands (a path the
// player chose; CP932). Stage number 1; lives unlimited in test play or when
// the free play kind has unlimited lives, otherwise the kind's initial
// lives with one in play. False when the stage did not load: the load error
// has been shown and the game goes on (a failed free-play load never ends
// the game).
bool StartFree(const std::string& cp932Path, bool relative, bool testPlay = false);

// Loads a stage a game mode chose (a CP932 game path, as it stands). A
// stage the loader refuses (no hero, damaged) is the player's wrong choice
// or a broken game file, never the end of the game: false with the
// loader's message shown, and the game goes on.
bool LoadModeStage(const std::string& cp932Path, bool testPlay = false);

}  // namespace ulv
