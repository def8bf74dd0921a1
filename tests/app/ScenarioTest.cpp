// Small stages played end to end by the real player: each scenario is a
// stage described here (its own palette characters over a floor of the
// demo's blocks, the demo's hero), a scripted input and the values the
// state file (--state) or the report must show after a number of frames.
// When a game plays differently from the kit, the scenario that shows it
// goes into this table.
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A value the state file must hold: at `at` (a JSON pointer), or the
// difference between the values at `at` and `minus`.
struct Expect {
    const char* at;
    json value;
    const char* minus = nullptr;
};

struct Scenario {
    const char* name;
    // The stage's own palette characters (entries 1.. of vPalChara), as a
    // JSON array; legend characters '1'..'9' place them.
    const char* palette;
    // The map: '#' the demo's grass block, '@' the demo's hero; the
    // stage's width and height are the map's.
    std::vector<const char*> map;
    int frames;
    std::vector<Expect> expect;
    // Lines of the scripted input ("frame direction-word button-word").
    const char* input = "";
    // Further fields of the stage record, as a JSON object.
    const char* record = "{}";
    // A text the report must hold.
    const char* reportHas = nullptr;
};

// The flying character of many scenarios: no gravity, no body attack,
// never leaves the activation range.
constexpr const char* kFlyer = R"("nImageNo": 1, "nGroup": 2, "nFlying": 1, "nMaxHP": 5, "nActRange": 3)";

std::string Entry(const std::string& fields) { return "{" + std::string(kFlyer) + ", " + fields + "}"; }

// A flow that always runs: its commands, then a long wait so that it runs once.
std::string Once(const std::string& commands)
{
    return R"({"nTrigger": 0, "vCmd": [)" + commands + R"(, {"nKind": 1, "nTime": 999}]})";
}

const std::vector<Scenario>& AllScenarios()
{
    static const std::string groupSpeed =
        "[" + Entry(R"("nMemberCount": 3, "nMemberStepY": 64, "vFlow": [)" +
                    Once(R"({"nKind": 2, "nTime": 1, "cEdMove": {"nDir": 3, "nSpeed": 10, "nSpeedInc": 10}})") + "]") +
        "]";
    static const std::string groupTime =
        "[" + Entry(R"("nMemberCount": 3, "nMemberStepY": 64, "vFlow": [)" +
                    Once(R"({"nKind": 2, "nTime": 1, "nTimeInc": 1, "cEdMove": {"nDir": 3, "nSpeed": 10}})") + "]") +
        "]";
    static const std::string groupWarp =
        "[" + Entry(R"("nMemberCount": 3, "nMemberStepY": 64, "vFlow": [)" +
                    Once(R"({"nKind": 20, "nTime": 0, "cEdMove": {"nDir": 3, "nDist": 1, "nDistInc": 1}})") + "]") +
        "]";
    // Entry 1 summons entry 2 three times, each two blocks above the last;
    // entry 2 flies right for one tenth of a second more per clone value.
    static const std::string summons =
        "[" +
        Entry(R"("bTransparent": 1, "vFlow": [)" +
              Once(R"({"nKind": 14, "nTime": 1, "cEdShot": {"nCount": 1, "nPalette": 1, "nEntry": 2, "nGroup": 2,)"
                   R"( "nClones": 2, "nOfsYInc": -64}})") +
              "]") +
        ", " +
        Entry(R"("vFlow": [)" + Once(R"({"nKind": 2, "nTime": 1, "nTimeInc": 1, "cEdMove": {"nDir": 3, "nSpeed": 10}})") +
              "]") +
        "]";
    static const std::vector<const char*> open = {
        "#..................#", "#..................#", "#..................#", "#..................#",
        "#......1...........#", "#..................#", "#..................#", "#..................#",
        "#..................#", "#..................#", "#..................#", "#..................#",
        "#.@................#", "####################", "####################",
    };
    static const std::vector<Scenario> scenarios = {
        // Members of a placed group take their member index as clone value.
        {"GroupMembersSpeedUpByTheirIndex", groupSpeed.c_str(), open, 120,
         {{"/charas/1/x", 6, "/charas/0/x"}, {"/charas/2/x", 6, "/charas/1/x"}, {"/charas/2/clone", 2}}},
        {"GroupMembersRunLongerByTheirIndex", groupTime.c_str(), open, 120,
         {{"/charas/1/x", 6, "/charas/0/x"}, {"/charas/2/x", 6, "/charas/1/x"}}},
        {"GroupMembersWarpFurtherByTheirIndex", groupWarp.c_str(), open, 120,
         {{"/charas/1/x", 16, "/charas/0/x"}, {"/charas/2/x", 16, "/charas/1/x"}}},
        // Each repetition of a summon takes its index as clone value, and
        // the state names where every character came from.
        {"EachRepetitionOfASummonHasItsCloneValue", summons.c_str(), open, 120,
         {{"/charas/2/x", 6, "/charas/1/x"},
          {"/charas/3/x", 6, "/charas/2/x"},
          {"/charas/0/origin", "placed"},
          {"/charas/0/palette", "stage"},
          {"/charas/0/paletteNo", 1},
          {"/charas/3/origin", "summoned"},
          {"/charas/3/palette", "stage"},
          {"/charas/3/paletteNo", 2},
          {"/charas/3/parent", 0, "/charas/0/serial"},
          {"/charas/3/clone", 2}}},
    };
    return scenarios;
}

// The demo game's data and media in a scratch folder, shared by the table.
class Scenarios : public ::testing::TestWithParam<Scenario> {
public:
    static void SetUpTestSuite()
    {
        s_game = new test::TempDir;
        const fs::path demo = ULVORAN_DEMO_GAME;
        fs::copy(demo / "default", s_game->Path() / "data", fs::copy_options::recursive);
        for (const char* media : {"bmp", "wave", "bgm"})
            fs::copy(demo / media, s_game->Path() / media, fs::copy_options::recursive);
    }
    static void TearDownTestSuite()
    {
        delete s_game;
        s_game = nullptr;
    }

protected:
    static int Shell(const std::string& cmd)
    {
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static test::TempDir* s_game;
};

test::TempDir* Scenarios::s_game = nullptr;

std::string StageJson(const Scenario& s)
{
    json record = json::parse(s.record);
    json palette = json::array({json::object()});
    for (const json& e : json::parse(s.palette)) palette.push_back(e);
    record["vPalChara"] = palette;
    record["bStartCaption"] = 0;
    json legend = {{"#", {{"vPutBlock", {{"common", 1}}}}},
                   {"@", {{"vPutChara", {{"common", 1}, {"nCarryItemNo", -1}}}}}};
    for (size_t n = 1; n < palette.size() && n <= 9; ++n)
        legend[std::to_string(n)] = {{"vPutChara", {{"stage", n}, {"nCarryItemNo", -1}}}};
    return json{{"kind", "stg4"}, {"record", record}, {"legend", legend}, {"map", s.map}}.dump(1);
}

TEST_P(Scenarios, PlayToWhatTheStateShows)
{
    const Scenario& s = GetParam();
    const fs::path dir = s_game->Path() / "scenario" / s.name;
    fs::create_directories(dir);
    test::WriteText(dir / "stage.json", StageJson(s));
    test::WriteText(dir / "input.txt", s.input);
    const fs::path stage = s_game->Path() / "data" / "stg4" / (std::string(s.name) + ".stg4_840");
    ASSERT_EQ(Shell("'" ULVORAN_DATA_TOOL "' stage '" + (dir / "stage.json").string() + "' '" + stage.string() +
                    "' > '" + (dir / "tool.txt").string() + "' 2>&1"),
              0)
        << test::ReadText(dir / "tool.txt");
    const fs::path state = dir / "state.json";
    ASSERT_EQ(Shell("XDG_RUNTIME_DIR='" + dir.string() + "' '" ULVORAN_PLAYER "' --game '" +
                    s_game->Path().string() + "' --headless --fast --seed 1 --frames " + std::to_string(s.frames) +
                    " --input '" + (dir / "input.txt").string() + "' --state '" + state.string() + "' '" +
                    stage.string() + "' > /dev/null 2>&1"),
              0);
    const std::string report = test::ReadText(s_game->Path() / "Report_Game.txt");
    const json j = json::parse(test::ReadText(state));
    for (const Expect& e : s.expect) {
        const json::json_pointer at(e.at);
        ASSERT_TRUE(j.contains(at)) << e.at << " is not in the state:\n" << j.dump(1);
        if (e.minus) {
            const json::json_pointer minus(e.minus);
            ASSERT_TRUE(j.contains(minus)) << e.minus << " is not in the state:\n" << j.dump(1);
            EXPECT_DOUBLE_EQ(j[at].get<double>() - j[minus].get<double>(), e.value.get<double>())
                << e.at << " - " << e.minus;
        } else {
            EXPECT_EQ(j[at], e.value) << e.at;
        }
    }
    if (s.reportHas) EXPECT_NE(report.find(s.reportHas), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Play, Scenarios, ::testing::ValuesIn(AllScenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ulv
