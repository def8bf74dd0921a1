// Frames per second of the empty frame loop as headless --fast runs it:
// virtual time, no pacing cost, the title scene, nothing presented.
#include "core/SceneManager.h"
#include "modes/Scenes.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyFrameLoop(benchmark::State& state)
{
    ulv::VirtualClock clock;
    ulv::FrameHost host;
    ulv::cSceneManager* self = nullptr;
    ulv::cSceneManager mgr(clock, host, [&self](int kind) { return ulv::CreateScene(kind, *self); });
    self = &mgr;
    for (auto _ : state) benchmark::DoNotOptimize(mgr.Frame());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrameLoop);

}  // namespace
