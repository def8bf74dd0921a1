// A full-screen composition per rule mode: a 640x480 background, 300 keyed
// 32x32 sprites and 20 lines of text, composed into the back buffer.
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace ulv {
namespace {

// A 24-bit picture; when keyed, every pixel farther than about 14 pixels (squared distance over
// 200) from (16, 16) becomes (255, 0, 255), the colour DDSetTransmit names below.
cBitmap Picture(int w, int h, bool keyed)
{
    cBitmap bm;
    bm.width = w;
    bm.height = h;
    bm.bitCount = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool hole = keyed && ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 200);
            bm.rgb.push_back(hole ? 0xFF00FF : static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | ((x + y) & 0xFF)));
        }
    return bm;
}

void Compose(benchmark::State& state, int backEnd, int bpp)
{
    // Each variant sets up its own display mode and releases it at the end, so the variants run
    // one after another on fresh state.
    DDInit(backEnd, 640, 480, bpp, 0, 1);
    DDSetPaletteRgb(BuiltInPalette());
    DDTakeBasePalette();
    DDSetTransmit(255, 0, 255);
    if (!CreateSystemFonts()) {
        state.SkipWithError("the packaged font is missing");
        return;
    }
    DDSURFACEDATA background, sprites;
    DDCreateSurfaceFromBitmap(&background, Picture(640, 480, false), "back", 0, 0, 0, 0, 0, 0);
    DDCreateSurfaceFromBitmap(&sprites, Picture(32, 32, true), "sprite", 1, 0, 0, 0, 0, 0);
    // The text is converted before the loop so the conversion is not timed.
    std::string line = Utf8ToCp932("ＳＣＯＲＥ 0012345  残り時間 300  ステージ 1-2 はじまり");
    DDSURFACEDATA* back = &Display().backBuffer;
    for (auto _ : state) {
        DDBlt(back, 0, 0, 640, 480, &background, 0, 0, 0);
        // Positions run from -6 to 613 across and -6 to 453 down, so some sprites overhang the
        // edges; sprite 0 lands at (-6, -6).
        for (int i = 0; i < 300; ++i) DDBlt(back, (i * 37) % 620 - 6, (i * 53) % 460 - 6, 32, 32, &sprites, 0, 0, 1);
        for (int l = 0; l < 20; ++l) FontDraw(SystemFont(1), back, 8, 8 + l * 23, line);
        // Reading the buffer after each frame keeps the compositing from being optimised away.
        benchmark::DoNotOptimize(back->HasPixels());
    }
    // Frames composed per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DDRelease();
}

// The yardstick of the figures above: one plain copy of a 640x480 32-bit
// frame.
void FullFrameCopy(benchmark::State& state)
{
    std::vector<uint32_t> from(640 * 480, 0x00123456u), to(640 * 480, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The plain copy comes first as the baseline the compose figures are read against.
BENCHMARK(FullFrameCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, dd8, BACKEND_DIRECTDRAW, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, dd16, BACKEND_DIRECTDRAW, 16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, dd32, BACKEND_DIRECTDRAW, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, d3d16, BACKEND_DIRECT3D, 16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Compose, d3d32, BACKEND_DIRECT3D, 32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ulv
