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
    // A code line run once by a character that stands still.
    auto code = [](const char* text) {
        return "[" + Entry(std::string(R"("bTransparent": 1, "vFlow": [)") +
                           Once(std::string(R"({"nKind": 37, "nTime": 0, "strText": ")") + text + "\"}") + "]") +
               "]";
    };
    static const std::string scrollSpeeds =
        code("(sys.scrlx = 243) + (sys.scrly = -243) + (C1 = sys.scrlx) + (C2 = sys.scrly)");
    static const std::string wraps = code("(C1 = 65536 * 65536 + 7) + (C2 = 2147483647 + 2) + (C3 = 4) + 1 / 0");
    // Entry 1 dies at once (its HP set to 0); its death flow raises the
    // score for defeating it from 100 to 500.
    static const std::string deathScore =
        "[" +
        Entry(R"("nScore": 100, "vFlow": [)" + Once(R"({"nKind": 22, "nTime": 0, "vParam": [0,0,0,0,1,0,0,0]})") +
              R"(, {"nTrigger": 3, "vCmd": [{"nKind": 22, "nTime": 0, "vParam": [0,0,0,0,14,0,0,500]}]}])") +
        "]";
    // The demo's hero on a stage that scrolls up 4 dots a frame, with no
    // gravity: the screen's bottom edge reaches its feet and kills it.
    static const std::vector<const char*> tall = [] {
        std::vector<const char*> rows(38, "#..................#");
        rows.push_back("#.@................#");
        rows.push_back("####################");
        return rows;
    }();
    // Entry 1 as the hero, at the cell the demo's hero has in `open`.
    static const std::vector<const char*> ownHero = [] {
        std::vector<const char*> rows = open;
        rows[4] = rows[3];
        rows[12] = "#.1................#";
        return rows;
    }();
    // Entry 1, the hero, grows to twice its size under a ceiling.
    static const std::string grows =
        R"([{"nOperator": 0, "nGroup": 0, "nImageNo": 1, "nMaxHP": 3, "vFlow": [)" +
        Once(R"({"nKind": 23, "nTime": 0, "vParam": [0, 5, 2]})") + "]}]";
    static const std::vector<const char*> lowCeiling = [] {
        std::vector<const char*> rows = ownHero;
        rows[11] = "####################";
        return rows;
    }();
    // Entry 1 fights on the hero's side, operated by the player: it sets its
    // own HP to 0.
    static const std::string buddy =
        R"([{"nOperator": 0, "nGroup": 0, "nImageNo": 1, "nMaxHP": 3, "nActRange": 3, "vFlow": [)" +
        Once(R"({"nKind": 22, "nTime": 0, "vParam": [0,0,0,0,1,0,0,0]})") + "]}]";
    // Entries 1 and 3 throw one shot of no power at entries 2 and 4: of
    // impact 25 against a resistance of 3 (22 half blocks, capped at 20),
    // and of impact 20 against none.
    auto thrower = [](int impact) {
        return Entry(R"("nGroup": 0, "nDir": 1, "vFlow": [)" +
                     Once(R"({"nKind": 11, "nTime": 1, "cEdShot": {"nCount": 1, "nGraphic": 1, "nGroup": 0,)"
                          R"( "nSpeed": 60, "bUseLife": 1, "nLife": 30, "nVanish": 1, "nPower": 0, "nImpact": )" +
                          std::to_string(impact) + "}}") +
                     "]");
    };
    static const std::string impacts = "[" + thrower(25) + ", " + Entry(R"("nGroup": 1, "nImpactResist": 3, "nFlying": 0)") +
                                       ", " + thrower(20) + ", " + Entry(R"("nGroup": 1, "nFlying": 0)") + "]";
    static const std::vector<const char*> twoRows = [] {
        std::vector<const char*> rows = open;
        rows[4] = rows[3];
        rows[8] = "#....1..2..........#";
        rows[9] = "####################";
        rows[12] = "#.@..3..4..........#";
        return rows;
    }();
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
        // The scroll speeds read back exactly what was set (243 at level 3 is
        // 8.1 dots a sub-step), also on an axis that does not scroll by itself.
        {"ScrollSpeedsReadBackAsSet", scrollSpeeds.c_str(), open, 30,
         {{"/commonVars/1", 243}, {"/commonVars/2", -243}},
         "", R"({"nHitLevel": 3, "nScrollKindX": 1})"},
        // The code language's arithmetic wraps; an error keeps what was
        // written before it.
        {"CodeArithmeticWrapsAndAnErrorKeepsEarlierWrites", wraps.c_str(), open, 30,
         {{"/commonVars/1", 7}, {"/commonVars/2", -999999}, {"/commonVars/3", 4}},
         "", "{}", "0除算が行われました！"},
        // A death adds the score its death flow leaves.
        {"ADeathCountsTheScoreItsDeathFlowLeaves", deathScore.c_str(), open, 30, {{"/score", 500}}},
        // The hero stands at member 0's offset of its entry: its 32 x 32 box
        // would stand at (384, 704) in that cell without one.
        {"TheHeroStandsAtItsFirstMembersOffset",
         R"([{"nOperator": 0, "nGroup": 0, "nImageNo": 1, "nMaxHP": 3, "nFlying": 1,)"
         R"( "nMemberCount": 3, "nMemberOffsetX": 8, "nMemberOffsetY": -4, "nMemberStepX": 32}])",
         ownHero, 2, {{"/hero/x", 384 + 8}, {"/hero/y", 704 - 4}, {"/charas", json::array()}}},
        // Within the crush grace a size that does not fit is taken back.
        {"AHeroThatGrowsUnderACeilingTakesItsFormerSizeBack", grows.c_str(), lowCeiling, 30,
         {{"/hero/alive", true}, {"/hero/scale", 1}, {"/hero/x", 384}, {"/hero/y", 704}}},
        // A player-operated character's death is the hero's.
        {"APlayerOperatedCharactersDeathIsTheHeros", buddy.c_str(), open, 30, {{"/hero/alive", false}}},
        // Both targets are knocked back 20 half blocks.
        {"AnImpactLosesTheResistanceBeforeItsCap", impacts.c_str(), twoRows, 150, {{"/charas/1/x", 0, "/charas/3/x"}}},
        {"TheRisingBottomEdgeKillsTheHeroAtOnce", "[]", tall, 40, {{"/hero/alive", false}},
         "", R"({"dGravity": 0.0, "nScrollKindY": 1, "nScrollSpeedY": -40})", "Dead 3"},
    };
    return scenarios;
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The demo game's data and media in a scratch folder, shared by the table.
class Scenarios : public ::testing::TestWithParam<Scenario> {
public:
    static void SetUpTestSuite()
    {
        s_game = new test::TempDir;
        test::CopyDemoGame(s_game->Path());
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
