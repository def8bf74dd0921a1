// What the game modes keep between their scenes: a scene object lives only
// while its scene is current, so the stage entry being played, where the
// map icon came from, a stage given up and the challenge list's first row
// live here for the whole run.
#pragma once

#include "data/WorldMap.h"

namespace ulv {

struct cModeState {
    // The world-map entry of the story stage being played.
    cMapEntry mapEntry;
    bool bMapEntry = false;
    // The cell the icon stood on before the one it is on (-1: none known).
    int32_t nPrevMapX = -1, nPrevMapY = -1;
    // The play scene's retry menu "マップへ戻る" or its pause-menu map entry
    // gave the stage up: the map puts the icon back.
    bool bGaveUp = false;
    // The first visible row of the challenge list, kept with its cursor.
    int32_t nChallengeTop = 0;
    // The play kind of the game the play record holds (-1: none yet).
    int32_t nRecordKind = -1;
};

cModeState& ModeState();

}  // namespace ulv
