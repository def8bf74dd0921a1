// What the play scene asks of the game modes around it. The modes own the
// world map and the start of free play; the play scene only needs a few
// answers and hands over a few events, through this interface that the
// modes implement and give to the scene when they create it. A play scene
// built without game modes (tests, benchmarks) gets NoPlayModes().
#pragma once

#include <optional>
#include <string>

namespace ulv {

// The story stage being played, as the world map entered it.
struct cStoryStage {
    int worldEnd = 0;            // the world's ending action (WorldEnd)
    std::string key;             // the name its rankings and best score are kept under
};

class cPlayModes {
public:
    virtual ~cPlayModes() = default;

    // The story stage the world map started, or nullopt when the stage was
    // not entered from the map.
    virtual std::optional<cStoryStage> StoryStage() const = 0;
    // The player gave the stage up (the retry menu's "マップへ戻る" or the
    // pause menu's map entry): the map puts the icon back.
    virtual void GiveUp() = 0;
    // Free play and test play start the stage again as a new free play: the
    // stage file is read anew (a relative path from the stage folder) and
    // the play record starts over. False when it did not load.
    virtual bool StartFreeAgain(const std::string& cp932Path, bool relative, bool testPlay) = 0;
};

// No game modes: no story stage, a give-up changes nothing, and free play
// starts again on the stage as it is in memory.
cPlayModes& NoPlayModes();

}  // namespace ulv
