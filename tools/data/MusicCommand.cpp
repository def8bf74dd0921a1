// ulvoran-data music: renders a MIDI or Ogg music file to a wave file with
// the player's own music players and synthesizer.
#include "ToolCommand.h"

#include "audio/MusicRender.h"
#include "audio/WaveFile.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ulv::tool {

namespace {

int RunMusic(const std::vector<std::string>& args)
{
    std::string in, out;
    MusicRenderOptions opt;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--seconds" || a == "--soundfont" || a == "--rate") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            char* end = nullptr;
            if (a == "--seconds") {
                opt.seconds = std::strtod(v.c_str(), &end);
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
    MusicRenderResult r = RenderMusicFile(in, opt);
    if (!r.ok) {
        std::fprintf(stderr, "ulvoran-data music: %s\n", r.error.c_str());
        return 1;
    }
    std::vector<uint8_t> wav = EncodeWave16(r.samples, 2, r.rate);
    if (!WriteFileAtomic(out, wav)) {
        std::fprintf(stderr, "ulvoran-data music: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %.3f s rendered (piece %.3f s), %d Hz stereo\n", out.c_str(),
                static_cast<double>(r.Frames()) / r.rate, r.pieceSeconds, r.rate);
    return 0;
}

const ToolCommand kMusic("music", "music IN.mid|IN.ogg OUT.wav [--seconds S] [--soundfont SF2] [--rate HZ]",
                         RunMusic);

}  // namespace

}  // namespace ulv::tool
