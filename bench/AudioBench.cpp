// Speed of the sound path in multiples of real time: the mixer with a
// handful of sound-effect voices, and the MIDI stream player driving
// FluidSynth through a real song. items/s divided by 44,100 is the factor.
#include "audio/MidiStreamPlayer.h"
#include "audio/Mixer.h"
#include "platform/FileSystem.h"
#include "platform/MidiSynth.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Output sample rate of the mixer and the synth; the x_realtime counter divides rendered frames by
// it.
constexpr int kRate = 44100;
// Frames rendered per Render call; each output buffer holds two int16 values per frame.
constexpr int kStep = 1024;

void BM_MixerEightVoices(benchmark::State& state)
{
    // One second of mono PCM at 22,050 Hz, a ramp of (i * 37) % 20000 that stays within 0..19999
    // and so fits int16.
    ulv::cMixer mixer(kRate);
    auto pcm = std::make_shared<ulv::PcmSound>();
    pcm->rate = 22050;
    pcm->channels = 1;
    pcm->samples.resize(22050);
    for (size_t i = 0; i < pcm->samples.size(); ++i) pcm->samples[i] = static_cast<int16_t>((i * 37) % 20000);
    // Eight looping voices share the one sound, with volumes 0, -300, ... down to -2100.
    for (int v = 0; v < 8; ++v) {
        int voice = mixer.CreateVoice(pcm);
        mixer.SetVolume(voice, -300 * v);
        mixer.Play(voice, true);
    }
    std::vector<int16_t> out(2 * kStep);
    for (auto _ : state) {
        mixer.Render(out.data(), kStep);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kStep);
    // With kIsRate the seconds of audio rendered are divided by elapsed time: 430 iterations a
    // second give 430 * 1024 / 44100, about 9.98 times real time.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStep / kRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerEightVoices);

void BM_MidiSongOnFluidSynth(benchmark::State& state)
{
    const std::string song = "/usr/share/games/openttd/baseset/openmsx/ttsong_iii_imuh3.mid";
    std::string error;
    std::unique_ptr<ulv::MidiSynth> synth = ulv::CreateFluidSynth(kRate, ulv::FindSoundFont(""), error);
    if (!synth) {
        state.SkipWithError(error.c_str());
        return;
    }
    ulv::cMixer mixer(kRate);
    ulv::cMidiStreamPlayer player("song");
    // Open is tried only after Load succeeds, and both failures report the same message.
    if (!player.Load(song) || !player.Open(mixer, *synth)) {
        state.SkipWithError("openttd-openmsx song missing");
        return;
    }
    player.Start(true);
    std::vector<int16_t> out(2 * kStep);
    for (auto _ : state) {
        mixer.Render(out.data(), kStep);
        // Waiting on the player inside the loop puts its time in the measurement, not only the
        // mixer's.
        player.WaitIdle();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kStep);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStep / kRate,
                                                      benchmark::Counter::kIsRate);
    player.Destroy();
}
// Runs for at least three seconds so the song gets well under way.
BENCHMARK(BM_MidiSongOnFluidSynth)->MinTime(3.0);

}  // namespace
