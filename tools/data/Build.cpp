// ulvoran-data build JSON OUT [--kind NAME]: writes the record that `dump`
// printed back as a data file of the current version.
#include "FileKinds.h"
#include "ToolCommand.h"

#include "platform/FileSystem.h"

#include <cstdio>

namespace ulv::tool {

namespace {

// Splits off "--kind NAME" pairs and needs exactly two other arguments. A trailing "--kind"
// without a name counts as a plain argument, so the count check rejects it. Usage errors and an
// unknown kind exit with 2; read, build and write failures exit with 1.
int Build(const std::vector<std::string>& args)
{
    std::vector<std::string> plain;
    std::string kindName;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--kind" && i + 1 < args.size()) kindName = args[++i];
        else plain.push_back(args[i]);
    }
    if (plain.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data build JSON OUT [--kind NAME]\n");
        return 2;
    }
    const std::string& jsonPath = plain[0];
    const std::string& outPath = plain[1];
    std::vector<uint8_t> text;
    if (!ReadLocalFile(jsonPath, text)) {
        std::fprintf(stderr, "ulvoran-data build: cannot read %s\n", jsonPath.c_str());
        return 1;
    }
    // With exceptions off, bad JSON gives a discarded value instead of throwing, and the next
    // check catches it.
    nlohmann::json in = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (in.is_discarded() || !in.is_object() || !in.contains("record")) {
        std::fprintf(stderr, "ulvoran-data build: %s is not a JSON object with a \"record\"\n", jsonPath.c_str());
        return 1;
    }
    // The kind comes first from --kind, then from the "kind" field that dump prints, and last from
    // the output file's name; so dumped JSON can be built to a file of any name.
    if (kindName.empty() && in.contains("kind") && in["kind"].is_string()) kindName = in["kind"].get<std::string>();
    const FileKind* kind = kindName.empty() ? FileKindOfPath(outPath) : FindFileKind(kindName);
    if (!kind) {
        std::fprintf(stderr, "ulvoran-data build: unknown file kind %s\n",
                     kindName.empty() ? outPath.c_str() : kindName.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kind->build(in["record"], bytes, error)) {
        std::fprintf(stderr, "ulvoran-data build: %s: %s\n", jsonPath.c_str(), error.c_str());
        return 1;
    }
    // The output is written only after the build succeeded, so a JSON that fails to build leaves
    // OUT as it was.
    if (!WriteFileAtomic(outPath, bytes)) {
        std::fprintf(stderr, "ulvoran-data build: cannot write %s: %s\n", outPath.c_str(),
                     WriteErrorText(LastWriteError()).c_str());
        return 1;
    }
    return 0;
}

const ToolCommand kBuild("build", "build JSON OUT [--kind NAME]   write a data file from its JSON", Build);

}  // namespace

}  // namespace ulv::tool
