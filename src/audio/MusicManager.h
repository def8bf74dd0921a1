// The music manager: five music slots (title, world map, challenge,
// options, stage), each naming an Ogg file, a MIDI file or a file to try as
// both; playing a slot starts its file on the Ogg player or on the own MIDI
// stream player, looping or once. The game thread calls it directly.
#pragma once

#include "core/Checked.h"
#include "audio/Mixer.h"
#include "audio/MidiStreamPlayer.h"
#include "audio/OggPlayer.h"
#include "platform/MidiSynth.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

enum MusicSlot : int { BGM_TITLE = 0, BGM_WORLDMAP = 1, BGM_CHALLENGE = 2, BGM_OPTION = 3, BGM_STAGE = 4 };
constexpr int kMusicSlots = 5;

// One entry of the music database as the manager needs it.
struct MusicEntry {
    std::string fileName;  // CP932 game path
    int volume = 100;      // 0..100
};

// What the project and the database say about music: the music id and loop
// flag of the scene slots 0..3, and the music database (entry 0 is "none").
struct MusicSetup {
    std::array<int, 4> slotMusicId{};
    std::array<bool, 4> slotLoop{};
    std::vector<MusicEntry> entries;
};

class cMusicManager {
public:
    enum Kind : int { kUndetermined = 0, kOgg = 1, kMidi = 2 };
    enum PlayerState : int { kSilent = 0, kPlayingOgg = 1, kPlayingMidi = 2 };
    struct SlotEntry {
        std::string fileName;
        int volume = 100;
    };
    using SynthFactory = std::function<std::unique_ptr<MidiSynth>(int rate, std::string& error)>;

    // `synths` makes the synthesizer for the MIDI players when the first
    // MIDI piece plays; by default FluidSynth with the soundfont found on
    // this machine (`soundFontSetting` is the player's own setting).
    explicit cMusicManager(cMixer& mixer, std::string soundFontSetting = {}, SynthFactory synths = nullptr);
    ~cMusicManager();
    cMusicManager(const cMusicManager&) = delete;
    cMusicManager& operator=(const cMusicManager&) = delete;

    void SetSetup(MusicSetup setup) { m_setup = std::move(setup); }
    const MusicSetup& Setup() const { return m_setup; }

    bool Initialise(int players = 1);
    // 1 when the file's extension was recognised ("mid"/"MID", "ogg"/"OGG").
    int SetSlotFile(int slot, const std::string& file, int volume);
    // stopMode 0 stops the MIDI player, 1 pauses it.
    bool PlaySlot(int player, int slot, bool loop, int stopMode, bool force);
    void Stop();
    void Release();

    // The game's music request: slot 0..4; slot 4 carries the music id of
    // the stage music and its loop flag, kept in bStageLoop before it plays.
    // The other slots loop as the project sets them.
    void PlayBgm(int slot, int musicId, bool stageLoop = true);
    // The options closed with music switched `musicOn`: initialise or
    // release to match. True when the manager changed, so that the scene
    // manager forgets its last request.
    bool ApplyMusicSwitch(bool musicOn);

    bool Initialised() const { return m_initialised; }
    int CurrentSlot() const { return m_currentSlot; }
    int SlotKind(int slot) const;
    const SlotEntry& OggEntry(int slot) const { return m_ogg[static_cast<size_t>(Clamp(slot))]; }
    const SlotEntry& MidiEntry(int slot) const { return m_midi[static_cast<size_t>(Clamp(slot))]; }
    int State(int player) const;
    cOggPlayer* OggPlayer(int player) const;
    cMidiStreamPlayer* MidiPlayer(int player) const;

    // The loop flag the play scene stores before asking for stage music.
    bool bStageLoop = true;
    int nStageMusicId = 0;

private:
    static int Clamp(int slot) { return slot < 0 ? 0 : slot >= kMusicSlots ? kMusicSlots - 1 : slot; }
    bool TryOgg(int player, const SlotEntry& entry, bool loop);
    bool TryMidi(int player, const SlotEntry& entry, bool loop);
    void StopMidi(int mode);
    void StopOgg();
    MidiSynth* Synth();
    const MusicEntry& Entry(int musicId);

    cMixer& m_mixer;
    std::string m_soundFontSetting;
    SynthFactory m_synthFactory;
    std::unique_ptr<MidiSynth> m_synth;
    bool m_synthFailed = false;
    MusicSetup m_setup;

    bool m_initialised = false;
    std::vector<std::unique_ptr<cOggPlayer>> m_oggPlayers;
    int m_oggPlaying = -1;  // the Ogg player that plays
    std::array<SlotEntry, kMusicSlots> m_ogg;
    std::array<SlotEntry, kMusicSlots> m_midi;
    std::vector<std::unique_ptr<cMidiStreamPlayer>> m_midiPlayers;
    std::vector<int> m_midiValues;
    int m_currentSlot = -1;
    std::vector<int> m_kinds;
    std::vector<int> m_states;
};

}  // namespace ulv
