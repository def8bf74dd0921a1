// The render pass of the stage drawing alone: a stage of 200x30 blocks
// (the screen full of blocks on both draw layers), a hero and 100 computer
// characters on the screen, a tiled background, per rule mode. The logic
// pass runs once per frame outside the timing.
#include "data/CharaEntry.h"
#include "data/Database.h"
#include "data/Stage.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"
#include "stage/world/StageWorld.h"
#include "stage/draw/StageDraw.h"

#include "BenchSheets.h"

#include <benchmark/benchmark.h>

namespace ulv {
namespace {

// 200 x 30 cells with every cell where (x + y) % 3 == 0 left empty: 2,000 of the 6,000 are
// skipped, leaving 4,000 blocks.
cEdStage BenchStage()
{
    cEdStage s;
    s.nWidth = 200;
    s.nHeight = 30;
    s.vPutBlock.clear();
    s.vPutChara.clear();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            if ((x + y) % 3 == 0) continue;
            cEdBlock b;
            // Image numbers cycle 1..4 along each diagonal.
            b.nImageNo = static_cast<int16_t>(1 + (x + y) % 4);
            b.nHitType = 0;
            // Layer 1 where (x * 7 + y) % 5 == 0, else 0; (0, 0) is on layer 1 and (1, 0) gives 7
            // % 5 = 2, so it is on layer 0.
            b.nDrawLayer = static_cast<uint8_t>((x * 7 + y) % 5 == 0);
            b.nPosX = static_cast<int16_t>(x);
            b.nPosY = static_cast<int16_t>(y);
            s.vPutBlock.push_back(b);
        }
    cEdChara hero;
    hero.nOperator = 0;
    hero.nImageNo = 1;
    hero.nPosX = 100;
    hero.nPosY = 15;
    s.vPutChara.push_back(hero);
    // Columns 91..109 (i % 19) and rows 9, 11, ... 19 (i / 19 * 2), around the hero at (100, 15);
    // character 99 sits at (95, 19).
    for (int i = 0; i < 100; ++i) {
        cEdChara c;
        c.nImageNo = static_cast<int16_t>(1 + i % 2);
        c.nPosX = static_cast<int16_t>(91 + i % 19);
        c.nPosY = static_cast<int16_t>(9 + i / 19 * 2);
        // Z values cycle 0..7, and every tenth character (0, 10, ... 90) carries a mark.
        c.nZ = static_cast<uint8_t>(i % 8);
        c.bMark = static_cast<uint8_t>(i % 10 == 0);
        s.vPutChara.push_back(c);
    }
    cEdBackground back;
    back.strImage = "back";
    back.dSpeedX = 0.5;
    s.vBackground = {back};
    s.bLayerMode = 1;
    return s;
}

void RenderStage(benchmark::State& state, int backEnd, int bpp)
{
    DDInit(backEnd, 640, 480, bpp, 0, 1);
    DDSetPaletteRgb(BuiltInPalette());
    DDTakeBasePalette();
    DDSetTransmit(255, 0, 255);
    DDSURFACEDATA blocks, chara, turned, mark, back;
    DDCreateSurfaceFromBitmap(&blocks, bench::Sheet(256, 64), "Block", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);
    DDCreateSurfaceFromBitmap(&chara, bench::Sheet(256, 480), "Chara", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);
    DDCreateSurfaceFromBitmap(&turned, bench::Sheet(256, 480), "Chara", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 32, 0);
    DDCreateSurfaceFromBitmap(&mark, bench::Sheet(480, 64), "Mark", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);
    DDCreateSurfaceFromBitmap(&back, bench::Sheet(256, 256), "Back", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);

    const cEdStage stage = BenchStage();
    cDatabase db;
    cStageWorld world;
    world.SetStage(stage);
    // Characters are placed after SetStage has built the world from the same stage.
    world.PlaceCharas(stage);
    cStageDraw draw;
    cStagePictures& p = draw.Pictures();
    // The pictures are set by hand before Setup, which is told not to load files.
    p.block = &blocks;
    p.chara[0] = &chara;
    p.charaMirror[0] = &turned;
    p.mark = &mark;
    p.background = {&back};
    cStageDrawSetup setup;
    setup.stage = &stage;
    setup.db = &db;
    setup.loadFiles = false;
    draw.Setup(setup, world);
    // One logic pass before the loop so the first Render has a stepped world.
    draw.Step(world);

    DDSURFACEDATA& target = Display().backBuffer;
    cRenderFrame frame;
    int n = 0;
    for (auto _ : state) {
        // The scroll change and the logic pass are kept out of the timing, leaving only Render
        // measured.
        state.PauseTiming();
        // Scrolls 32 iterations by +1.5 and 32 by -1.5, so the view sways up to 48 pixels and
        // returns every 64 iterations.
        world.sx.dPos += (n++ % 64) < 32 ? 1.5 : -1.5;
        draw.Step(world);
        state.ResumeTiming();
        draw.Render(target, world, frame);
        benchmark::DoNotOptimize(target.HasPixels());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DDRelease();
}

// The logic pass alone on the same stage (no display needed).
void StepStage(benchmark::State& state)
{
    // The same stage and setup as RenderStage, but with no display and no pictures, since only
    // Step runs.
    const cEdStage stage = BenchStage();
    cDatabase db;
    cStageWorld world;
    world.SetStage(stage);
    world.PlaceCharas(stage);
    cStageDraw draw;
    cStageDrawSetup setup;
    setup.stage = &stage;
    setup.db = &db;
    setup.loadFiles = false;
    draw.Setup(setup, world);
    int n = 0;
    for (auto _ : state) {
        // The same sway as the render benchmark, so both passes see the same scroll positions.
        world.sx.dPos += (n++ % 64) < 32 ? 1.5 : -1.5;
        draw.Step(world);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The logic-only figure first, then Render for each display back end and colour depth.
BENCHMARK(StepStage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderStage, dd8, BACKEND_DIRECTDRAW, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderStage, dd16, BACKEND_DIRECTDRAW, 16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderStage, dd32, BACKEND_DIRECTDRAW, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderStage, d3d32, BACKEND_DIRECT3D, 32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ulv
