// ulvoran-data dump FILE [--kind NAME]: the loaded record as JSON.
#include "FileKinds.h"
#include "ToolCommand.h"

#include "data/Record.h"
#include "platform/TextCodec.h"

#include <cstdio>

namespace ulv::tool {

namespace {

int Dump(const std::vector<std::string>& args)
{
    std::string file, kindName;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--kind" && i + 1 < args.size()) kindName = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
        else {
            std::fprintf(stderr, "ulvoran-data dump: unexpected argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: ulvoran-data dump FILE [--kind NAME]\n");
        return 2;
    }
    const FileKind* kind = kindName.empty() ? FileKindOfPath(file) : FindFileKind(kindName);
    if (!kind) {
        std::fprintf(stderr, "ulvoran-data dump: unknown file kind %s (give it with --kind)\n",
                     kindName.empty() ? file.c_str() : kindName.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes;
    nlohmann::json record;
    uint32_t version = 0;
    g_bNewerFile = 0;
    const bool read = ReadLocalFile(file, bytes);
    if (!read) SetReadProblem("missing or unreadable");
    if (!read || !kind->load(bytes, record, version)) {
        // The player's own message for a file it cannot load.
        std::fprintf(stderr, "%s\n", LoadFailureText(Utf8ToCp932(file)).c_str());
        if (!LastReadProblem().empty()) std::fprintf(stderr, "(%s)\n", LastReadProblem().c_str());
        return 1;
    }
    nlohmann::json out = {{"kind", kind->name}, {"version", version}, {"record", std::move(record)}};
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}

const ToolCommand kDump("dump", "dump FILE [--kind NAME]   print a data file as JSON", Dump);

}  // namespace

}  // namespace ulv::tool
