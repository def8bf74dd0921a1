// ulvoran-data, run as a program on files in a scratch folder.
#include "TestGameData.h"
#include "data/FileBytes.h"
#include "data/GameText.h"
#include "data/SystemFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct DataTool : ::testing::Test {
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
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { test::WriteBytes(dir.Path() / name, bytes); }
    std::string Read(const std::string& name) { return test::ReadText(dir.Path() / name); }
};

TEST_F(DataTool, DumpShowsTheValuesAfterTheCorrectionsForOldFiles)
{
    Write("System.dat", test::SystemFile(700));
    ASSERT_EQ(Run("dump System.dat"), 0) << err;
    json j = json::parse(out);
    EXPECT_EQ(j["kind"], "System.dat");
    EXPECT_EQ(j["version"], 700);
    EXPECT_EQ(j["record"]["bWarpDiagFlyOnly"], 1);
    EXPECT_EQ(j["record"]["bSaveSlots"], 0);
    EXPECT_EQ(j["record"]["vSysText"][22], "マップへ戻る");

    // An old sword list under another name, its kind given.
    test::FileBytes f;
    f.I32(827).I32(130);
    for (int i = 0; i < 130; ++i) f.I32(1).I32(5).I32(3).Str(GameText("剣")).Str("").Str("").I32(0);
    Write("swords.bin", f.b);
    ASSERT_EQ(Run("dump swords.bin --kind SwordType"), 0) << err;
    j = json::parse(out);
    EXPECT_EQ(j["record"].size(), 128u);
    EXPECT_EQ(j["record"][0]["strName"], "剣");
    EXPECT_EQ(j["record"][0]["nDbOpt"], 5);
}

TEST_F(DataTool, DumpThenBuildGivesTheSameBytes)
{
    Write("System.dat", test::SystemFile(840));
    cDatabase db;
    db.vAnimeSet.resize(1);
    db.vAnimeSet[0].vAnime[1].nAnimeOptB = 200;
    db.vAnime.resize(2);
    db.vAnime[1].vFrame[0].nPattern = -2;
    db.vBmpCharaExc.resize(1);
    db.vBmpCharaExc[0].strFile = GameText("ボス.bmp");
    db.vSwordType.resize(1);
    db.vSwordType[0].vSwordFrame.resize(1);
    db.vEffect.resize(1);
    db.vEffect[0].nEffectOptC = -1;
    db.vCharaEffect.resize(1);
    db.vCharaEffect[0].nKind = 12;  // entry 0 keeps its kind in the file
    db.vScrEffect.resize(1);
    db.vPicture.resize(1);
    db.vSound.resize(1);
    db.vSound[0].strName = std::string("\xFF\x81", 2);  // bytes that are no CP932 text
    db.vBgm.resize(1);
    db.vBgm[0].nMusicParam = 2147483647;
    std::vector<std::string> files = {"System.dat"};
    db.ForEachList([&](const char* name, auto& list) {
        Write(name, WriteDatabaseFile(list));
        files.push_back(name);
    });
    for (const std::string& name : files) {
        ASSERT_EQ(Run("dump " + name), 0) << name << err;
        test::WriteText(dir.Path() / "dump.json", out);
        ASSERT_EQ(Run("build dump.json rebuilt.dat"), 0) << name << err;
        EXPECT_EQ(Read("rebuilt.dat"), Read(name)) << name;
    }
}

TEST_F(DataTool, LoadFailuresPrintThePlayersMessage)
{
    EXPECT_EQ(Run("dump Bgm.dat"), 1);
    EXPECT_EQ(err, "Bgm.dat の読み込みに失敗しました！\n");
    Write("System.dat", {0x49, 0x03, 0, 0});
    EXPECT_EQ(Run("dump System.dat"), 1);
    EXPECT_EQ(err, "System.dat の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。\n");
    Write("Sound.dat", {0x48, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(Run("dump Sound.dat"), 1);
    EXPECT_EQ(err, "Sound.dat の読み込みに失敗しました！\n");
}

TEST_F(DataTool, BadRequestsAreRefusedWithAMessage)
{
    Write("thing.bin", {0x48, 0x03, 0, 0});
    EXPECT_EQ(Run("dump thing.bin"), 2);
    EXPECT_NE(err.find("unknown file kind"), std::string::npos);
    test::WriteText(dir.Path() / "a.json", R"({"kind": "System.dat", "record": {"nFps": 60}})");
    EXPECT_EQ(Run("build a.json System.dat"), 1);
    EXPECT_NE(err.find("unknown key nFps"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.Path() / "System.dat"));
    test::WriteText(dir.Path() / "b.json", "{not json");
    EXPECT_EQ(Run("build b.json System.dat"), 1);
    test::WriteText(dir.Path() / "c.json", R"({"kind": "Sound.dat", "record": [{"nSoundOpt": "x"}]})");
    EXPECT_EQ(Run("build c.json Sound.dat"), 1);
    EXPECT_NE(err.find("record[0].nSoundOpt"), std::string::npos) << err;
}

TEST_F(DataTool, BuildFillsWhatTheJsonLeavesOutWithTheDefaults)
{
    test::WriteText(dir.Path() / "s.json", R"({"kind": "System.dat", "version": 840, "record": {"strTitle": "ゲーム"}})");
    ASSERT_EQ(Run("build s.json out.dat"), 0) << err;
    cSystemData expected;
    expected.strTitle = GameText("ゲーム");
    std::vector<uint8_t> bytes = WriteRecordBytes(expected);
    EXPECT_EQ(Read("out.dat"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace ulv
