// Start-up of the real player to its first title frame, headless: the
// process starting, the data, display, sound and fonts, the title's first
// frame, and the quit. The goal is under 200 ms a start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The demo game with its data folder made, as after a first start; false
// when it cannot be copied.
bool PrepareGame(const fs::path& dir)
{
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "runtime", ec);
    const fs::path demo = ULVORAN_DEMO_GAME;
    for (const char* part : {"bmp", "wave", "bgm"})
        if (!ec) fs::copy(demo / part, dir / part, fs::copy_options::recursive, ec);
    if (!ec) fs::copy(demo / "default", dir / "data", fs::copy_options::recursive, ec);
    if (!ec) fs::copy_file(demo / "System.ini", dir / "System.ini", ec);
    return !ec;
}

void BM_StartToFirstTitleFrame(benchmark::State& state)
{
    const fs::path game = fs::temp_directory_path() / ("ulvoran-startup-" + std::to_string(::getpid()));
    if (!PrepareGame(game)) {
        state.SkipWithError("the demo game could not be copied");
        return;
    }
    const std::string cmd = "XDG_RUNTIME_DIR='" + (game / "runtime").string() + "' '" ULVORAN_PLAYER "' --game '" +
                            game.string() + "' --headless --fast --frames 1 > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the player did not start");
    }
    std::error_code ec;
    fs::remove_all(game, ec);
}
BENCHMARK(BM_StartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
