// The media and input parsers from arbitrary bytes: the first byte chooses
// the kind (a bitmap, a wave file, a standard MIDI file, a scripted input,
// a key configuration), the rest is the file. Nothing may crash, hang or
// allocate beyond its bounds; what loads must keep its own invariants.
#include "audio/MidiFile.h"
#include "audio/WaveFile.h"
#include "gfx/Bitmap.h"
#include "input/KeyConfig.h"
#include "input/ScriptedInput.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ulv;
    if (size < 1) return 0;
    std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        cBitmap bm;
        std::string error;
        if (DecodeBmp(file, bm, error) && static_cast<size_t>(bm.width) * bm.height != bm.rgb.size()) std::abort();
        break;
    }
    case 1: {
        PcmSound pcm;
        if (ReadWave(file, "fuzz.wav", pcm).ok && pcm.channels > 0 && pcm.samples.size() % pcm.channels != 0)
            std::abort();
        break;
    }
    case 2: {
        MidiSong song;
        ParseMidi(file, "fuzz.mid", song);
        break;
    }
    case 3: {
        cScriptedInput script(std::string(file.begin(), file.end()));
        for (size_t i = 1; i < script.Changes().size(); ++i)
            if (script.Changes()[i].nFrame <= script.Changes()[i - 1].nFrame) std::abort();
        break;
    }
    default: {
        cKeyConfig keys, again;
        if (keys.FromBytes(file) && (!again.FromBytes(keys.ToBytes()) || again.ToBytes() != keys.ToBytes()))
            std::abort();
        break;
    }
    }
    return 0;
}
