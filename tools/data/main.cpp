// ulvoran-data: command-line tools for game data.
#include "ToolCommand.h"

#include <cstdio>
#include <cstring>

namespace ulv::tool {

namespace {
// The function-local static is created on its first call, so command objects in any file can
// register during static initialization, whichever file is initialized first.
std::vector<const ToolCommand*>& Registry()
{
    static std::vector<const ToolCommand*> commands;
    return commands;
}
}  // namespace

ToolCommand::ToolCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r)
{
    // Commands() keeps construction order, and that order is the order of the usage listing.
    Registry().push_back(this);
}

const std::vector<const ToolCommand*>& Commands()
{
    return Registry();
}

}  // namespace ulv::tool

namespace {

void Usage(FILE* out)
{
    std::fprintf(out, "usage: ulvoran-data COMMAND ...\n");
    for (const ulv::tool::ToolCommand* c : ulv::tool::Commands()) std::fprintf(out, "  %s\n", c->usage);
}

}  // namespace

int main(int argc, char** argv)
{
    // With no command, usage goes to stderr with status 2; with --help it goes to stdout with
    // status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const ulv::tool::ToolCommand* c : ulv::tool::Commands()) {
        // The first name match wins and receives the arguments after the command name; its return
        // value becomes the exit status.
        if (std::strcmp(c->name, argv[1]) == 0) return c->run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "ulvoran-data: unknown command %s\n", argv[1]);
    Usage(stderr);
    return 2;
}
