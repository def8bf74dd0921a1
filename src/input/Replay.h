// Replays: the input of a stage attempt recorded frame by frame (the
// direction word and the button word of device 0, each run-length encoded)
// with the attempt's random seed, and the replay file that carries such a
// recording together with the stage it was played on and the game state at
// the attempt's start. Fed back into device 0 with the same seed, a replay
// plays the attempt again exactly.
#pragma once

#include "data/PlayRecord.h"
#include "data/Stage.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ulv {

// The data version that names replay files: "rpl4_840".
constexpr const char* kReplayExtension = "rpl4_840";
// Files of this version or older carry no start-state snapshot.
constexpr uint32_t kLastVersionWithoutSnapshot = 172;
// Where the player keeps replays (CP932, relative to the game folder).
constexpr const char* kReplayFolder = "user_data\\rpl4\\";

// One attempt's input. On file: one field (the seed), then four counted
// lists: direction values (16-bit), button values (16-bit), direction run
// lengths (32-bit), button run lengths (32-bit). The playback cursors are
// not stored.
class cReplayRecording : public cRecord {
public:
    std::vector<uint16_t> vDirValue;
    std::vector<uint16_t> vButtonValue;
    std::vector<int32_t> vDirRun;
    std::vector<int32_t> vButtonRun;
    uint32_t dwSeed = 0;

    int32_t nDirIndex = 0, nButtonIndex = 0;
    int32_t nDirFrames = 0, nButtonFrames = 0;

    void Describe(cFieldList& f) override;
    // Refuses counts the file cannot hold, value and run lists of different
    // lengths and runs that are not at least one frame long (a run of 0
    // would never advance the playback).
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;

    // Appends one frame: a word equal to the last one lengthens its run.
    void RecordFrame(uint16_t dir, uint16_t buttons);
    // The words of the next frame; false (both words 0) once either list has
    // been played to its end.
    bool PlayBackFrame(uint16_t& dir, uint16_t& buttons);
    // Empties the lists and rewinds.
    void Reset();
    void Rewind() { nDirIndex = nButtonIndex = nDirFrames = nButtonFrames = 0; }
    // Frames the recording plays (the shorter of the two lists).
    int64_t Frames() const;
};

// A replay file: the stage (as a stage file holds it, end marker included),
// the recording and, in files newer than version 172, the game state at the
// start of the attempt.
struct cReplayFile {
    cEdStage stage;
    cReplayRecording recording;
    cPlayRecord snapshot;
    bool bSnapshot = false;
};

// Reads a replay file held in memory into `fresh`: its stage entries may
// inherit from `common` (null: not known). False when any part is damaged,
// short or from a newer program (the reason is left in LastReadProblem()).
bool ReadReplayBytes(std::span<const uint8_t> bytes, cReplayFile& fresh, const cPaletteView* common);
// The bytes of a replay file: the version word, the stage record as
// written (`stageRecord`, without a version word), the recording and the
// snapshot.
std::vector<uint8_t> WriteReplayBytes(std::span<const uint8_t> stageRecord, const cReplayRecording& recording,
                                      const cPlayRecord& snapshot);

// What the default name of a challenge stage's replay carries.
struct cReplayChallenge {
    int nStage = 0;  // the challenge stage (three digits)
    int nPart = 0;   // the stage reached within it
};

// The default file name of a saved replay (a CP932 path relative to the game
// folder): the stage file's name without its folder (with "_c%03d_%d"
// before its last "." for a challenge stage) and without its extension,
// "__YYYY__MM_DD__hh_mm" and the replay extension, in the replay folder.
// When that file exists, "name (2).ext", "name (3).ext" ... up to 999 are
// tried. Empty for an empty stage name, or when every number is taken.
std::string DefaultReplayName(const std::string& cp932StagePath, const cReplayChallenge* challenge,
                              const std::tm& now, const std::function<bool(const std::string&)>& exists);

// One attempt as it can be saved: its input, the stage record as it was
// written at the attempt's start, and the play record at that moment.
struct cReplayAttempt {
    cReplayRecording recording;
    std::vector<uint8_t> stageRecord;
    cPlayRecord snapshot;
    std::string strStagePath;  // CP932, for the default name
};

// The player's replays: the current and the previous attempt (both live for
// the whole process), and the replay being played back.
class cReplayStore {
public:
    cReplayAttempt current;
    cReplayAttempt previous;

    // A new attempt of a stage that is played (not replayed): the current
    // attempt becomes the previous one, and the new one starts empty with
    // the seed, the stage as it stands and the game state as it stands.
    void StartAttempt(const cEdStage& stage, const cPlayRecord& state, uint32_t seed);
    void RecordFrame(uint16_t dir, uint16_t buttons) { current.recording.RecordFrame(dir, buttons); }
    // 0 the current attempt, 1 the previous one.
    const cReplayAttempt& Attempt(int which) const { return which == 1 ? previous : current; }
    // Writes an attempt as a replay file at a local path; false when the
    // file could not be written (the old file, if any, is left as it was).
    bool Save(int which, const std::string& localPath) const;

    // Reads a replay file (a local path) for playback. False, with the
    // file named in the report and an error box, when it cannot be read;
    // the replay played before (if any) stays.
    bool LoadForPlayback(const std::string& localPath);
    // The replay being played back, or null.
    const cReplayFile* Playback() const { return m_playback.get(); }
    cReplayRecording* PlaybackRecording() { return m_playback ? &m_playback->recording : nullptr; }
    const std::string& PlaybackPath() const { return m_playbackPath; }
    void ClosePlayback();

    // A run that writes the attempt that first clears a stage to a file
    // (--record): the local path, empty when not asked for.
    std::string strRecordTo;
    bool bRecordWritten = false;
    // Writing it failed: the run ends with a failure status.
    bool bRecordFailed = false;

private:
    std::unique_ptr<cReplayFile> m_playback;
    std::string m_playbackPath;
};

cReplayStore& Replays();

}  // namespace ulv
