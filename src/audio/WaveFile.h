// RIFF/WAVE files: our own reader for the sound effects (integer PCM only:
// 8-bit unsigned or 16-, 24- or 32-bit signed, any channel count, a rate
// the mixer resamples) and a writer for rendered music.
#pragma once

#include "audio/Mixer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv {

struct WaveResult {
    bool ok = false;
    // The report text for a refused file (UTF-8); empty when the file fails
    // without its own message (no "fmt " or "data" chunk, empty data).
    std::string message;
};

// Reads a wave file held in memory. `name` is the file name shown in the
// messages (UTF-8). Every chunk is read within the file's bounds.
WaveResult ReadWave(std::span<const uint8_t> bytes, const std::string& name, PcmSound& out);

// A 16-bit PCM wave file of interleaved samples.
std::vector<uint8_t> EncodeWave16(std::span<const int16_t> samples, int channels, int rate);
// The 44-byte header of such a file with `dataBytes` of samples after it.
// The data size is kept within what the 32-bit RIFF sizes can describe.
constexpr uint64_t kMaxWaveDataBytes = 0xFFFFFFFFull - 36;
std::vector<uint8_t> WaveHeader16(uint64_t dataBytes, int channels, int rate);

}  // namespace ulv
