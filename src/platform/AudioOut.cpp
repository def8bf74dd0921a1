/*
 * Backs the AudioOut interface with an SDL audio device, and offers an output that does nothing
 * for runs without one. OpenSdlAudioOut starts the SDL audio subsystem and opens a paused stereo
 * 16-bit device whose callback gets the object as userdata. It then records the device and the
 * rate SDL granted through Attach. Start stores the render function under the device lock and
 * unpauses; the callback calls that function, or writes silence while none is set; Stop pauses and
 * clears it under the lock.
 */
#include "platform/AudioOut.h"

#include <SDL.h>

namespace ulv {

namespace {

class SdlAudioOut final : public AudioOut {
public:
    ~SdlAudioOut() override
    {
        // An object that was never attached owns no device and holds no subsystem reference, so
        // there is nothing to release.
        if (m_dev == 0) return;
        Stop();
        SDL_CloseAudioDevice(m_dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Attach(SDL_AudioDeviceID dev, int rate)
    {
        m_dev = dev;
        m_rate = rate;
    }

    int Rate() const override { return m_rate; }
    bool Silent() const override { return false; }

    void Start(RenderFn render) override
    {
        SDL_LockAudioDevice(m_dev);
        m_render = std::move(render);
        SDL_UnlockAudioDevice(m_dev);
        SDL_PauseAudioDevice(m_dev, 0);
    }

    void Stop() override
    {
        SDL_PauseAudioDevice(m_dev, 1);
        // Taking the device lock waits for a callback that is still running.
        SDL_LockAudioDevice(m_dev);
        m_render = nullptr;
        SDL_UnlockAudioDevice(m_dev);
    }

    static void Callback(void* self, Uint8* stream, int len)
    {
        auto* out = static_cast<SdlAudioOut*>(self);
        // Each stereo frame is two 16-bit samples, or four bytes, so a 4096-byte buffer gives 1024
        // frames.
        int frames = len / static_cast<int>(2 * sizeof(int16_t));
        if (out->m_render) {
            out->m_render(reinterpret_cast<int16_t*>(stream), frames);
        } else {
            // With no render function set, the buffer is zeroed, which is silence for signed
            // 16-bit samples, so the device never plays stale bytes.
            SDL_memset(stream, 0, static_cast<size_t>(len));
        }
    }

private:
    SDL_AudioDeviceID m_dev = 0;
    int m_rate = 0;
    RenderFn m_render;
};

class SilentAudioOut final : public AudioOut {
public:
    explicit SilentAudioOut(int rate) : m_rate(rate) {}
    int Rate() const override { return m_rate; }
    bool Silent() const override { return true; }
    void Start(RenderFn) override {}
    void Stop() override {}

private:
    int m_rate;
};

}  // namespace

std::unique_ptr<AudioOut> OpenSdlAudioOut(int rate, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The device starts paused, so the callback sees the object only once
    // Start has given it a render function.
    auto out = std::make_unique<SdlAudioOut>();
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOut::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have = {};
    // Because a frequency change is allowed, SDL may grant a rate other than the one asked for;
    // have.freq is the rate kept and reported by Rate.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        error = SDL_GetError();
        // Balances the SDL_InitSubSystem above, since no object will own the subsystem reference.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->Attach(dev, have.freq);
    return out;
}

std::unique_ptr<AudioOut> CreateSilentAudioOut(int rate)
{
    return std::make_unique<SilentAudioOut>(rate);
}

}  // namespace ulv
