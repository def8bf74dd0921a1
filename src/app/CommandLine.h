// The player's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ulv {

struct Options {
    std::string gameDir;       // --game DIR; empty: the current folder (else the executable's)
    bool headless = false;     // --headless: no window, no sound device
    long long frames = -1;     // --frames N: quit cleanly after N frames
    bool fast = false;         // --fast: no pacing (time advances one frame per frame)
    std::optional<bool> answer;  // --answer yes|no: answers every question box
    bool editor = false;       // --editor: started by the editor for test play
    std::optional<uint32_t> seed;  // --seed N
    std::string screenshot;    // --screenshot FILE: the last frame, written at quit
    std::string draw;          // --draw dd8|dd16|dd32|d3d16|d3d32: drawing rules and depth
    std::string stateFile;     // --state FILE: the play state as JSON at quit (absolute)
    std::string hashLog;       // --hash-log FILE: one line per play frame with the state hash (absolute)
    std::string inputScript;   // --input FILE: scripted input in place of the devices (absolute)
    std::string replay;        // --replay FILE: plays a replay to its end, prints its outcome (absolute)
    std::string record;        // --record FILE: writes the attempt that first clears a stage as a replay (absolute)
    bool help = false;
    bool version = false;
    std::string stagePath;     // the plain argument: a stage to test-play, made absolute
    long long playFrames = -1;  // --play-frames N: games started from the game browser quit after N frames
};

// False with a message in `error` for an unknown option or a bad value.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
std::string UsageText();

}  // namespace ulv
