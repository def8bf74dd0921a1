/*
 * Turns the argument list into Options in one pass from argv[1]: each option either sets a flag or
 * takes the next argument as its value, and most file paths are made absolute at once. Plain
 * arguments are joined with spaces into one stage path. Parsing stops at the first bad option or
 * value, with a message in error and out left partly filled. UsageText gives the matching help
 * text.
 */
#include "app/CommandLine.h"

#include "core/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ulv {

namespace {

// Succeeds only when the whole text is a base-10 number within lo..hi; out is left unchanged on
// failure.
bool ParseInt(const char* text, long long lo, long long hi, long long& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    // Cleared first so that an ERANGE left over from an earlier call is not taken as this call's
    // overflow.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // A trailing character fails: "12x" stops end at 'x'. A value past the long long range sets
    // errno to ERANGE.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error)
{
    // Collects the plain arguments and is made absolute only after the loop.
    std::string stage;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value so the loop does not read it again as an option. On the last
        // argument it sets error itself and returns null.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fast") {
            out.fast = true;
        } else if (a == "--editor") {
            out.editor = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--game") {
            const char* v = value("--game");
            if (!v) return false;
            out.gameDir = v;
        } else if (a == "--input") {
            const char* v = value("--input");
            if (!v) return false;
            out.inputScript = MakeAbsolute(v);  // read after entering the game folder
        } else if (a == "--hash-log") {
            const char* v = value("--hash-log");
            if (!v) return false;
            out.hashLog = MakeAbsolute(v);  // written after entering the game folder
        } else if (a == "--replay" || a == "--record") {
            const char* v = value(a.c_str());
            if (!v) return false;
            (a == "--replay" ? out.replay : out.record) = MakeAbsolute(v);  // used after entering the game folder
        } else if (a == "--state") {
            const char* v = value("--state");
            if (!v) return false;
            out.stateFile = MakeAbsolute(v);  // written after entering the game folder
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return false;
            out.screenshot = MakeAbsolute(v);  // written after entering the game folder
        } else if (a == "--draw") {
            const char* v = value("--draw");
            if (!v) return false;
            std::string m = v;
            // Only these five spellings are accepted; any other value ends parsing.
            if (m != "dd8" && m != "dd16" && m != "dd32" && m != "d3d16" && m != "d3d32") {
                error = "--draw takes dd8, dd16, dd32, d3d16 or d3d32";
                return false;
            }
            out.draw = m;
        } else if (a == "--frames" || a == "--play-frames") {
            const char* v = value(a.c_str());
            long long n = 0;
            // When value already failed, error holds its "needs a value" message, so it is only
            // overwritten for a number that is not whole or is out of range, such as "-1".
            if (!v || !ParseInt(v, 0, (1LL << 62), n)) {
                if (v) error = a + " needs a whole number of frames";
                return false;
            }
            (a == "--frames" ? out.frames : out.playFrames) = n;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            long long n = 0;
            // The upper bound is the largest uint32_t, so the cast below keeps the value exactly.
            if (!v || !ParseInt(v, 0, 0xFFFFFFFFLL, n)) {
                if (v) error = "--seed needs a number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<uint32_t>(n);
        } else if (a == "--answer") {
            const char* v = value("--answer");
            if (!v) return false;
            if (std::strcmp(v, "yes") == 0) out.answer = true;
            else if (std::strcmp(v, "no") == 0) out.answer = false;
            else {
                error = "--answer takes yes or no";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            error = "unknown option " + a;
            return false;
        } else if (a == "--") {
            // everything after "--" is the stage path
            for (++i; i < argc; ++i) stage += (stage.empty() ? "" : " ") + std::string(argv[i]);
        } else {
            // The stage path is the whole of the plain arguments: an unquoted
            // path with spaces arrives as several arguments.
            stage += (stage.empty() ? "" : " ") + a;
        }
    }
    // Joined pieces come out as one path: the arguments "My" and "Stage.stg" become "My Stage.stg"
    // before MakeAbsolute.
    if (!stage.empty()) out.stagePath = MakeAbsolute(stage);
    // Checked after the loop, so the order of --replay and the stage path on the command line
    // makes no difference.
    if (!out.replay.empty() && !out.stagePath.empty()) {
        error = "--replay plays the replay's own stage: give no stage file with it";
        return false;
    }
    return true;
}

// Lists the same options that ParseCommandLine accepts. Keep the two in step when an option is
// added.
std::string UsageText()
{
    return "usage: ulvoran [options] [STAGEFILE]\n"
           "  --game DIR        the game folder (default: the current folder)\n"
           "  --headless        run with no window and no sound device\n"
           "  --frames N        quit cleanly after N frames\n"
           "  --fast            no frame pacing\n"
           "  --seed N          seed of the random generator\n"
           "  --answer yes|no   answer every question box this way\n"
           "  --input FILE      scripted input: lines \"frame direction-word button-word\"\n"
           "  --hash-log FILE   write \"frame hash\" for every frame of stage play\n"
           "  --state FILE      write the play state as JSON at quit\n"
           "  --replay FILE     play a replay to its end and print its outcome, score,\n"
           "                    play time and final state hash\n"
           "  --record FILE     write the attempt that first clears a stage as a replay\n"
           "  --screenshot FILE write the last frame as PNG or BMP at quit\n"
           "  --draw MODE       drawing rules and depth: dd8, dd16, dd32, d3d16 or d3d32\n"
           "  --editor          started by the editor for test play\n"
           "  --play-frames N   games started from the game browser quit after N frames\n"
           "  --help, --version\n"
           "STAGEFILE: a stage file to test-play; its newest numbered version is used.\n"
           "Started with no game (no --game, none in the current folder or beside the\n"
           "player), the player opens its game browser.\n";
}

}  // namespace ulv
