// Replay files from arbitrary bytes: the first byte says whether the stage's
// entries may inherit from a common palette, the rest is the file. Whatever
// loads must write back and load again to the same bytes, and its recording
// must play back frame by frame without reading past its lists.
#include "data/Palette.h"
#include "input/Replay.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The bytes the player writes for a loaded replay: the stage record as it
// stands, the recording and the start state.
std::vector<uint8_t> Rewrite(const ulv::cReplayFile& replay)
{
    ulv::ByteWriter stage;
    replay.stage.Write(stage);
    return ulv::WriteReplayBytes(stage.Data(), replay.recording, replay.snapshot);
}

const ulv::cPaletteFile& FuzzPalette()
{
    static const ulv::cPaletteFile palette = [] {
        ulv::cPaletteFile p;
        p.vBlock.resize(4);
        p.vChara.resize(4);
        p.vItem.resize(4);
        p.vChara[2].nImageNo = 3;
        p.vChara[3].nOperator = 0;
        return p;
    }();
    return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ulv;
    if (size < 1) return 0;
    std::span<const uint8_t> file(data + 1, size - 1);
    const cPaletteView view = FuzzPalette().View();
    const cPaletteView* common = (data[0] & 1) ? &view : nullptr;
    cReplayFile replay;
    if (!ReadReplayBytes(file, replay, common)) return 0;

    // A loaded replay is in its final form after one more load.
    cReplayFile once;
    if (!ReadReplayBytes(Rewrite(replay), once, common)) std::abort();
    const std::vector<uint8_t> written = Rewrite(once);
    cReplayFile again;
    if (!ReadReplayBytes(written, again, common) || Rewrite(again) != written) std::abort();

    // Every frame the recording promises plays; the frame after the last does not.
    cReplayRecording& rec = replay.recording;
    const int64_t frames = rec.Frames();
    if (frames < 0) std::abort();
    uint16_t dir = 0, buttons = 0;
    const int64_t played = std::min<int64_t>(frames, 4096);
    for (int64_t i = 0; i < played; ++i)
        if (!rec.PlayBackFrame(dir, buttons)) std::abort();
    if (played == frames && rec.PlayBackFrame(dir, buttons)) std::abort();
    return 0;
}
