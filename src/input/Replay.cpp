/*
 * Serialises replays and keeps the player's attempts. A recording run-length encodes the direction
 * and button words separately. RecordFrame() appends to the lists, and PlayBackFrame() walks each
 * list with its own index and frame counter. ReadReplayBytes() reads the version word, the stage,
 * the recording and, for newer versions, a start-state snapshot; WriteReplayBytes() writes the
 * same order from an already written stage record. cReplayStore rotates the current and previous
 * attempts in StartAttempt(), saves either one, and installs a replay for playback only after the
 * whole file has been read.
 */
#include "input/Replay.h"

#include "core/Paths.h"
#include "core/Report.h"
#include "data/Palette.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// A counted list of 16- or 32-bit values; the count is checked against the
// bytes that remain before anything is allocated.
template <class T>
bool ReadCounted(ByteReader& r, std::vector<T>& out, const char* what)
{
    // The position is taken before the count so the problem text names where the bad count starts.
    const size_t at = r.Position();
    const int32_t n = r.I32();
    if (r.Failed()) return false;
    // The product is formed in 64 bits so a huge count cannot wrap; e.g. a count of 1000 32-bit
    // run lengths needs 4000 remaining bytes.
    if (n < 0 || static_cast<uint64_t>(n) * sizeof(T) > r.Remaining()) {
        SetReadProblem(Format("%s: count %d at byte %zu does not fit the file", what, n, at));
        r.Fail();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    // Each value is read at its element's width: 2 bytes for the value lists, 4 for the run
    // lengths.
    for (T& v : out) v = static_cast<T>(r.ReadUInt(sizeof(T)));
    return !r.Failed();
}

template <class T>
void WriteCounted(ByteWriter& w, const std::vector<T>& v)
{
    w.I32(static_cast<int32_t>(v.size()));
    for (T x : v) w.UInt(static_cast<std::make_unsigned_t<T>>(x), sizeof(T));
}

bool RunsValid(const std::vector<uint16_t>& values, const std::vector<int32_t>& runs, const char* what)
{
    if (values.size() != runs.size()) {
        SetReadProblem(Format("%s: %zu values but %zu run lengths", what, values.size(), runs.size()));
        return false;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        // Only positive runs pass; the first bad run is named by its index and length.
        if (runs[i] > 0) continue;
        SetReadProblem(Format("%s: run %zu lasts %d frames", what, i, runs[i]));
        return false;
    }
    return true;
}

void AppendRun(std::vector<uint16_t>& values, std::vector<int32_t>& runs, uint16_t word)
{
    // A run that has reached the largest count goes on as a new run.
    if (!values.empty() && values.back() == word && runs.back() < std::numeric_limits<int32_t>::max()) {
        ++runs.back();
        return;
    }
    // A changed word, an empty list or a run at the int32 maximum starts a new run: recording 5,
    // 5, 5, 7 gives values {5, 7} and runs {3, 1}.
    values.push_back(word);
    runs.push_back(1);
}

uint16_t NextWord(const std::vector<uint16_t>& values, const std::vector<int32_t>& runs, int32_t& index,
                  int32_t& frames)
{
    // The caller guarantees that index lies inside both lists; PlayBackFrame() checks this before
    // each call.
    const size_t i = static_cast<size_t>(index);
    const uint16_t word = values[i];
    // frames counts the frames already played of the current run. With a run of 3, the same word
    // is returned on three calls; then index moves on and frames returns to 0.
    if (++frames >= runs[i]) {
        frames = 0;
        ++index;
    }
    return word;
}

}  // namespace

void cReplayRecording::Describe(cFieldList& f)
{
    f.Field("dwSeed", dwSeed);
}

bool cReplayRecording::ReadExtra(ByteReader& r, const cReadContext&)
{
    if (!ReadCounted(r, vDirValue, "direction values") || !ReadCounted(r, vButtonValue, "button values") ||
        !ReadCounted(r, vDirRun, "direction run lengths") || !ReadCounted(r, vButtonRun, "button run lengths"))
        return false;
    if (!RunsValid(vDirValue, vDirRun, "directions") || !RunsValid(vButtonValue, vButtonRun, "buttons")) {
        r.Fail();
        return false;
    }
    // After every successful read, the cursors start at the first frame.
    Rewind();
    return true;
}

void cReplayRecording::WriteExtra(ByteWriter& w) const
{
    WriteCounted(w, vDirValue);
    WriteCounted(w, vButtonValue);
    WriteCounted(w, vDirRun);
    WriteCounted(w, vButtonRun);
}

void cReplayRecording::RecordFrame(uint16_t dir, uint16_t buttons)
{
    AppendRun(vDirValue, vDirRun, dir);
    AppendRun(vButtonValue, vButtonRun, buttons);
}

bool cReplayRecording::PlayBackFrame(uint16_t& dir, uint16_t& buttons)
{
    dir = buttons = 0;
    // Lists built in memory are kept parallel; a cursor outside either list
    // is the end all the same.
    const auto dirEnd = static_cast<int32_t>(std::min(vDirValue.size(), vDirRun.size()));
    const auto buttonEnd = static_cast<int32_t>(std::min(vButtonValue.size(), vButtonRun.size()));
    if (nDirIndex < 0 || nButtonIndex < 0 || nDirIndex >= dirEnd || nButtonIndex >= buttonEnd) return false;
    dir = NextWord(vDirValue, vDirRun, nDirIndex, nDirFrames);
    buttons = NextWord(vButtonValue, vButtonRun, nButtonIndex, nButtonFrames);
    return true;
}

void cReplayRecording::Reset()
{
    vDirValue.clear();
    vButtonValue.clear();
    vDirRun.clear();
    vButtonRun.clear();
    Rewind();
}

int64_t cReplayRecording::Frames() const
{
    // Runs are summed in 64 bits because many runs near the int32 maximum would overflow; negative
    // runs count as 0.
    auto sum = [](const std::vector<int32_t>& runs) {
        int64_t n = 0;
        for (int32_t r : runs) n += std::max(r, 0);
        return n;
    };
    // Playback stops at the end of either list, so the shorter total is the number of frames
    // played.
    return std::min(sum(vDirRun), sum(vButtonRun));
}

bool ReadReplayBytes(std::span<const uint8_t> bytes, cReplayFile& fresh, const cPaletteView* common)
{
    // The problem text is cleared first, so failed() below fills it in only when a part's own
    // reader left no more precise reason.
    SetReadProblem({});
    ByteReader r(bytes);
    cReadContext ctx;
    if (!ReadFileVersion(r, ctx)) {
        if (LastReadProblem().empty()) SetReadProblem("no version word");
        return false;
    }
    ctx.commonPalette = common;
    auto failed = [&](const char* part) {
        if (LastReadProblem().empty())
            SetReadProblem(Format("%s truncated or damaged at byte %zu of %zu", part, r.Position(), bytes.size()));
        return false;
    };
    if (!fresh.stage.Read(r, ctx) || r.Failed()) return failed("the stage");
    if (!fresh.recording.Read(r, ctx) || r.Failed()) return failed("the recording");
    // ReadFileVersion() has set ctx.fileVersion; only newer files carry the snapshot, which is
    // read last.
    fresh.bSnapshot = ctx.fileVersion > kLastVersionWithoutSnapshot;
    if (fresh.bSnapshot && (!fresh.snapshot.Read(r, ctx) || r.Failed())) return failed("the start state");
    // A stage without a hero is refused even when all of its bytes were read.
    if (fresh.stage.FindHero() < 0) {
        SetReadProblem("the stage has no hero");
        return false;
    }
    return true;
}

std::vector<uint8_t> WriteReplayBytes(std::span<const uint8_t> stageRecord, const cReplayRecording& recording,
                                      const cPlayRecord& snapshot)
{
    ByteWriter w;
    // The stage record carries no version word of its own, so this single word precedes all three
    // parts.
    w.U32(DATA_VERSION);
    w.Bytes(stageRecord.data(), stageRecord.size());
    recording.Write(w);
    snapshot.Write(w);
    return std::move(w.Data());
}

std::string DefaultReplayName(const std::string& cp932StagePath, const cReplayChallenge* challenge,
                              const std::tm& now, const std::function<bool(const std::string&)>& exists)
{
    if (cp932StagePath.empty()) return {};
    std::string name = FileNameOnly(cp932StagePath);
    if (challenge) {
        // For challenge stage 7, part 2, the mark is "_c007_2", inserted before the last dot, or
        // appended when the name has none.
        const std::string mark = Format("_c%03d_%d", challenge->nStage, challenge->nPart);
        const size_t dot = name.rfind('.');
        name.insert(dot == std::string::npos ? name.size() : dot, mark);
    }
    // The folder is prepended first and the last extension removed afterwards, giving the
    // replay-folder path of the bare name.
    const std::string base = RemoveExtension(std::string(kReplayFolder) + name);
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    const std::string stem = Format("%s__%04d__%02d_%02d__%02d_%02d", base.c_str(), now.tm_year + 1900, now.tm_mon + 1,
                                    now.tm_mday, now.tm_hour, now.tm_min);
    const std::string first = stem + "." + kReplayExtension;
    if (!exists(first)) return first;
    for (int n = 2; n <= 999; ++n) {
        const std::string numbered = Format("%s (%d).%s", stem.c_str(), n, kReplayExtension);
        if (!exists(numbered)) return numbered;
    }
    return {};
}

void cReplayStore::StartAttempt(const cEdStage& stage, const cPlayRecord& state, uint32_t seed)
{
    // Swapping hands the current attempt to previous without a copy; the old previous is then
    // emptied by Reset() and overwritten by the assignments below.
    std::swap(previous, current);
    current.recording.Reset();
    current.recording.dwSeed = seed;
    ByteWriter w;
    // The stage is serialised now, so a saved replay holds the stage as it stood when the attempt
    // began, even if it changes later.
    stage.Write(w);
    current.stageRecord = std::move(w.Data());
    current.snapshot = state;
    current.strStagePath = stage.strPath;
}

bool cReplayStore::Save(int which, const std::string& localPath) const
{
    const cReplayAttempt& a = Attempt(which);
    return WriteFileAtomic(localPath, WriteReplayBytes(a.stageRecord, a.recording, a.snapshot));
}

bool cReplayStore::LoadForPlayback(const std::string& localPath)
{
    // The CP932 form is used for the stage path and the failure text; the file itself is read
    // through the local path.
    const std::string cp932 = Utf8ToCp932(localPath);
    std::vector<uint8_t> bytes;
    g_bNewerFile = 0;
    // The replay is read into a new object, so m_playback and its path change only on success.
    auto fresh = std::make_unique<cReplayFile>();
    bool ok = false;
    if (!ReadWholeFile(localPath, bytes)) {
        SetReadProblem(ReadErrorText());
    } else {
        const cPaletteView common = CommonPalette().View();
        ok = ReadReplayBytes(bytes, *fresh, &common);
    }
    if (!ok) {
        Report("replay %s refused: %s", localPath.c_str(), LastReadProblem().c_str());
        ReportError("%s", LoadFailureText(cp932).c_str());
        return false;
    }
    fresh->stage.strPath = cp932;
    fresh->stage.bRelative = 0;
    m_playback = std::move(fresh);
    m_playbackPath = localPath;
    return true;
}

void cReplayStore::ClosePlayback()
{
    m_playback.reset();
    m_playbackPath.clear();
}

cReplayStore& Replays()
{
    static cReplayStore store;
    return store;
}

}  // namespace ulv
