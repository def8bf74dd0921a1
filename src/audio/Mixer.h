// The player's own mixer: sound-effect voices over shared sample data, and
// music sources (the Ogg player, the MIDI stream) mixed into one stereo
// stream at the output rate. The audio thread calls Render; every other
// call comes from the game thread and takes the mixer's lock, so a call
// that returns has taken effect for the next rendered frame.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ulv {

// Decoded PCM as a wave file holds it, in 16-bit samples: 8-bit unsigned
// samples are widened. Shared by every voice that plays it.
struct PcmSound {
    int rate = 22050;
    int channels = 1;  // 1 or 2
    std::vector<int16_t> samples;  // interleaved
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Something that adds its own music into the mix on the audio thread.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Adds `frames` interleaved stereo frames at the mixer's rate.
    virtual void MixInto(float* stereo, int frames) = 0;
};

// Volume in hundredths of a decibel (−10000..0) as a linear factor:
// 10^(v/2000), with −10000 exactly silent.
float GainOfVolume(int hundredthsDb);

class cMixer {
public:
    explicit cMixer(int rate);
    ~cMixer();
    cMixer(const cMixer&) = delete;
    cMixer& operator=(const cMixer&) = delete;

    int Rate() const { return m_rate; }

    // A voice over `pcm`, stopped at position 0 at full volume; -1 when the
    // sound has no samples.
    int CreateVoice(std::shared_ptr<const PcmSound> pcm);
    void DestroyVoice(int voice);
    // Starts playing from the voice's position; at the end it stops, or
    // starts again from the first frame when looping.
    void Play(int voice, bool loop);
    void Stop(int voice);
    void SetPosition(int voice, size_t frame);
    // Volume in hundredths of a decibel, clamped to −10000..0.
    void SetVolume(int voice, int hundredthsDb);
    int Volume(int voice) const;
    bool IsPlaying(int voice) const;
    size_t VoiceCount() const;

    // Sources are mixed after the voices. RemoveSource returns only when no
    // render uses the source any more, so it may be freed right after.
    void AddSource(MixerSource* source);
    void RemoveSource(MixerSource* source);

    // Renders interleaved stereo frames (audio thread, or a test).
    void Render(int16_t* stereo, int frames);
    void RenderFloat(float* stereo, int frames);
    // Frames rendered since the mixer was made: the music's sample clock.
    uint64_t FramesRendered() const;

private:
    struct Voice {
        std::shared_ptr<const PcmSound> pcm;
        uint64_t pos = 0;   // 32.32 fixed-point frame position
        uint64_t step = 0;  // source frames per output frame, 32.32
        float gain = 1.0f;
        int volume = 0;
        bool playing = false;
        bool loop = false;
        bool used = false;
    };
    Voice* Find(int voice);
    const Voice* Find(int voice) const;
    void MixVoice(Voice& v, float* out, int frames);
    void RenderLocked(float* stereo, int frames);

    int m_rate;
    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<MixerSource*> m_sources;
    std::vector<float> m_scratch;
    uint64_t m_frames = 0;
};

}  // namespace ulv
