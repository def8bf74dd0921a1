// The folder graph of src/ runs one way: platform at the bottom, then core,
// then data, input, gfx and audio, then behaviour and screens, stage, modes
// and app on top. Inside stage the rooms run one way too: world at the
// bottom, draw and exec above it, the play scene (stage itself) on top. A
// file may include its own folder and any folder below it; a folder of its
// own tier only where the two folders do not include each other. A lower
// folder that needs something from a higher one gets it through an
// interface the higher one implements, never through an include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace ulv {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& Tiers()
{
    static const std::map<std::string, int> tiers = {
        {"platform", 0}, {"core", 1},  {"data", 2},  {"input", 2}, {"gfx", 2},
        {"audio", 2},    {"behaviour", 3}, {"screens", 3}, {"stage", 4}, {"modes", 5}, {"app", 6},
    };
    return tiers;
}

// The rooms of a folder that has them, in their own order.
const std::map<std::string, std::map<std::string, int>>& RoomTiers()
{
    static const std::map<std::string, std::map<std::string, int>> rooms = {
        {"stage", {{"world", 0}, {"draw", 1}, {"exec", 1}, {"", 2}}},
    };
    return rooms;
}

// One `#include "folder/..."` (or a relative "../" one) of a source file.
struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string from;  // the file's folder
    std::string to;    // the included folder; ".." for a relative path
    std::string text;
    std::string fromRoom;  // the room below the folder ("" for the folder itself)
    std::string toRoom;
};

// The room of a path below src/ inside its folder: the second component
// when there is a third, else "".
std::string RoomOf(const std::string& path)
{
    const size_t first = path.find('/');
    if (first == std::string::npos) return "";
    const size_t second = path.find('/', first + 1);
    return second == std::string::npos ? "" : path.substr(first + 1, second - first - 1);
}

std::vector<Include> ScanSources()
{
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"(([^"/]+)/[^"]*)")re");
    const fs::path root = ULVORAN_SOURCE_DIR;
    std::vector<Include> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), root).generic_string();
        const std::string from = rel.substr(0, rel.find('/'));
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, includeLine))
                out.push_back({rel, n, from, m[2].str(), text, RoomOf(rel), RoomOf(m[1].str())});
        }
    }
    return out;
}

// The sources are read once for all the tests.
const std::vector<Include>& ScanIncludes()
{
    static const std::vector<Include> includes = ScanSources();
    return includes;
}

TEST(Layering, EveryFolderOfTheSourcesHasItsPlaceInTheOrder)
{
    const fs::path root = ULVORAN_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    for (const fs::directory_entry& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory()) EXPECT_TRUE(Tiers().count(name)) << "src/" << name << " has no place in the folder order";
        else ADD_FAILURE() << "src/" << name << " lies outside every folder";
    }
}

TEST(Layering, NoIncludePointsUpTheFolderOrder)
{
    const std::vector<Include>& includes = ScanIncludes();
    ASSERT_FALSE(includes.empty()) << "no include found under " << ULVORAN_SOURCE_DIR;
    for (const Include& i : includes) {
        if (i.to == "..") {
            ADD_FAILURE() << "src/" << i.file << ":" << i.line << ": a relative include hides its folder: " << i.text;
            continue;
        }
        const auto from = Tiers().find(i.from), to = Tiers().find(i.to);
        if (from == Tiers().end() || to == Tiers().end()) continue;  // the folder test names these
        EXPECT_LE(to->second, from->second)
            << "src/" << i.file << ":" << i.line << ": " << i.from << " (tier " << from->second << ") includes "
            << i.to << " (tier " << to->second << "): " << i.text;
    }
}

TEST(Layering, FoldersOfOneTierNeverIncludeEachOther)
{
    // input includes data today; a tier stays acyclic when no folder of it
    // includes one that includes it back.
    std::map<std::pair<std::string, std::string>, const Include*> edges;
    for (const Include& i : ScanIncludes()) {
        const auto from = Tiers().find(i.from), to = Tiers().find(i.to);
        if (from == Tiers().end() || to == Tiers().end() || i.from == i.to || from->second != to->second) continue;
        edges.emplace(std::make_pair(i.from, i.to), &i);
    }
    for (const auto& [edge, first] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (edge.first < edge.second && back != edges.end())
            ADD_FAILURE() << edge.first << " and " << edge.second << " include each other: src/" << first->file << ":"
                          << first->line << " and src/" << back->second->file << ":" << back->second->line;
    }
}

TEST(Layering, EveryRoomOfAFolderHasItsPlaceInTheOrder)
{
    const fs::path root = ULVORAN_SOURCE_DIR;
    for (const auto& [folder, rooms] : RoomTiers()) {
        for (const fs::directory_entry& e : fs::directory_iterator(root / folder)) {
            if (!e.is_directory()) continue;
            EXPECT_TRUE(rooms.count(e.path().filename().string()))
                << "src/" << folder << "/" << e.path().filename().string() << " has no place in the room order";
        }
    }
}

TEST(Layering, InsideAFolderNoIncludePointsUpTheRoomOrder)
{
    // Rooms of one tier (draw and exec) may include each other one way only.
    std::map<std::pair<std::string, std::string>, const Include*> sideways;
    for (const Include& i : ScanIncludes()) {
        const auto rooms = RoomTiers().find(i.from);
        if (rooms == RoomTiers().end() || i.to != i.from) continue;
        const auto from = rooms->second.find(i.fromRoom), to = rooms->second.find(i.toRoom);
        if (from == rooms->second.end() || to == rooms->second.end()) continue;  // the room test names these
        EXPECT_LE(to->second, from->second)
            << "src/" << i.file << ":" << i.line << ": " << i.from << "/" << i.fromRoom << " includes " << i.from
            << "/" << i.toRoom << ", which lies above it: " << i.text;
        if (from->second == to->second && i.fromRoom != i.toRoom)
            sideways.emplace(std::make_pair(i.from + "/" + i.fromRoom, i.from + "/" + i.toRoom), &i);
    }
    for (const auto& [edge, first] : sideways) {
        const auto back = sideways.find({edge.second, edge.first});
        if (edge.first < edge.second && back != sideways.end())
            ADD_FAILURE() << edge.first << " and " << edge.second << " include each other: src/" << first->file << ":"
                          << first->line << " and src/" << back->second->file << ":" << back->second->line;
    }
}

}  // namespace
}  // namespace ulv
