// The mode flow: what a title item starts. Where a finished stage leads is
// the stage's own route (stage/StageRoute.h).
#pragma once

#include "screens/StageRoute.h"

namespace ulv {

// The title scene's steps.
enum TitleStep : int { TITLE_ENTER = 0, TITLE_MENU = 1, TITLE_NEW_SLOT = 2, TITLE_LOAD_SLOT = 3, TITLE_LEAVE = 4 };

// What confirming a title item does: the play kind it sets (-1 keeps it),
// the scene to go to (-1 none), the next step, and the outside work it asks
// for first.
struct TitleChoice {
    int playKind = -1;
    int nextScene = -1;
    int step = TITLE_MENU;
    bool takePlayKind = false;   // copy the play kind's flag of the project
    bool startChallenge = false; // reset the challenge unless one is in progress
    bool openStage = false;      // the stage chooser; only a loaded stage leaves
    bool openReplay = false;     // the replay chooser; likewise
    bool quit = false;
};
TitleChoice ChooseTitleItem(int item);

}  // namespace ulv
