/*
 * Turns a finished stage into a ModeRoute, flags for the caller to apply, and builds the names of
 * the stages the modes load. RouteAfterStage starts from failing loads leading to the title and
 * from the stage's own carry request, which free play and unknown modes override. The name
 * builders only format; ModeStageFile checks the built name and resolves its newest version.
 */
#include "screens/StageRoute.h"

#include "core/Paths.h"
#include "core/Report.h"
#include "core/Scene.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <cstdio>

namespace ulv {

ModeRoute RouteAfterStage(const StageOutcome& o)
{
    ModeRoute r;
    r.storeCarriedState = o.keepHeroState;
    r.sceneIfLoadFails = SCENE_TITLE;
    switch (o.gameMode) {
    case MODE_NEW_STORY:
    case MODE_CONTINUE:
        // A story stage left towards a next stage only loads it; the cleared flag and map state
        // are stored only when the world ends here.
        if (o.nextStage) {
            r.loadNextStage = true;
            r.nextScene = SCENE_PLAY;
            break;
        }
        r.markStageCleared = true;
        r.storeWorldMapState = true;
        if (o.worldEnd == WORLD_END_TITLE) {
            r.nextScene = SCENE_TITLE;
            r.titleCursorOnMode = true;
        } else {
            r.secondRound = o.worldEnd == WORLD_END_SECOND_ROUND;
            r.nextScene = SCENE_WORLDMAP;
        }
        break;
    case MODE_CHALLENGE:
        if (o.nextStage) {
            r.loadNextStage = true;
            r.nextScene = SCENE_PLAY;
        } else {
            r.markChallengeCleared = true;
            r.nextScene = SCENE_CHALLENGE;
        }
        break;
    case MODE_FREE:
        r.nextScene = SCENE_PLAY;
        // A test play, or a free stage with no next stage, drops the carried hero state instead of
        // storing it.
        if (!o.nextStage || o.testPlay) {
            // The play scene starts the same stage again as a new free play.
            r.storeCarriedState = false;
            r.dropCarriedState = true;
        } else {
            r.loadNextStage = true;
        }
        break;
    case MODE_REPLAY:
        r.closeReplay = true;
        r.nextScene = SCENE_PLAY;
        break;
    // Option, quit and any unknown mode land here.
    default:
        // No mode plays stages from here on: back to the title.
        r.storeCarriedState = false;
        r.nextScene = SCENE_TITLE;
        break;
    }
    return r;
}

std::string NamedNextStage(const std::string& file, const std::string& extension)
{
    return file + "." + extension;
}

// E.g. "w1", 2, "stg4" gives "w1-2.stg4".
std::string NumberedNextStage(const std::string& baseName, int number, const std::string& extension)
{
    return baseName + "-" + std::to_string(number) + "." + extension;
}

std::string ModeStage(const std::string& folderPrefix, int number, const std::string& extension)
{
    char digits[16];
    // Zero-padded to two digits: "s", 3, "stg4" gives "s03-1.stg4"; 100 gives three digits.
    std::snprintf(digits, sizeof digits, "%02d", number);
    return folderPrefix + digits + "-1." + extension;
}

std::optional<std::string> ModeStageFile(const std::string& builtName)
{
    // A name the game-path check rejects is reported in UTF-8 and yields nullopt.
    if (!ResolveGamePath(builtName)) {
        Report("stage path %s leaves the game folder: refused", Cp932ToUtf8(builtName).c_str());
        return std::nullopt;
    }
    return NewestVersion(builtName, "stg4");
}

}  // namespace ulv
