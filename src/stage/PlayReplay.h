// How a replay played back in the play scene ends, and the hook a run that
// verifies replays (--replay) sets to end there instead of starting the
// replay again.
#pragma once

#include <functional>

namespace ulv {

class cPlayScene;

enum ReplayOutcome : int {
    REPLAY_CLEARED = 0,  // the stage was cleared
    REPLAY_FAILED = 1,   // the hero died (or the time ran out) and its death ran its course
    REPLAY_ENDED = 2,    // the recorded input ran out first
};
// "cleared", "failed", "ended".
const char* ReplayOutcomeName(int outcome);

// Called with the scene as the replay's last frame left it. True ends the
// replay there; false (or no hook) lets it start again from its beginning.
std::function<bool(const cPlayScene&, int outcome)>& ReplayEndHook();

}  // namespace ulv
