// A General MIDI synthesizer that renders into the mixer: it takes channel
// messages and system-exclusive messages and renders stereo samples at the
// rate it was made for. The music sequencer drives it on the audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ulv {

class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    // A channel message: status, then one or two data bytes.
    virtual void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A complete system-exclusive message, F0 ... F7.
    virtual void SysEx(std::span<const uint8_t> message) = 0;
    // Silences every channel and returns the controllers to their defaults.
    virtual void Reset() = 0;
    // Adds `frames` interleaved stereo frames into `stereo`.
    virtual void MixInto(float* stereo, int frames) = 0;
};

// The soundfont search order: the General MIDI soundfont Debian points at,
// the other soundfonts Debian installs, then the player's own setting.
std::vector<std::string> SoundFontCandidates(const std::string& setting);
// The first candidate that exists, or "" when there is none.
std::string FindSoundFont(const std::string& setting);

// A FluidSynth synthesizer with the given soundfont at `rate`; nullptr with
// the reason in `error` when it cannot be made.
std::unique_ptr<MidiSynth> CreateFluidSynth(int rate, const std::string& soundFont, std::string& error);

}  // namespace ulv
