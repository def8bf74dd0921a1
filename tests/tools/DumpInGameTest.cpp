// ulvoran-data dump in a game: the record as the player holds it after
// loading it there, against the record as stored.
#include "TestGameData.h"
#include "data/PlayRecord.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct DumpInGame : ::testing::Test {
    test::TempDir dir;
    fs::path game = dir.Path() / "game";
    std::string out, err;

    DumpInGame()
    {
        test::WriteStartableData(game / "data");
        // An enemy of the common palette with 300 HP.
        cPaletteFile palette;
        palette.vChara.resize(2);
        palette.vChara[1].nMaxHP = 300;
        test::WriteBytes(game / "data" / "CommonPalette.cplt4", WriteRecordBytes(palette));
    }

    int Run(const std::string& args)
    {
        std::string cmd = "cd '" + dir.Path().string() + "' && '" ULVORAN_DATA_TOOL "' " + args + " > out.txt 2> err.txt";
        int status = std::system(cmd.c_str());
        out = test::ReadText(dir.Path() / "out.txt");
        err = test::ReadText(dir.Path() / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    json Record() { return json::parse(out)["record"]; }
};

// A stage whose placement 1 is an enemy that takes its HP (group 23) from
// entry 1 of the common palette and stores 5 itself.
cEdStage StageWithInheritingEnemy()
{
    cEdStage stage = test::MinimalStage();
    cEdChara enemy;
    enemy.nOperator = 1;
    enemy.nImageNo = 2;
    enemy.nCarryItemNo = -1;
    enemy.nMaxHP = 5;
    enemy.nInheritSrc = PAL_COMMON;
    enemy.nInheritNo = 1;
    enemy.vInherit[23] = 1;
    stage.vPutChara.push_back(enemy);
    return stage;
}

TEST_F(DumpInGame, AStageInItsGameShowsTheHpItInheritsAndStoredShowsItsOwn)
{
    test::WriteBytes(game / "data" / "stg4" / "e.stg4_840", WriteRecordBytes(StageWithInheritingEnemy()));
    // The game folder is found from the file inside it; "e.stg4" is its newest version.
    for (const char* file : {"game/data/stg4/e.stg4_840", "game/data/stg4/e.stg4"}) {
        ASSERT_EQ(Run(std::string("dump ") + file), 0) << file << err;
        EXPECT_EQ(Record()["vPutChara"][1]["nMaxHP"], 300) << file;
        EXPECT_EQ(json::parse(out)["version"], 840);
    }
    ASSERT_EQ(Run("dump game/data/stg4/e.stg4_840 --stored"), 0) << err;
    EXPECT_EQ(Record()["vPutChara"][1]["nMaxHP"], 5);

    // A stage outside the game, dumped in it.
    test::WriteBytes(dir.Path() / "e.stg4_840", WriteRecordBytes(StageWithInheritingEnemy()));
    ASSERT_EQ(Run("dump e.stg4_840"), 0) << err;
    EXPECT_EQ(Record()["vPutChara"][1]["nMaxHP"], 5);
    ASSERT_EQ(Run("dump e.stg4_840 --game game"), 0) << err;
    EXPECT_EQ(Record()["vPutChara"][1]["nMaxHP"], 300);
    EXPECT_EQ(Run("dump e.stg4_840 --game game --stored"), 2);
    EXPECT_EQ(Run("dump e.stg4_840 --game nowhere"), 2);
    EXPECT_NE(err.find("is not a game folder"), std::string::npos) << err;
}

TEST_F(DumpInGame, AStageWithAWrongEndMarkerIsRefusedWithThePlayersMessage)
{
    std::vector<uint8_t> bytes = WriteRecordBytes(test::MinimalStage());
    bytes[bytes.size() - 1] ^= 0x40;
    test::WriteBytes(game / "data" / "stg4" / "bad.stg4_840", bytes);
    EXPECT_EQ(Run("dump game/data/stg4/bad.stg4_840"), 1);
    EXPECT_EQ(err, "ステージファイル data/stg4/bad.stg4_840 が破損しています！\n");
    EXPECT_EQ(out, "");
    // As stored, the record itself reads.
    EXPECT_EQ(Run("dump game/data/stg4/bad.stg4_840 --stored"), 0) << err;
}

TEST_F(DumpInGame, ASaveGetsTheConsistencyPassAgainstTheWorldMapAndTheProject)
{
    cWorldMap map;
    map.nWidth = 2, map.nHeight = 2, map.nShift = 1;
    map.nStartX = 1, map.nStartY = 0;
    map.vCell = {0, 0, 0, 0};
    map.vSpot.resize(1);
    map.vSpot[0].vEntry.resize(1);
    test::WriteBytes(game / "data" / "WorldMap.dat", WriteRecordBytes(map));
    cSystemData sd;
    sd.nChallengeStages = 3;
    test::WriteBytes(game / "data" / "System.dat", WriteRecordBytes(sd));
    cPlayRecord rec;
    rec.nMapX = 7;  // off the 2 x 2 map
    rec.nMapY = 1;
    rec.nChallengeOpen = 50;
    test::WriteBytes(game / "user_data" / "challenge" / "Challenge.dat", WriteRecordBytes(rec));

    ASSERT_EQ(Run("dump game/user_data/challenge/Challenge.dat"), 0) << err;
    json r = Record();
    EXPECT_EQ(r["nMapX"], 1);
    EXPECT_EQ(r["nMapY"], 1);
    EXPECT_EQ(r["nChallengeOpen"], 3);
    EXPECT_EQ(r["vPair"].size(), 3u);
    ASSERT_EQ(Run("dump game/user_data/challenge/Challenge.dat --stored"), 0) << err;
    r = Record();
    EXPECT_EQ(r["nMapX"], 7);
    EXPECT_EQ(r["nChallengeOpen"], 50);
}

}  // namespace
}  // namespace ulv
