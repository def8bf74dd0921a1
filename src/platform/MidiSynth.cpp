/*
 * Wraps FluidSynth as the player's MidiSynth. The factory checks the soundfont path, builds
 * settings and a synthesizer, loads the soundfont and hands both handles to a wrapper that frees
 * them in reverse order. Channel messages are split by status nibble into FluidSynth calls.
 * Rendering goes in fixed blocks into scratch buffers, which are then added to the caller's
 * interleaved mix. The soundfont search walks a fixed list of system paths followed by the
 * player's setting and takes the first readable one.
 */
#include "platform/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <mutex>
#include <unistd.h>

namespace ulv {

namespace {

// FluidSynth writes its own warnings to the console; the player reports what
// matters itself.
void QuietFluidLog()
{
    static std::once_flag once;
    // call_once runs this a single time even when synthesizers are made from several threads, and
    // always before the first one is made.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

class FluidMidiSynth final : public MidiSynth {
public:
    FluidMidiSynth(fluid_settings_t* settings, fluid_synth_t* synth) : m_settings(settings), m_synth(synth)
    {
        m_left.resize(kBlock);
        m_right.resize(kBlock);
    }
    ~FluidMidiSynth() override
    {
        delete_fluid_synth(m_synth);
        delete_fluid_settings(m_settings);
    }

    void ShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override
    {
        // The low nibble is the channel, 0..15; the masks below keep the data bytes in 0..127
        // whatever the caller passes.
        int ch = status & 0x0F;
        d1 &= 0x7F;
        d2 &= 0x7F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(m_synth, ch, d1); break;
        case 0x90:
            // A note-on with velocity 0 is a note-off by MIDI convention.
            if (d2 == 0) {
                fluid_synth_noteoff(m_synth, ch, d1);
            } else {
                fluid_synth_noteon(m_synth, ch, d1, d2);
            }
            break;
        case 0xA0: fluid_synth_key_pressure(m_synth, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(m_synth, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(m_synth, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(m_synth, ch, d1); break;
        // Pitch bend is 14 bits with the low seven first: d1 0 and d2 0x40 give 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7)); break;
        default: break;
        }
    }

    void SysEx(std::span<const uint8_t> msg) override
    {
        // FluidSynth takes the body without F0 and F7: for F0 a b c F7 (five bytes) it gets a, b,
        // c with length 3. A message without the closing F7 sends everything after F0.
        if (msg.size() < 2 || msg.front() != 0xF0) return;
        size_t len = msg.size() - 1;
        if (msg.back() == 0xF7) --len;
        fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(msg.data() + 1), static_cast<int>(len), nullptr,
                          nullptr, nullptr, 0);
    }

    void Reset() override { fluid_synth_system_reset(m_synth); }

    void MixInto(float* stereo, int frames) override
    {
        while (frames > 0) {
            // Blocks of at most 512 frames keep the scratch buffers at a fixed size: 1200 frames
            // go as 512, 512 and 176.
            int n = frames < kBlock ? frames : kBlock;
            std::fill_n(m_left.data(), n, 0.0f);
            std::fill_n(m_right.data(), n, 0.0f);
            fluid_synth_write_float(m_synth, n, m_left.data(), 0, 1, m_right.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                stereo[2 * i] += m_left[i];
                stereo[2 * i + 1] += m_right[i];
            }
            stereo += 2 * n;
            frames -= n;
        }
    }

private:
    static constexpr int kBlock = 512;
    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    std::vector<float> m_left, m_right;
};

}  // namespace

std::vector<std::string> SoundFontCandidates(const std::string& setting)
{
    std::vector<std::string> list = {
        "/usr/share/sounds/sf2/default-GM.sf2",   "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",   "/usr/share/sounds/sf3/FluidR3_GM.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",     "/usr/share/sounds/sf3/MuseScore_General.sf3",
        "/usr/share/sounds/sf2/FluidR3_GS.sf2",
    };
    // The setting comes last, so a system soundfont is chosen over it when both exist.
    if (!setting.empty()) list.push_back(setting);
    return list;
}

std::string FindSoundFont(const std::string& setting)
{
    for (const std::string& path : SoundFontCandidates(setting)) {
        // Only readability is checked; whether the file really is a soundfont shows up when it is
        // loaded.
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

std::unique_ptr<MidiSynth> CreateFluidSynth(int rate, const std::string& soundFont, std::string& error)
{
    QuietFluidLog();
    if (soundFont.empty()) {
        error = "no General MIDI soundfont found";
        return nullptr;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        error = "fluidsynth settings could not be made";
        return nullptr;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    // The sequencer calls the synthesizer from the audio thread only.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        error = "fluidsynth could not be started";
        return nullptr;
    }
    // Each failure frees the handles made so far, because the wrapper that would free them is not
    // built yet.
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        error = "soundfont " + soundFont + " could not be loaded";
        return nullptr;
    }
    return std::make_unique<FluidMidiSynth>(settings, synth);
}

}  // namespace ulv
