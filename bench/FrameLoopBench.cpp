// Frames per second of the empty frame loop as headless --fast runs it:
// virtual time, no pacing cost, the title scene, nothing presented.
#include "app/SceneManager.h"
#include "modes/Scenes.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyFrameLoop(benchmark::State& state)
{
    ulv::VirtualClock clock;
    ulv::FrameHost host;
    ulv::cSceneManager mgr(clock, host, ulv::CreateScene);
    for (auto _ : state) benchmark::DoNotOptimize(mgr.Frame());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrameLoop);

}  // namespace
