// ulvoran-data sound IN.snd OUT.wav: synthesizes a sound effect script
// (SoundScript.h) into a 16-bit PCM wave file.
#include "ToolCommand.h"

#include "MediaWriters.h"
#include "SoundScript.h"
#include "audio/WaveFile.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace ulv::tool {

namespace {

// Reads at most 1 MiB (1 << 20 bytes) of script and encodes the result as mono 16-bit wave at the
// script's rate. Returns 2 for wrong usage, 1 for any read, script or write failure, and 0
// otherwise.
int RunSound(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data sound IN.snd OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(args[0], bytes, size_t{1} << 20)) {
        std::fprintf(stderr, "ulvoran-data: cannot read %s\n", args[0].c_str());
        return 1;
    }
    SynthSound sound;
    std::string error;
    if (!RunSoundScript(std::string(bytes.begin(), bytes.end()), sound, error)) {
        std::fprintf(stderr, "ulvoran-data: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return WriteOutput(args[1], EncodeWave16(sound.samples, 1, sound.rate)) ? 0 : 1;
}

// Constructing this object adds it to the registry that main searches by the name "sound".
const ToolCommand kSound("sound", "sound IN.snd OUT.wav     synthesize a sound effect into a 16-bit wave file",
                         RunSound);

}  // namespace

}  // namespace ulv::tool
