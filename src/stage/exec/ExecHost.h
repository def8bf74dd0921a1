// What the command executors reach of the play scene beyond what the flows
// ask of any stage host: the world and what is drawn over it, the wait of a
// presentation command, the music, and the stage's clock, score and death
// check. The play scene implements it; on another host (the fakes of the
// flow tests) the commands that need it do nothing.
#pragma once

#include "behaviour/Behaviour.h"

#include <cstdint>

namespace ulv {

class cPresentation;
class cStageDraw;
class cStageWorld;

class cExecHost {
public:
    virtual ~cExecHost() = default;

    virtual cStageWorld& World() = 0;
    virtual cStageDraw& Draw() = 0;
    // Messages, pictures, running effects and the screen effect.
    virtual cPresentation& Present() = 0;
    // The scene has been asked to quit: the commands that wait do nothing.
    virtual bool Quitting() const = 0;
    // The wait `Present().wait` describes: a frame loop of its own that
    // draws the stage standing still.
    virtual void WaitLoop() = 0;
    // BGMの再生: music `id` (0 stops it) with the loop flag.
    virtual void RequestMusic(int32_t id, bool loop) = 0;
    // A character's HP may have gone to 0 outside the normal checks: the
    // play step looks for deaths after the character's flows.
    virtual void MarkDeathPending() = 0;
    virtual void SetTimeLeft(int32_t value) = 0;
    virtual void SetStageScore(int32_t value) = 0;
};

// The executor host of the stage `b` runs on, or nullptr.
inline cExecHost* ExecHostOf(cBehaviour& b) { return dynamic_cast<cExecHost*>(&b.Host()); }

}  // namespace ulv
