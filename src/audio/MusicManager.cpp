/*
 * Keeps five music slots, each with an Ogg entry and a MIDI entry, and plays one slot at a time on
 * per-player Ogg players and MIDI stream players that mix into the shared mixer. SetSlotFile
 * records a file and decides the slot's kind from its extension. PlaySlot then tries the Ogg
 * player, the MIDI player or both in turn, and stops whichever other kind was sounding. Initialise
 * must run before PlaySlot does anything. Release drops every player and the synthesizer and
 * returns the manager to the uninitialised state, and the factory makes the MIDI synthesizer
 * lazily for the first MIDI piece.
 */
#include "audio/MusicManager.h"

#include "core/Paths.h"
#include "core/Report.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <climits>

namespace ulv {

namespace {

// Default file per slot, in MusicSlot order; the slot kinds start undetermined, so PlaySlot tries
// each of these as Ogg first, then as MIDI, until SetSlotFile names another file.
const char* const kInitialOgg[kMusicSlots] = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Challenge.ogg",
                                              "bgm\\Option.ogg", "bgm\\Stage.ogg"};
const char* const kInitialMidi[kMusicSlots] = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Challenge.mid",
                                               "bgm\\Option.mid", "bgm\\Stage.mid"};

// A music file named by game data, as a local path inside the game folder.
std::optional<std::string> MusicPath(const std::string& cp932)
{
    // Callers treat an empty result as a failed load; the report shows the name converted to
    // UTF-8.
    std::optional<std::string> path = ResolveGamePath(cp932);
    if (!path) Report("%s : the path leaves the game folder", Cp932ToUtf8(cp932).c_str());
    return path;
}

}  // namespace

cMusicManager::cMusicManager(cMixer& mixer, std::string soundFontSetting, SynthFactory synths)
    : m_mixer(mixer), m_soundFontSetting(std::move(soundFontSetting)), m_synthFactory(std::move(synths))
{
    for (int s = 0; s < kMusicSlots; ++s) {
        m_ogg[static_cast<size_t>(s)].fileName = kInitialOgg[s];
        m_midi[static_cast<size_t>(s)].fileName = kInitialMidi[s];
    }
    m_kinds.assign(kMusicSlots, kUndetermined);
    if (!m_synthFactory) {
        // The lambda reads m_soundFontSetting only when the first MIDI piece plays, and it
        // captures this, so the factory is valid only while the manager lives.
        m_synthFactory = [this](int rate, std::string& error) {
            return CreateFluidSynth(rate, FindSoundFont(m_soundFontSetting), error);
        };
    }
}

cMusicManager::~cMusicManager()
{
    Release();
}

bool cMusicManager::Initialise(int players)
{
    // At least one player, so index 0, which every fallback in PlaySlot uses, exists after
    // Initialise.
    players = std::max(1, players);
    m_initialised = true;
    // The external MIDI library does not exist here: the own MIDI stream
    // players are used.
    Trace("dllがないテスト");
    // The lists are sized before anything can fail, so that no later call
    // meets an empty list.
    m_midiPlayers.clear();
    m_midiPlayers.resize(static_cast<size_t>(players));
    m_midiValues.assign(static_cast<size_t>(players), 0);
    m_states.assign(static_cast<size_t>(players), kSilent);
    m_oggPlayers.clear();
    // Each Ogg player registers itself with the mixer as a source when made and unregisters when
    // destroyed, so clearing this list also takes the old players out of the mix.
    for (int p = 0; p < players; ++p) m_oggPlayers.push_back(std::make_unique<cOggPlayer>(m_mixer));
    m_oggPlaying = -1;
    // The slot files are kept but every kind is forgotten, so each slot is tried as Ogg, then
    // MIDI, until SetSlotFile sets it again.
    m_kinds.assign(kMusicSlots, kUndetermined);
    m_currentSlot = -1;
    return true;
}

int cMusicManager::SetSlotFile(int slot, const std::string& file, int volume)
{
    if (slot < 0 || slot >= kMusicSlots) {
        ReportIndexError(slot, kMusicSlots, sizeof(SlotEntry));
        return 0;
    }
    size_t s = static_cast<size_t>(slot);
    std::string ext = ExtensionOf(file);
    // Only the MIDI entry changes, its name passed through ReplaceExtension with "mid"; the slot's
    // Ogg entry keeps its earlier file, and TryMidi refuses any extension other than "mid".
    if (ext == "mid" || ext == "MID") {
        std::string mid;
        ReplaceExtension(mid, file, std::string_view("mid"));
        m_midi[s] = {mid, volume};
        m_kinds[s] = kMidi;
        return 1;
    }
    if (ext == "ogg" || ext == "OGG") {
        m_ogg[s] = {file, volume};
        m_kinds[s] = kOgg;
        return 1;
    }
    // Unknown extension: both entries take the file and PlaySlot tries it as Ogg, then MIDI; the 0
    // tells the caller that the kind was not recognised.
    m_ogg[s] = {file, volume};
    m_midi[s] = {file, volume};
    m_kinds[s] = kUndetermined;
    return 0;
}

bool cMusicManager::PlaySlot(int player, int slot, bool loop, int stopMode, bool force)
{
    if (!m_initialised) return true;
    // Asking again for the slot that plays does nothing unless forced; PlayBgm always forces, so
    // its requests restart the piece.
    if (slot == m_currentSlot && !force) return true;
    // A bad slot or player is reported and replaced by 0 rather than refused, so the request still
    // plays something.
    if (slot < 0 || slot >= kMusicSlots) {
        ReportIndexError(slot, kMusicSlots, sizeof(SlotEntry));
        slot = 0;
    }
    if (player < 0 || player >= static_cast<int>(m_states.size())) {
        ReportIndexError(player, static_cast<long long>(m_states.size()), sizeof(int));
        player = 0;
    }
    m_currentSlot = slot;
    size_t s = static_cast<size_t>(slot);
    int& state = m_states[static_cast<size_t>(player)];
    // Only the undetermined case passes stopMode on; the Ogg case always stops MIDI with mode 0.
    switch (m_kinds[s]) {
    case kUndetermined:
        if (TryOgg(player, m_ogg[s], loop)) {
            state = kPlayingOgg;
            StopMidi(stopMode);
            return true;
        }
        // Reached only when the Ogg attempt failed; the MIDI attempt then decides whether the slot
        // plays at all.
        if (TryMidi(player, m_midi[s], loop)) {
            state = kPlayingMidi;
            StopOgg();
            return true;
        }
        break;
    case kOgg:
        if (TryOgg(player, m_ogg[s], loop)) {
            state = kPlayingOgg;
            StopMidi(0);
            return true;
        }
        break;
    case kMidi:
        if (TryMidi(player, m_midi[s], loop)) {
            state = kPlayingMidi;
            StopOgg();
            return true;
        }
        break;
    default: break;
    }
    // Failure leaves every player stopped and forgets the current slot, so the next request for
    // the same slot is tried again instead of being skipped.
    state = kSilent;
    m_currentSlot = -1;
    StopOgg();
    StopMidi(0);
    return false;
}

bool cMusicManager::TryOgg(int player, const SlotEntry& entry, bool loop)
{
    // An empty name fails before anything stops, so the piece that was sounding keeps playing
    // until PlaySlot's failure path stops it.
    if (entry.fileName.empty()) return false;
    StopOgg();
    cOggPlayer& ogg = *m_oggPlayers[static_cast<size_t>(player)];
    // Discard drops this player's decoder, so a failed load below leaves it with nothing loaded
    // rather than the previous piece.
    ogg.Discard();
    std::optional<std::string> path = MusicPath(entry.fileName);
    if (!path || !ogg.Load(*path)) return false;
    // Every piece sets its volume, so a quiet piece does not leave the next
    // one quiet.
    ogg.SetVolume(std::clamp(entry.volume, 0, 100) * 0.01);
    // With entry volume 80 the factor set above is 0.8, and 150 is clamped to 1.0. INT_MAX loops
    // are never counted down by the Ogg player, so a looping piece plays without end, while 0
    // plays it once.
    ogg.SetLoopCount(loop ? INT_MAX : 0);
    ogg.Play();
    // Recorded so that StopOgg and the next TryOgg know which player to stop; it is not reset when
    // the piece ends by itself.
    m_oggPlaying = player;
    return true;
}

bool cMusicManager::TryMidi(int player, const SlotEntry& entry, bool loop)
{
    // Every MIDI player is paused and then destroyed before the new file is even checked, so a
    // failed attempt leaves no MIDI player at all.
    for (auto& p : m_midiPlayers) {
        if (p) p->Pause();
    }
    for (auto& p : m_midiPlayers) p.reset();
    // Only the exact extension "mid" is accepted; the UTF-8 form of the name serves only as the
    // player's name and in messages.
    if (ExtensionOf(entry.fileName) != "mid") return false;
    std::string shown = Cp932ToUtf8(entry.fileName);
    auto midi = std::make_unique<cMidiStreamPlayer>(shown);
    std::optional<std::string> path = MusicPath(entry.fileName);
    if (!path) {
        ReportTrace("Midi %s Create ファイルが開けません", shown.c_str());
        return false;
    }
    if (!midi->Load(*path)) return false;
    // One synthesizer serves every MIDI piece; when it cannot be made, every MIDI attempt fails
    // here.
    MidiSynth* synth = Synth();
    if (!synth || !midi->Open(m_mixer, *synth)) return false;
    midi->Start(loop);
    // The index is in range because PlaySlot bounded player by m_states, which Initialise sized
    // together with this list.
    m_midiPlayers[static_cast<size_t>(player)] = std::move(midi);
    return true;
}

MidiSynth* cMusicManager::Synth()
{
    // A failed factory call is not retried until Release clears m_synthFailed.
    if (!m_synth && !m_synthFailed) {
        std::string error;
        m_synth = m_synthFactory(m_mixer.Rate(), error);
        if (!m_synth) {
            // Reported once; MIDI music stays silent from here on.
            m_synthFailed = true;
            Report("MIDI synthesizer: %s", error.c_str());
        }
    }
    return m_synth.get();
}

void cMusicManager::StopMidi(int mode)
{
    for (auto& p : m_midiPlayers) {
        if (!p) continue;
        // Mode 1 pauses and any other value stops; PlaySlot passes 1 only through stopMode, when
        // an undetermined slot turned out to be Ogg.
        if (mode == 1) {
            p->Pause();
        } else {
            p->Stop();
        }
    }
}

void cMusicManager::StopOgg()
{
    // Only the recorded player is stopped; -1, set by Initialise and Release, stops nothing.
    if (m_oggPlaying >= 0 && m_oggPlaying < static_cast<int>(m_oggPlayers.size()))
        m_oggPlayers[static_cast<size_t>(m_oggPlaying)]->Stop();
}

void cMusicManager::Stop()
{
    StopMidi(0);
    StopOgg();
}

void cMusicManager::Release()
{
    // The MIDI players are cleared before m_synth, which they were opened over; clearing the Ogg
    // players takes them out of the mixer, whose RemoveSource waits for any render that uses them.
    m_midiPlayers.clear();
    m_oggPlayers.clear();
    m_oggPlaying = -1;
    m_synth.reset();
    // Clearing the failure flag lets the first MIDI piece after the next Initialise try the
    // factory again; slot files, kinds and the setup are kept.
    m_synthFailed = false;
    m_states.clear();
    m_currentSlot = -1;
    m_initialised = false;
}

const MusicEntry& cMusicManager::Entry(int musicId)
{
    // A bad id is reported and answered with entry 0, or with this empty entry when the database
    // is empty, so callers always get a reference.
    static const MusicEntry none;
    if (musicId >= 0 && musicId < static_cast<int>(m_setup.entries.size()))
        return m_setup.entries[static_cast<size_t>(musicId)];
    ReportIndexError(musicId, static_cast<long long>(m_setup.entries.size()), sizeof(MusicEntry));
    return m_setup.entries.empty() ? none : m_setup.entries.front();
}

void cMusicManager::PlayBgm(int slot, int musicId, bool stageLoop)
{
    // Scene slots 0..3 take their music id and loop flag from the setup; id 0 means no music and
    // stops whatever plays.
    if (slot >= 0 && slot < 4) {
        int id = m_setup.slotMusicId[static_cast<size_t>(slot)];
        bool loop = m_setup.slotLoop[static_cast<size_t>(slot)];
        if (id == 0) {
            Stop();
            return;
        }
        const MusicEntry& e = Entry(id);
        SetSlotFile(slot, e.fileName, e.volume);
        PlaySlot(0, slot, loop, 0, true);
    } else if (slot == BGM_STAGE) {
        // Stored before playing, so the play scene's flag and id stay readable afterwards; id 0
        // stops the music.
        bStageLoop = stageLoop;
        nStageMusicId = musicId;
        if (musicId == 0) {
            Stop();
            return;
        }
        const MusicEntry& e = Entry(musicId);
        SetSlotFile(BGM_STAGE, e.fileName, e.volume);
        PlaySlot(0, BGM_STAGE, bStageLoop, 0, true);
    } else {
        ReportIndexError(slot, kMusicSlots, sizeof(SlotEntry));
    }
}

bool cMusicManager::ApplyMusicSwitch(bool musicOn)
{
    // Switching off releases everything and switching on initialises with one player; asking for
    // the state already in force returns false and changes nothing.
    if (m_initialised && !musicOn) {
        Release();
        return true;
    }
    if (!m_initialised && musicOn) {
        Initialise();
        return true;
    }
    return false;
}

int cMusicManager::SlotKind(int slot) const
{
    // The slot is clamped to 0..4, so a bad slot reads the kind of the title or the stage slot.
    return m_kinds[static_cast<size_t>(Clamp(slot))];
}

int cMusicManager::State(int player) const
{
    // Out of range, including after Release cleared the list, reads as silent.
    if (player < 0 || player >= static_cast<int>(m_states.size())) return kSilent;
    return m_states[static_cast<size_t>(player)];
}

cOggPlayer* cMusicManager::OggPlayer(int player) const
{
    if (player < 0 || player >= static_cast<int>(m_oggPlayers.size())) return nullptr;
    return m_oggPlayers[static_cast<size_t>(player)].get();
}

cMidiStreamPlayer* cMusicManager::MidiPlayer(int player) const
{
    if (player < 0 || player >= static_cast<int>(m_midiPlayers.size())) return nullptr;
    return m_midiPlayers[static_cast<size_t>(player)].get();
}

}  // namespace ulv
