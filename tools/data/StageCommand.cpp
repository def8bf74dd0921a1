// ulvoran-data stage IN.json OUT: builds a stage file from a JSON whose
// placements are drawn as a map of characters instead of listed one by one.
//
//   {
//     "kind": "stg4", "version": 840,
//     "record": { ...the stage's fields, as `dump` prints them... },
//     "legend": { "#": {"vPutBlock": {"common": 1}},
//                 "H": {"vPutChara": {"common": 1}},
//                 "g": {"vPutItem": {"common": 2, "nPosY": 0}} },
//     "map": [ "..........", "H........g", "##########" ]
//   }
//
// Each map row is one row of cells from the top; every character that the
// legend names puts a copy of its entry at that column and row into the
// list the legend names (vPutBlock, vPutChara or vPutItem). "." and " " are
// empty cells; any other character must be in the legend. In an entry,
// "common": N stands for an entry that takes everything from entry N of the
// common palette (and "stage": N from the stage palette). The map gives the
// stage's width and height unless the record sets them; its placements come
// after those the record lists itself.
#include "FileKinds.h"
#include "ToolCommand.h"

#include "data/Stage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace ulv::tool {

namespace {

struct ListInfo {
    const char* name;
    size_t inheritFlags;  // groups an entry of the list may inherit
};
constexpr ListInfo kLists[] = {{"vPutBlock", 11}, {"vPutChara", 37}, {"vPutItem", 13}};
// Each placement of the map becomes an entry of its own while the stage is
// built: a map may place this many.
constexpr size_t kMaxMapPlacements = size_t{1} << 18;

// The stage's size when the record gives it; 0 when it does not.
long long RecordSide(const nlohmann::json& record, const char* key)
{
    auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// The placement a legend entry describes, without its cell; false with a
// message when it is not one.
bool LegendEntry(const std::string& key, const nlohmann::json& in, std::string& list, nlohmann::json& entry,
                 std::string& error)
{
    if (!in.is_object() || in.size() != 1) {
        error = "legend \"" + key + "\": expected one list name and its entry";
        return false;
    }
    list = in.begin().key();
    const ListInfo* info = nullptr;
    for (const ListInfo& l : kLists)
        if (list == l.name) info = &l;
    if (!info || !in.begin()->is_object()) {
        error = "legend \"" + key + "\": " + list + " is not vPutBlock, vPutChara or vPutItem with an entry";
        return false;
    }
    entry = *in.begin();
    for (const auto& [source, src] : {std::pair{"common", 1}, std::pair{"stage", 2}}) {
        auto it = entry.find(source);
        if (it == entry.end()) continue;
        if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 32767) {
            error = "legend \"" + key + "\": " + source + " must be an entry number 1..32767";
            return false;
        }
        entry["nInheritSrc"] = src;
        entry["nInheritNo"] = it->get<int64_t>();
        entry["vInherit"] = std::vector<int>(info->inheritFlags, 1);
        entry.erase(it);
    }
    return true;
}

bool ExpandMap(nlohmann::json& in, std::string& error)
{
    nlohmann::json& record = in["record"];
    if (!record.is_object()) {
        error = "\"record\" must be an object";
        return false;
    }
    const nlohmann::json& map = in["map"];
    const nlohmann::json& legend = in.contains("legend") ? in["legend"] : nlohmann::json::object();
    if (!map.is_array() || !legend.is_object()) {
        error = "\"map\" must be an array of rows and \"legend\" an object";
        return false;
    }
    // The map's size is checked first, before any placement is made.
    size_t width = 0;
    for (size_t row = 0; row < map.size(); ++row) {
        if (!map[row].is_string()) {
            error = "map row " + std::to_string(row) + " is not a string";
            return false;
        }
        width = std::max(width, map[row].get_ref<const std::string&>().size());
    }
    const long long recordWidth = RecordSide(record, "nWidth"), recordHeight = RecordSide(record, "nHeight");
    const long long stageWidth = recordWidth > 0 ? recordWidth : static_cast<long long>(width);
    const long long stageHeight = recordHeight > 0 ? recordHeight : static_cast<long long>(map.size());
    if (!StageSizeFits(stageWidth, stageHeight)) {
        error = "the stage is " + std::to_string(stageWidth) + " x " + std::to_string(stageHeight) +
                " blocks: a stage has 1.." + std::to_string(kMaxStageCells) + " cells";
        return false;
    }
    size_t placements = 0;
    for (size_t row = 0; row < map.size(); ++row) {
        const std::string& line = map[row].get_ref<const std::string&>();
        for (size_t col = 0; col < line.size(); ++col) {
            const char c = line[col];
            if (c == '.' || c == ' ') continue;
            const std::string key(1, c);
            auto it = legend.find(key);
            if (it == legend.end()) {
                error = "map row " + std::to_string(row) + " column " + std::to_string(col) + ": \"" + key +
                        "\" is not in the legend";
                return false;
            }
            if (static_cast<long long>(col) >= stageWidth || static_cast<long long>(row) >= stageHeight) {
                error = "map row " + std::to_string(row) + " column " + std::to_string(col) + ": \"" + key +
                        "\" lies outside the stage's " + std::to_string(stageWidth) + " x " +
                        std::to_string(stageHeight) + " blocks";
                return false;
            }
            if (++placements > kMaxMapPlacements) {
                error = "map row " + std::to_string(row) + ": more than " + std::to_string(kMaxMapPlacements) +
                        " placements";
                return false;
            }
            std::string list;
            nlohmann::json entry;
            if (!LegendEntry(key, *it, list, entry, error)) return false;
            entry["nPosX"] = col;
            entry["nPosY"] = row;
            if (!record.contains(list)) record[list] = nlohmann::json::array();
            record[list].push_back(std::move(entry));
        }
    }
    if (!record.contains("nWidth")) record["nWidth"] = width;
    if (!record.contains("nHeight")) record["nHeight"] = map.size();
    return true;
}

int Stage(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data stage JSON OUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!ReadLocalFile(args[0], text)) {
        std::fprintf(stderr, "ulvoran-data stage: cannot read %s\n", args[0].c_str());
        return 1;
    }
    nlohmann::json in = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::string error;
    if (in.is_discarded() || !in.is_object() || !in.contains("record") || !in.contains("map")) {
        std::fprintf(stderr, "ulvoran-data stage: %s is not a JSON object with a \"record\" and a \"map\"\n",
                     args[0].c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!ExpandMap(in, error) || !FindFileKind("stg4")->build(in["record"], bytes, error)) {
        std::fprintf(stderr, "ulvoran-data stage: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (!WriteFileAtomic(args[1], bytes)) {
        std::fprintf(stderr, "ulvoran-data stage: cannot write %s: %s\n", args[1].c_str(),
                     WriteErrorText(LastWriteError()).c_str());
        return 1;
    }
    return 0;
}

const ToolCommand kStage("stage", "stage JSON OUT   build a stage file whose placements are drawn as a map", Stage);

}  // namespace

}  // namespace ulv::tool
