// ulvoran-data stage: placements drawn as a map of characters.
#include "TestGameData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

namespace ulv {
namespace {

using nlohmann::json;

// out and err hold the stdout and stderr of the last Run, and dump writes its JSON to stdout.
struct StageTool : ::testing::Test {
    test::TempDir dir;
    std::string out, err;

    int Run(const std::string& args)
    {
        std::string cmd = "cd '" + dir.Path().string() + "' && '" ULVORAN_DATA_TOOL "' " + args + " > out.txt 2> err.txt";
        int status = std::system(cmd.c_str());
        out = test::ReadText(dir.Path() / "out.txt");
        err = test::ReadText(dir.Path() / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(StageTool, EachLegendCharacterPlacesItsEntryAtItsCell)
{
    // '.' and ' ' are empty cells. The '#' row is the longest and sets the width, and the items in
    // the record are followed by items from the map.
    test::WriteText(dir.Path() / "s.json", R"({
      "kind": "stg4", "version": 840,
      "record": {"strStageText": "t", "vPutItem": [{"nImageNo": 2, "nPosX": 0, "nPosY": 0}]},
      "legend": {"#": {"vPutBlock": {"common": 3}},
                 "@": {"vPutChara": {"nOperator": 0, "nImageNo": 1, "nCarryItemNo": -1}},
                 "o": {"vPutItem": {"nImageNo": 1}}},
      "map": ["..o", "@ .", "####"]})");
    ASSERT_EQ(Run("stage s.json s.stg4_840"), 0) << err;
    ASSERT_EQ(Run("dump s.stg4_840"), 0) << err;
    json r = json::parse(out)["record"];
    EXPECT_EQ(r["nWidth"], 4);  // the longest row
    EXPECT_EQ(r["nHeight"], 3);
    ASSERT_EQ(r["vPutBlock"].size(), 4u);
    // Blocks follow row order, so index 2 of the bottom row is at (2, 2).
    EXPECT_EQ(r["vPutBlock"][2]["nPosX"], 2);
    EXPECT_EQ(r["vPutBlock"][2]["nPosY"], 2);
    // The legend's "common": 3 is expected to become a reference with source 1 and number 3, with
    // all 11 inherit flags set.
    EXPECT_EQ(r["vPutBlock"][2]["nInheritSrc"], 1);
    EXPECT_EQ(r["vPutBlock"][2]["nInheritNo"], 3);
    EXPECT_EQ(r["vPutBlock"][2]["vInherit"], std::vector<int>(11, 1));
    ASSERT_EQ(r["vPutChara"].size(), 1u);
    // '@' is in row 1, so the character lies on the second row.
    EXPECT_EQ(r["vPutChara"][0]["nPosY"], 1);
    EXPECT_EQ(r["vPutChara"][0]["nCarryItemNo"], -1);
    // The record's own placements come first.
    ASSERT_EQ(r["vPutItem"].size(), 2u);
    EXPECT_EQ(r["vPutItem"][0]["nImageNo"], 2);
    EXPECT_EQ(r["vPutItem"][1]["nPosX"], 2);
}

TEST_F(StageTool, MapFaultsNameTheirPlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Rows and columns count from 0: the 'x' in ".x" of the second row is row 1, column 1.
    const Case cases[] = {
        {R"({"record": {}, "legend": {}, "map": ["..", ".x"]})", "map row 1 column 1: \"x\" is not in the legend"},
        {R"({"record": {}, "legend": {"x": {"vShots": {}}}, "map": ["x"]})", "vShots is not"},
        {R"({"record": {}, "legend": {"x": {"vPutBlock": {"common": 0}}}, "map": ["x"]})", "common must be"},
        {R"({"record": {}, "map": [3]})", "map row 0 is not a string"},
        {R"({"record": {}})", "not a JSON object with a \"record\" and a \"map\""},
        {R"({"record": {"nWidth": 3, "nHeight": 2}, "legend": {"#": {"vPutBlock": {}}}, "map": ["...", "...#"]})",
         "map row 1 column 3: \"#\" lies outside the stage's 3 x 2 blocks"},
        {R"({"record": {"nWidth": 5000, "nHeight": 5000}, "legend": {}, "map": []})",
         "the stage is 5000 x 5000 blocks: a stage has 1..4194304 cells"},
    };
    for (const Case& c : cases) {
        test::WriteText(dir.Path() / "bad.json", c.json);
        EXPECT_EQ(Run("stage bad.json bad.stg4_840"), 1) << c.json;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A failing stage must write no output file at all.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bad.stg4_840"));
    }
}

}  // namespace
}  // namespace ulv
