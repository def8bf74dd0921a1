// The route of a finished stage: where a stage leads in each game mode and
// what it changes on the way, and the names of the stages the modes load
// next (the next stage a stage-clear names, the modes' numbered stages).
#pragma once

#include <optional>
#include <string>

namespace ulv {

// The title items, as nGameMode numbers them.
enum GameMode : int {
    MODE_NEW_STORY = 0,
    MODE_CONTINUE = 1,
    MODE_CHALLENGE = 2,
    MODE_FREE = 3,
    MODE_REPLAY = 4,
    MODE_OPTION = 5,
    MODE_QUIT = 6,
};
constexpr int kTitleItems = 7;

// Ending actions of a world of the story ("しない", "2周目へ突入", "タイトルへ戻る").
enum WorldEnd : int { WORLD_END_NONE = 0, WORLD_END_SECOND_ROUND = 1, WORLD_END_TITLE = 2 };

// A finished stage as the mode flow sees it.
struct StageOutcome {
    int gameMode = MODE_NEW_STORY;
    bool nextStage = false;     // the stage was left towards a next stage
    int worldEnd = WORLD_END_NONE;
    bool testPlay = false;
    bool keepHeroState = false; // the stage asks to carry the hero into the next
};

// Where it leads and what changes in the play record on the way.
struct ModeRoute {
    int nextScene = 0;
    bool loadNextStage = false;    // load the next stage first; on failure go to sceneIfLoadFails
    int sceneIfLoadFails = 0;
    bool storeCarriedState = false;
    bool dropCarriedState = false;
    bool markStageCleared = false;       // story: the stage's cleared flag
    bool storeWorldMapState = false;     // story: map state and common variables
    bool secondRound = false;            // story: playthrough + 1, cleared flags reset, start position
    bool titleCursorOnMode = false;      // back on the title with the cursor on the mode
    bool markChallengeCleared = false;   // challenge: cleared, best scores, next stage open, saved
    bool closeReplay = false;
};
ModeRoute RouteAfterStage(const StageOutcome& outcome);

// "%s.%s": the file the stage-clear command names, with the stage extension.
std::string NamedNextStage(const std::string& file, const std::string& extension);
// "%s-%d.%s": the current stage's base name and the next number.
std::string NumberedNextStage(const std::string& baseName, int number, const std::string& extension);
// "%s%02d-1.%s": a challenge or story stage from the mode's folder and prefix.
std::string ModeStage(const std::string& folderPrefix, int number, const std::string& extension);
// The file to load for a name built above (CP932 game path): its newest
// numbered version ("name.stg4_NNN", whatever extension the name had).
// nullopt when there is none, or when the name leaves the game folder
// (reported).
std::optional<std::string> ModeStageFile(const std::string& builtName);

}  // namespace ulv
