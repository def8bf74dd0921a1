// ulvoran-data music: renders a MIDI or Ogg music file to a wave file with
// the player's own music players and synthesizer.
#include "ToolCommand.h"

#include "audio/MusicRender.h"
#include "audio/WaveFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ulv::tool {

namespace {

// Options may come anywhere in the list. The first two other arguments are the input and output,
// and a third clears the input so that the usage message is printed. The command returns 2 for
// usage errors and 1 for write or render failures.
int RunMusic(const std::vector<std::string>& args)
{
    std::string in, out;
    MusicRenderOptions opt;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last, with no value after it, does not match here and is taken as a file
        // name.
        if ((a == "--seconds" || a == "--soundfont" || a == "--rate") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            char* end = nullptr;
            if (a == "--seconds") {
                opt.seconds = std::strtod(v.c_str(), &end);
                // The *end check refuses trailing text, and !(seconds > 0) also refuses NaN.
                if (*end != '\0' || !(opt.seconds > 0) || opt.seconds > 24 * 3600) {
                    std::fprintf(stderr, "ulvoran-data music: --seconds needs a positive number of seconds\n");
                    return 2;
                }
            } else if (a == "--rate") {
                long r = std::strtol(v.c_str(), &end, 10);
                if (*end != '\0' || r < 8000 || r > 192000) {
                    std::fprintf(stderr, "ulvoran-data music: --rate must be 8000..192000\n");
                    return 2;
                }
                opt.rate = static_cast<int>(r);
            } else {
                opt.soundFont = v;
            }
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            in.clear();
            break;
        }
    }
    if (in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: ulvoran-data music IN.mid|IN.ogg OUT.wav [--seconds S]\n");
        return 2;
    }
    // The wave file is written as it is rendered, never held in memory, and
    // no longer than its 32-bit sizes can describe.
    const double maxFrames = static_cast<double>(kMaxWaveDataBytes / 4);
    if (opt.seconds * opt.rate > maxFrames) {
        opt.seconds = maxFrames / opt.rate;
        std::fprintf(stderr, "ulvoran-data music: a wave file holds %.0f s at most; rendering that much\n", opt.seconds);
    }
    // The cap also limits the length used when no --seconds is given.
    opt.maxSeconds = std::min(opt.maxSeconds, maxFrames / opt.rate);
    cAtomicFile file;
    // The header is written first with a data size of 0, and is rewritten once the real size is
    // known.
    if (!file.Open(out) || !file.Write(WaveHeader16(0, 2, opt.rate))) {
        std::fprintf(stderr, "ulvoran-data music: cannot write %s: %s\n", out.c_str(),
                     WriteErrorText(file.Error()).c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    // Each block of interleaved samples is stored little-endian, low byte first, in one buffer
    // that is reused. The sink returns whether the write succeeded.
    opt.sink = [&](const int16_t* samples, size_t frames) {
        bytes.resize(frames * 4);
        for (size_t i = 0; i < frames * 2; ++i) {
            bytes[2 * i] = static_cast<uint8_t>(samples[i]);
            bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
        }
        return file.Write(bytes);
    };
    MusicRenderResult r = RenderMusicFile(in, opt);
    if (!r.ok) {
        std::fprintf(stderr, "ulvoran-data music: %s\n", r.error.c_str());
        return 1;
    }
    // The header is rewritten with frames × 4 data bytes at the rate actually rendered, and only
    // then is the file committed.
    if (!file.WriteAt(0, WaveHeader16(r.Frames() * 4, 2, r.rate)) || !file.Commit()) {
        std::fprintf(stderr, "ulvoran-data music: cannot write %s: %s\n", out.c_str(),
                     WriteErrorText(file.Error()).c_str());
        return 1;
    }
    std::printf("%s: %.3f s rendered (piece %.3f s), %d Hz stereo\n", out.c_str(),
                static_cast<double>(r.Frames()) / r.rate, r.pieceSeconds, r.rate);
    // With no --seconds given, this warns when the length the piece claims, plus a minute, goes
    // past the cap, since the render then probably stopped early.
    if (opt.seconds <= 0 && r.pieceSeconds + 60.0 > opt.maxSeconds)
        std::printf("the piece claims %.0f s: rendering stopped at %.0f s (--seconds renders longer)\n",
                    r.pieceSeconds, opt.maxSeconds);
    return 0;
}

const ToolCommand kMusic("music", "music IN.mid|IN.ogg OUT.wav [--seconds S] [--soundfont SF2] [--rate HZ]",
                         RunMusic);

}  // namespace

}  // namespace ulv::tool
