// ulvoran-data flows: a file holding a list of flows, to JSON and back.
#include "ToolCommand.h"

#include "data/Flow.h"
#include "data/RecordJson.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ulv::tool {

namespace {

// The subcommand is chosen by argument count and first word; anything else prints the usage and
// exits with 2.
int Flows(const std::vector<std::string>& args)
{
    if (args.size() == 2 && args[0] == "dump") {
        std::vector<uint8_t> bytes;
        cFlowFile file;
        // A file that cannot be read and one that does not parse as a flow list get the same
        // message.
        if (!ReadWholeFile(args[1], bytes) || !ReadRecordBytes(file, bytes)) {
            std::fprintf(stderr, "ulvoran-data: %s is not a readable flows file\n", args[1].c_str());
            return 1;
        }
        std::printf("%s\n", RecordToJson(file).dump(1).c_str());
        return 0;
    }
    if (args.size() == 3 && args[0] == "build") {
        // A file that cannot be opened leaves `in` failed and the text empty; both are caught
        // below.
        std::ifstream in(args[1], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
        cFlowFile file;
        std::string error;
        // Only RecordFromJson fills `error`, so unreadable files and bad JSON fall back to the
        // "not readable JSON" text.
        if (!in || j.is_discarded() || !RecordFromJson(file, j, error)) {
            std::fprintf(stderr, "ulvoran-data: %s: %s\n", args[1].c_str(),
                         error.empty() ? "not readable JSON" : error.c_str());
            return 1;
        }
        // The flows file is written only once the whole JSON converted.
        if (!WriteFileAtomic(args[2], WriteRecordBytes(file))) {
            std::fprintf(stderr, "ulvoran-data: %s could not be written: %s\n", args[2].c_str(),
                         WriteErrorText(LastWriteError()).c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: ulvoran-data flows dump FILE | flows build JSON OUT\n");
    return 2;
}

const ToolCommand kFlows("flows", "flows dump FILE | flows build JSON OUT   (a file holding a list of flows)", Flows);

}  // namespace

}  // namespace ulv::tool
