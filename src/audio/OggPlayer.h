// The Ogg Vorbis music player object: load a file, play it once or with a
// loop count (each loop starts again from sample 0), stop, discard, and a
// volume factor. It decodes on the audio thread as the mixer asks for
// samples and resamples the file's rate to the mixer's.
#pragma once

#include "audio/Mixer.h"
#include "platform/OggDecoder.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ulv {

class cOggPlayer final : public MixerSource {
public:
    explicit cOggPlayer(cMixer& mixer);
    ~cOggPlayer() override;
    cOggPlayer(const cOggPlayer&) = delete;
    cOggPlayer& operator=(const cOggPlayer&) = delete;

    // Loads a local file (replacing what was loaded); false when it is not
    // a playable Ogg Vorbis file.
    bool Load(const std::string& path);
    void Play();
    void Stop();
    void Discard();
    // Number of times the piece starts again after its end.
    void SetLoopCount(int count);
    // 1.0 is full volume.
    void SetVolume(double factor);

    bool Playing() const;
    bool Loaded() const;
    double Volume() const;
    // Frames at the mixer's rate played since the last Play from the start.
    uint64_t FramesPlayed() const;
    // The loaded piece's length in frames at its own rate, and that rate.
    int64_t TotalFrames() const;
    int SourceRate() const;

    void MixInto(float* stereo, int frames) override;

private:
    bool NextFrame(float frame[2]);

    cMixer& m_mixer;
    mutable std::mutex m_mutex;
    std::unique_ptr<OggDecoder> m_decoder;
    std::vector<float> m_buf;  // decoded stereo frames not yet used
    size_t m_bufPos = 0;
    size_t m_bufLen = 0;
    float m_prev[2] = {0, 0};
    float m_cur[2] = {0, 0};
    uint64_t m_phase = 0;  // 32.32 position between m_prev and m_cur
    uint64_t m_step = 0;
    bool m_primed = false;
    bool m_playing = false;
    int m_loops = 0;
    float m_gain = 1.0f;
    uint64_t m_played = 0;
};

}  // namespace ulv
