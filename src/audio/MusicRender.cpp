#include "audio/MusicRender.h"

#include "core/Paths.h"
#include "audio/MidiStreamPlayer.h"
#include "audio/Mixer.h"
#include "audio/OggPlayer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace ulv {

namespace {

// Renders until `ended` says the piece ended (giving the frame it ended at)
// or the wanted length is reached; each step goes to the sink or into the
// result as soon as it is known to belong to the piece.
template <class Ended, class Between>
void RenderLoop(cMixer& mixer, const MusicRenderOptions& opt, uint64_t limit, MusicRenderResult& out, Ended ended,
                Between between)
{
    const int step = std::max(1, opt.step);
    std::vector<int16_t> chunk(2 * static_cast<size_t>(step));
    uint64_t frames = 0;
    while (frames < limit) {
        int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(step), limit - frames));
        mixer.Render(chunk.data(), n);
        between();
        uint64_t end = 0;
        const bool over = ended(end);
        const uint64_t keep = over ? std::min<uint64_t>(static_cast<uint64_t>(n), end > frames ? end - frames : 0)
                                   : static_cast<uint64_t>(n);
        if (opt.sink) {
            if (keep > 0 && !opt.sink(chunk.data(), static_cast<size_t>(keep))) {
                out.error = "the rendered samples could not be written";
                return;
            }
        } else {
            out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * keep));
        }
        frames += keep;
        out.frames = frames;
        if (over) return;
    }
}

// Frames to render: the asked length, or the piece once and a minute more
// for a piece that never reports its end; never past the cap.
uint64_t RenderLimit(const MusicRenderOptions& opt, bool loop, double pieceSeconds)
{
    const double seconds = loop ? opt.seconds : std::min(pieceSeconds + 60.0, opt.maxSeconds);
    const double frames = std::max(0.0, seconds) * opt.rate;
    return frames < 9.0e15 ? static_cast<uint64_t>(std::llround(frames)) : 0;
}

}  // namespace

MusicRenderResult RenderMusicFile(const std::string& path, const MusicRenderOptions& opt)
{
    MusicRenderResult out;
    out.rate = opt.rate;
    cMixer mixer(opt.rate);
    std::string ext = ExtensionOf(path, PathCode::Utf8);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool loop = opt.seconds > 0;

    if (ext == "mid" || ext == "midi") {
        std::string error;
        std::unique_ptr<MidiSynth> synth =
            opt.synth ? opt.synth(opt.rate, error) : CreateFluidSynth(opt.rate, FindSoundFont(opt.soundFont), error);
        if (!synth) {
            out.error = error;
            return out;
        }
        cMidiStreamPlayer player(FileNameOnly(path, PathCode::Utf8));
        if (!player.Load(path)) {
            out.error = player.LoadError();
            return out;
        }
        if (!player.Open(mixer, *synth)) {
            out.error = "the MIDI stream could not be opened";
            return out;
        }
        out.pieceSeconds = player.LengthSeconds();
        player.Start(loop);
        // A piece that never reports its end stops a minute after its length.
        const uint64_t limit = RenderLimit(opt, loop, out.pieceSeconds);
        RenderLoop(
            mixer, opt, limit, out,
            [&](uint64_t& end) {
                if (loop) return false;
                std::optional<uint64_t> f = player.EndFrame();
                if (!f) return false;
                end = *f;
                return true;
            },
            [&] { player.WaitIdle(); });
        player.Destroy();
        out.ok = out.error.empty();
        return out;
    }

    cOggPlayer ogg(mixer);
    if (!ogg.Load(path)) {
        out.error = path + " is not a playable Ogg Vorbis file";
        return out;
    }
    if (ogg.SourceRate() > 0) out.pieceSeconds = static_cast<double>(ogg.TotalFrames()) / ogg.SourceRate();
    ogg.SetLoopCount(loop ? INT_MAX : 0);
    ogg.Play();
    const uint64_t limit = RenderLimit(opt, loop, out.pieceSeconds);
    RenderLoop(
        mixer, opt, limit, out,
        [&](uint64_t& end) {
            if (ogg.Playing()) return false;
            end = ogg.FramesPlayed();
            return true;
        },
        [] {});
    out.ok = out.error.empty();
    return out;
}

}  // namespace ulv
