// Entry point of the player.
#include "app/App.h"
#include "core/Process.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv)
{
    ulv::Options options;
    std::string error;
    // A bad command line prints the error and the usage text to stderr and exits with the usage
    // code.
    if (!ulv::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "ulvoran: %s\n%s", error.c_str(), ulv::UsageText().c_str());
        return ulv::kExitUsage;
    }
    if (options.help) {
        std::fputs(ulv::UsageText().c_str(), stdout);
        return ulv::kExitOk;
    }
    if (options.version) {
        std::printf("ulvoran %s (data version %d)\n", ULVORAN_VERSION, ulv::kDataVersion);
        return ulv::kExitOk;
    }
    // Running out of memory while building or running the app ends with the start-up failure code.
    try {
        ulv::cApp app(std::move(options));
        return app.Run();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ulvoran: out of memory (メモリが不足しています！)\n");
        return ulv::kExitStartupFailed;
    }
}
