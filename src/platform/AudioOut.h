// The sound card as the player sees it: a stereo 16-bit stream that pulls
// its samples from a render function on the audio thread. When no device
// can be opened the player plays silently through the silent output, which
// never calls the render function.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ulv {

class AudioOut {
public:
    // Fills `frames` interleaved stereo frames; runs on the audio thread.
    using RenderFn = std::function<void(int16_t* stereo, int frames)>;

    virtual ~AudioOut() = default;
    // The output rate in frames per second (the device may choose another
    // rate than the one asked for).
    virtual int Rate() const = 0;
    // Starts pulling from `render`; Stop waits until no render call runs.
    virtual void Start(RenderFn render) = 0;
    virtual void Stop() = 0;
    virtual bool Silent() const = 0;
};

// Opens the default audio device at about `rate` frames per second;
// nullptr with the reason in `error` when there is none.
std::unique_ptr<AudioOut> OpenSdlAudioOut(int rate, std::string& error);

// An output that plays nothing and pulls nothing.
std::unique_ptr<AudioOut> CreateSilentAudioOut(int rate);

}  // namespace ulv
