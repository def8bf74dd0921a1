/*
 * Tests cMixer: the gain curve of its volume scale, resampling of mono or stereo voices of any
 * rate to the output rate, looping and stopping, voices that share one PcmSound with separate
 * volumes, and clamping of the summed 16-bit output. A last test drives the SDL device output and
 * the silent output. The helpers build constant-valued sounds, so any frame whose left sample is
 * nonzero is a frame where the voice sounds.
 */
#include "AudioFixtures.h"
#include "audio/Mixer.h"
#include "platform/AudioOut.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace ulv {
namespace {

std::shared_ptr<PcmSound> Constant(int rate, int channels, size_t frames, int16_t value)
{
    auto pcm = std::make_shared<PcmSound>();
    pcm->rate = rate;
    pcm->channels = channels;
    pcm->samples.assign(frames * static_cast<size_t>(channels), value);
    return pcm;
}

// Output is interleaved stereo, two floats per frame.
std::vector<float> RenderFloat(cMixer& m, int frames)
{
    std::vector<float> out(2 * static_cast<size_t>(frames));
    m.RenderFloat(out.data(), frames);
    return out;
}

// Counts every second sample, the left channel, giving frames rather than samples.
size_t SoundingFrames(const std::vector<float>& out)
{
    size_t n = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0.0f) ++n;
    return n;
}

// Gain is 10^(volume/2000): -2000 gives 0.1 and -600 gives 10^-0.3. Positive volumes clamp to 1,
// and -10000 or lower is exactly 0, even though -9999 still gives 1e-5.
TEST(Mixer, GainIsTenToTheVolumeOver2000AndMinus10000IsSilent)
{
    EXPECT_EQ(GainOfVolume(0), 1.0f);
    EXPECT_NEAR(GainOfVolume(-2000), 0.1f, 1e-6);
    EXPECT_NEAR(GainOfVolume(-600), std::pow(10.0, -0.3), 1e-6);
    EXPECT_NEAR(GainOfVolume(-9999), 1.0e-5, 1e-7);
    EXPECT_EQ(GainOfVolume(-10000), 0.0f);
    EXPECT_EQ(GainOfVolume(-20000), 0.0f);
    EXPECT_EQ(GainOfVolume(500), 1.0f);
}

TEST(Mixer, VoicesOfAnyRateAndLayoutLastTheirLengthAtTheOutputRate)
{
    struct Case {
        int rate, channels;
        size_t frames;
        size_t expectedOut;
    };
    // The sounding length scales by 44100 over the voice's rate. 1000 frames at 22050 become 2000,
    // 300 at 11025 become 1200, and 4800 at 48000 become 4410.
    for (const Case& c : {Case{22050, 1, 1000, 2000}, Case{44100, 2, 1000, 1000}, Case{11025, 2, 300, 1200},
                          Case{48000, 1, 4800, 4410}}) {
        SCOPED_TRACE(c.rate);
        cMixer mixer(44100);
        int v = mixer.CreateVoice(Constant(c.rate, c.channels, c.frames, 16384));
        ASSERT_GE(v, 0);
        mixer.Play(v, false);
        std::vector<float> out = RenderFloat(mixer, 6000);
        EXPECT_NEAR(static_cast<double>(SoundingFrames(out)), static_cast<double>(c.expectedOut), 1.0);
        // 16384 over full scale 32768 is 0.5.
        EXPECT_NEAR(out[2 * 10], 0.5f, 1e-4);      // left
        EXPECT_NEAR(out[2 * 10 + 1], 0.5f, 1e-4);  // right: mono goes to both sides
        EXPECT_FALSE(mixer.IsPlaying(v));
    }
}

TEST(Mixer, LoopingVoicePlaysOnAndStopsOnlyWhenStopped)
{
    cMixer mixer(22050);
    int v = mixer.CreateVoice(Constant(22050, 1, 100, 8192));
    mixer.Play(v, true);
    // A 100-frame sound loops to fill all 1000 rendered frames.
    EXPECT_EQ(SoundingFrames(RenderFloat(mixer, 1000)), 1000u);
    EXPECT_TRUE(mixer.IsPlaying(v));
    mixer.Stop(v);
    EXPECT_EQ(SoundingFrames(RenderFloat(mixer, 100)), 0u);
}

TEST(Mixer, VoicesShareSamplesAndMixWithTheirOwnVolumes)
{
    cMixer mixer(8000);
    auto pcm = Constant(8000, 1, 50, 8192);
    int a = mixer.CreateVoice(pcm);
    int b = mixer.CreateVoice(pcm);
    // The local pointer plus one owner per voice makes 3, so both voices hold the same PcmSound.
    EXPECT_EQ(pcm.use_count(), 3);
    mixer.SetVolume(b, -2000);
    EXPECT_EQ(mixer.Volume(b), -2000);
    mixer.SetVolume(a, 300);
    EXPECT_EQ(mixer.Volume(a), 0);  // clamped
    mixer.Play(a, false);
    mixer.Play(b, false);
    std::vector<float> out = RenderFloat(mixer, 10);
    // 8192/32768 = 0.25. Voice a at gain 1 plus voice b at gain 0.1 gives 0.275.
    EXPECT_NEAR(out[0], 0.25f * 1.1f, 1e-5);
    // 16-bit output is clamped, never wrapped.
    int c = mixer.CreateVoice(Constant(8000, 1, 50, 32767));
    int d = mixer.CreateVoice(Constant(8000, 1, 50, 32767));
    mixer.Play(c, false);
    mixer.Play(d, false);
    int16_t pcmOut[20];
    mixer.Render(pcmOut, 10);
    // Two full-scale voices on top of a and b sum well past 32767. The result pins at the limit
    // rather than wrapping negative.
    EXPECT_EQ(pcmOut[0], 32767);
    mixer.DestroyVoice(a);
    // b, c and d remain after a is destroyed. A sound with no samples is refused with -1.
    EXPECT_EQ(mixer.VoiceCount(), 3u);
    EXPECT_EQ(mixer.CreateVoice(std::make_shared<PcmSound>()), -1);
}

TEST(AudioOut, DeviceOutputPullsFromTheMixerUntilStopped)
{
    std::string error;
    std::unique_ptr<AudioOut> out = OpenSdlAudioOut(44100, error);
    // Skips where no driver opens instead of failing.
    if (!out) GTEST_SKIP() << "no audio driver: " << error;
    std::atomic<int> frames{0};
    out->Start([&](int16_t*, int n) { frames += n; });
    // Waits up to 200 × 10 ms for the first callback.
    for (int i = 0; i < 200 && frames == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    out->Stop();
    int after = frames;
    EXPECT_GT(after, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No callback may run once Stop has returned.
    EXPECT_EQ(frames, after);
    std::unique_ptr<AudioOut> silent = CreateSilentAudioOut(22050);
    EXPECT_TRUE(silent->Silent());
    EXPECT_EQ(silent->Rate(), 22050);
}

}  // namespace
}  // namespace ulv
