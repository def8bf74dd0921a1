/*
 * Maps a title menu item to a TitleChoice that the title scene acts on. The function only fills in
 * fields and starts no work itself.
 */
#include "modes/ModeFlow.h"

#include "core/Scene.h"

namespace ulv {

TitleChoice ChooseTitleItem(int item)
{
    TitleChoice c;
    // New story and continue stay in the title and move to its slot steps. Challenge, free play,
    // replay and options go to the leave step with a next scene set. Any other item quits.
    switch (item) {
    case MODE_NEW_STORY:
        c.playKind = PLAY_STORY;
        c.takePlayKind = true;
        c.step = TITLE_NEW_SLOT;
        break;
    case MODE_CONTINUE:
        c.playKind = PLAY_STORY;
        c.step = TITLE_LOAD_SLOT;
        break;
    case MODE_CHALLENGE:
        c.playKind = PLAY_CHALLENGE;
        c.startChallenge = true;
        c.nextScene = SCENE_CHALLENGE;
        c.step = TITLE_LEAVE;
        break;
    case MODE_FREE:
        c.playKind = PLAY_FREE;
        c.openStage = true;
        c.nextScene = SCENE_PLAY;
        c.step = TITLE_LEAVE;
        break;
    case MODE_REPLAY:
        c.playKind = PLAY_REPLAY;
        c.openReplay = true;
        c.nextScene = SCENE_PLAY;
        c.step = TITLE_LEAVE;
        break;
    // The play kind stays -1 here, so the current one is kept.
    case MODE_OPTION:
        c.nextScene = SCENE_OPTION;
        c.step = TITLE_LEAVE;
        break;
    default:
        c.quit = true;
        break;
    }
    return c;
}

}  // namespace ulv
