// The little synthesizer the demo game's sound effects are written for. A
// script is a list of lines; each voice starts at the time cursor and moves
// it to its end, so voices follow each other unless "at" sets the cursor
// back to make them sound together:
//
//   rate HZ                       the sample rate (first; default 44100, the
//                                 mixer's own, so nothing is resampled)
//   tone WAVE F0 F1 MS VOL        a note sliding from F0 to F1 Hz, fading out
//   hold WAVE F0 F1 MS VOL        the same at an even level (a short release)
//   noise MS VOL [HZ]             noise fading out; HZ lowers its colour
//   rest MS                       silence
//   at MS                         the time cursor
//
// WAVE is sine, square, triangle or saw; VOL is 0..1; the voices are added
// and the sum is clipped to 16 bits. '#' starts a comment. Noise comes from
// the game's generator rule, so a script always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ulv::tool {

struct SynthSound {
    int rate = 44100;
    std::vector<int16_t> samples;
};

// Runs a script. On failure `error` names the line and the fault.
bool RunSoundScript(const std::string& text, SynthSound& out, std::string& error);

}  // namespace ulv::tool
