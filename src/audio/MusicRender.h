// Music rendered ahead of time instead of to the sound card: the same Ogg
// player, MIDI stream player and synthesizer the game uses, driven by a
// loop that renders the mixer in small steps and lets the MIDI callback
// thread catch up between steps. Used by the data tool, tests and
// benchmarks.
#pragma once

#include "platform/MidiSynth.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

struct MusicRenderOptions {
    int rate = 44100;
    // > 0: render this many seconds, the piece looping as in the game;
    // otherwise the piece once, to its end.
    double seconds = 0.0;
    std::string soundFont;  // "" searches the usual places
    // Makes the synthesizer; by default FluidSynth with the soundfont.
    std::function<std::unique_ptr<MidiSynth>(int rate, std::string& error)> synth;
    int step = 256;  // frames per render step
    // A piece rendered once stops at this length, whatever length its
    // headers claim.
    double maxSeconds = 3600.0;
    // When set, the samples go here (interleaved stereo, `frames` frames)
    // instead of into the result; false stops the rendering (a failed write).
    std::function<bool(const int16_t* samples, size_t frames)> sink;
};

struct MusicRenderResult {
    bool ok = false;
    std::string error;
    int rate = 44100;
    std::vector<int16_t> samples;  // interleaved stereo (empty with a sink)
    uint64_t frames = 0;           // frames rendered
    // The piece's own length in seconds, from its headers (Ogg) or its
    // tempo map (MIDI).
    double pieceSeconds = 0.0;
    uint64_t Frames() const { return frames; }
};

// A local file: ".mid" plays as a Standard MIDI File, anything else as Ogg.
MusicRenderResult RenderMusicFile(const std::string& path, const MusicRenderOptions& options);

}  // namespace ulv
