// The sound effects: one loaded sound per index, system sounds 0..16 named
// by the project settings and database sounds from 17 on, played by index
// on the game thread through the mixer.
#pragma once

#include "core/Checked.h"
#include "audio/Mixer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

// System sound indices.
enum SystemSound : int {
    SE_CURSOR = 0,
    SE_CONFIRM = 1,
    SE_CANCEL = 2,
    SE_REFUSED = 3,
    SE_PAUSE = 4,
    SE_SAVE = 5,
    SE_RANKING_VIEW = 6,
    SE_HIT = 7,
    SE_HERO_DEATH = 8,
    SE_CHARA_DEATH = 9,
    SE_SPRING = 10,
    SE_TIME_WARNING = 13,
    SE_STAGE_END = 14,
    SE_EXTRA_LIFE = 15,
    SE_RANKING_REGISTERED = 16,
};
constexpr int kSystemSounds = 17;
// The table index of entry b of the sound database: the sound numbers that
// game data chooses (items, commands, jumps) count in the database, whose
// entries follow the system sounds.
constexpr int DatabaseSoundIndex(int b) { return b + 16; }

// The eleven volume steps of the options (0..10), in hundredths of a decibel.
constexpr std::array<int, 11> kVolumeSteps = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
// The volume of a step; steps outside 0..10 are pulled into range.
int VolumeOfStep(int step);

// Play flag: loop until stopped.
constexpr unsigned kPlayLooping = 1;

// What the table is built from: the project's system sound files (entry i
// for index i < 17) and the file names of the sound database (entry n for
// index 16 + n; entry 0 has no sound). Names are CP932 game paths.
struct SoundTableInput {
    std::vector<std::string> systemFiles;
    std::vector<std::string> databaseFiles;
};

class cSoundTable {
public:
    // One definition per index: the file, its number of copies and its own
    // volume.
    struct Definition {
        std::string fileName;
        int copies = 1;
        int volume = 0;
        int flag = 1;
    };
    struct Sound {
        std::string name;
        std::vector<int> voices;  // mixer voices sharing one sample buffer
        int next = 0;
    };

    cSoundTable() = default;
    ~cSoundTable() { Release(); }
    cSoundTable(const cSoundTable&) = delete;
    cSoundTable& operator=(const cSoundTable&) = delete;

    // Builds the definitions: max(17, 16 + N) entries for N database sounds,
    // so the system sounds always exist.
    void Build(const SoundTableInput& input);
    // The sound device: the mixer the voices play in.
    bool Create(cMixer& mixer);
    // Loads every sound that is not loaded yet at the global volume (0 keeps
    // each definition's own). A sound that fails stays silent.
    void LoadAll(int volume);
    // Plays sound `index` from its start (flags: kPlayLooping). Silent
    // sounds and indices outside the table do nothing.
    void Play(int index, unsigned flags = 0);
    // The game's request to play a sound: an index outside the table is an
    // index error and plays sound 0.
    void PlaySe(int index);
    // The database form: sound-database entry b plays index 16 + b; b = 0
    // plays nothing.
    void PlayDatabaseSe(int b);
    // Volume of one copy, clamped to −10000..0; relative adds to the
    // current volume.
    void SetVolume(int index, int buffer, int volume, bool relative);
    // The menus' cursor sound: plays `index` when `which` bit 0 is set and
    // the direction word has left or right, or bit 1 and up or down.
    void MenuCursorSound(int directionWord, int which, int index);
    void Release();

    size_t Size() const { return m_sounds.size(); }
    const CheckedVector<Definition>& Definitions() const { return m_defs; }
    const Sound* SoundAt(int index) const;
    bool Loaded(int index) const;

private:
    bool LoadSound(int index, int volume);

    cMixer* m_mixer = nullptr;
    CheckedVector<Definition> m_defs;
    CheckedVector<Sound> m_sounds;
};

// The process-wide sound table.
cSoundTable& Sounds();

}  // namespace ulv
