/*
 * Holds the game's sound effects by index, with system sounds first and database sound b at index
 * 16 + b. Each sound is loaded from a wave file into shared sample data with one or more mixer
 * voices. Build lays out the definitions, Create hands over the mixer, and LoadAll or LoadSound
 * make the voices. Build calls Release, which forgets the mixer, so Create must follow it. Play
 * cycles through a sound's voices so that quick repeats overlap.
 */
#include "audio/SoundTable.h"

#include "core/Report.h"
#include "audio/WaveFile.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

int VolumeOfStep(int step)
{
    // Steps outside 0..10 are clamped, so -3 reads entry 0 and 12 reads entry 10.
    return kVolumeSteps[static_cast<size_t>(std::clamp(step, 0, 10))];
}

void cSoundTable::Build(const SoundTableInput& input)
{
    Release();
    size_t n = input.databaseFiles.size();
    // The table is never shorter than kSystemSounds; with 5 database files it has
    // max(kSystemSounds, 21) entries, files 1..4 go to 17..20, and database file 0 is not placed.
    size_t count = std::max<size_t>(kSystemSounds, 16 + n);
    m_defs.assign(count, Definition{});
    m_sounds.assign(count, Sound{});
    for (size_t i = 0; i < kSystemSounds && i < input.systemFiles.size(); ++i) m_defs[i].fileName = input.systemFiles[i];
    for (size_t b = 1; b < n; ++b) m_defs[16 + b].fileName = input.databaseFiles[b];
}

bool cSoundTable::Create(cMixer& mixer)
{
    m_mixer = &mixer;
    return true;
}

void cSoundTable::LoadAll(int volume)
{
    if (!m_mixer) return;
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        if (!m_sounds[i].voices.empty()) continue;
        // A volume of 0 lets each sound keep its own definition's volume; sounds already holding
        // voices are skipped.
        int v = volume != 0 ? volume : m_defs[i].volume;
        LoadSound(static_cast<int>(i), v);
    }
}

bool cSoundTable::LoadSound(int index, int volume)
{
    const Definition& def = m_defs[static_cast<size_t>(index)];
    Sound& snd = m_sounds[static_cast<size_t>(index)];
    // An entry without a file is a sound the game does not use.
    if (def.fileName.empty()) return false;
    std::string shown = Cp932ToUtf8(def.fileName);

    std::optional<std::string> path = ResolveGamePath(def.fileName);
    std::vector<uint8_t> bytes;
    if (!path) {
        Report("%s : the path leaves the game folder", shown.c_str());
        ReportTrace("%s の読み込みに失敗しました！", shown.c_str());
        return false;
    }
    // Files over 64 MiB are refused before decoding.
    if (!ReadWholeFile(*path, bytes, size_t{64} << 20)) {
        ReportTrace("%s の読み込みに失敗しました！", shown.c_str());
        return false;
    }
    auto pcm = std::make_shared<PcmSound>();
    WaveResult r = ReadWave(bytes, shown, *pcm);
    if (!r.ok) {
        if (!r.message.empty()) Report("%s", r.message.c_str());
        ReportTrace("%s の読み込みに失敗しました！", shown.c_str());
        return false;
    }
    // All copies share one PcmSound; if the mixer refuses a voice, the copies made so far are kept
    // and loading still succeeds.
    int copies = std::max(1, def.copies);
    std::vector<int> voices;
    for (int c = 0; c < copies; ++c) {
        int voice = m_mixer->CreateVoice(pcm);
        if (voice < 0) {
            Trace("%s生成失敗！", shown.c_str());
            break;
        }
        voices.push_back(voice);
    }
    if (voices.empty()) return false;
    snd.voices = std::move(voices);
    snd.next = 0;
    snd.name = def.fileName;
    // Volume 0 leaves the voices at the full volume CreateVoice gives them.
    if (volume != 0) {
        for (int voice : snd.voices) m_mixer->SetVolume(voice, volume);
    }
    return true;
}

void cSoundTable::Play(int index, unsigned flags)
{
    if (!m_mixer || !m_sounds.InRange(index)) return;
    Sound& snd = m_sounds[static_cast<size_t>(index)];
    if (snd.voices.empty()) return;
    // Voices are used in turn: with three copies, successive plays use 0, 1, 2, 0, each restarted
    // from frame 0 even if it still sounds.
    if (snd.next < 0 || snd.next >= static_cast<int>(snd.voices.size())) snd.next = 0;
    int voice = snd.voices[static_cast<size_t>(snd.next)];
    m_mixer->Stop(voice);
    m_mixer->SetPosition(voice, 0);
    m_mixer->Play(voice, (flags & kPlayLooping) != 0);
    snd.next = (snd.next + 1) % static_cast<int>(snd.voices.size());
}

void cSoundTable::PlaySe(int index)
{
    if (!m_sounds.InRange(index)) {
        ReportIndexError(index, static_cast<long long>(m_sounds.size()), static_cast<long long>(sizeof(Sound)));
        // A bad index is reported and sound 0 plays instead.
        index = 0;
    }
    Play(index);
}

void cSoundTable::PlayDatabaseSe(int b)
{
    // Database sound 0 plays nothing.
    if (b != 0) PlaySe(DatabaseSoundIndex(b));
}

void cSoundTable::SetVolume(int index, int buffer, int volume, bool relative)
{
    if (!m_mixer || !m_sounds.InRange(index)) return;
    Sound& snd = m_sounds[static_cast<size_t>(index)];
    if (buffer < 0 || buffer >= static_cast<int>(snd.voices.size())) return;
    int voice = snd.voices[static_cast<size_t>(buffer)];
    // Summed in long long so that a large relative change cannot overflow; a current -500 with
    // relative -300 gives -800, and anything below -10000 is clamped.
    long long v = volume;
    if (relative) v += m_mixer->Volume(voice);
    m_mixer->SetVolume(voice, static_cast<int>(std::clamp<long long>(v, -10000, 0)));
}

void cSoundTable::MenuCursorSound(int directionWord, int which, int index)
{
    // Bit 0 of which enables the two low direction bits and bit 1 the next two: which 2 with
    // directionWord 0x4 plays, while which 1 with 0x4 does not.
    bool horizontal = (which & 1) && (directionWord & 0x3);
    bool vertical = (which & 2) && (directionWord & 0xC);
    if (horizontal || vertical) PlaySe(index);
}

void cSoundTable::Release()
{
    // Voices are destroyed only while a mixer is known; the definitions stay, so a later Create
    // and LoadAll can reload them.
    if (m_mixer) {
        for (Sound& snd : m_sounds) {
            for (int voice : snd.voices) m_mixer->DestroyVoice(voice);
            snd.voices.clear();
        }
    }
    m_mixer = nullptr;
}

const cSoundTable::Sound* cSoundTable::SoundAt(int index) const
{
    return m_sounds.InRange(index) ? &m_sounds[static_cast<size_t>(index)] : nullptr;
}

bool cSoundTable::Loaded(int index) const
{
    const Sound* s = SoundAt(index);
    return s && !s->voices.empty();
}

cSoundTable& Sounds()
{
    // One table for the whole program, made on the first call.
    static cSoundTable table;
    return table;
}

}  // namespace ulv
