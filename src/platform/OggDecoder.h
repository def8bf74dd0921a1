// Decoding of Ogg Vorbis music files to floating-point stereo at the file's
// own rate, with rewinding for looping pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ulv {

class OggDecoder {
public:
    virtual ~OggDecoder() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Length in frames at the file's rate (from the stream's headers).
    virtual int64_t TotalFrames() const = 0;
    // Decodes up to `frames` interleaved stereo frames (mono is doubled,
    // channels past the second are dropped); 0 at the end or on a read error.
    virtual int Read(float* stereo, int frames) = 0;
    // Back to the first sample; false when the stream cannot seek.
    virtual bool Rewind() = 0;
};

// Opens a local file; nullptr with the reason in `error` when it is missing
// or not Ogg Vorbis.
std::unique_ptr<OggDecoder> OpenOggFile(const std::string& path, std::string& error);

}  // namespace ulv
