// ulvoran-data, run as a program on files in a scratch folder.
#include "TestGameData.h"
#include "data/FileBytes.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"
#include "data/SystemFixture.h"
#include "gfx/SystemSurfaces.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built tool through the shell inside a fresh scratch folder, so relative file names
// resolve there. It keeps standard output and error as text for the assertions. Run gives the exit
// status, or -1 when the tool did not exit normally.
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
    // Version 700 is older than the player's 840. The dump shows the record after the corrections
    // for old files, not the raw stored values.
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
    // Version 827 and a count of 130 entries, each with the same fields. The dump shows only 128
    // of them.
    f.I32(827).I32(130);
    for (int i = 0; i < 130; ++i) f.I32(1).I32(5).I32(3).Str(GameText("剣")).Str("").Str("").I32(0);
    Write("swords.bin", f.b);
    // The name swords.bin gives no kind, so --kind names the list. An unknown name without it is
    // refused with status 2.
    ASSERT_EQ(Run("dump swords.bin --kind SwordType"), 0) << err;
    j = json::parse(out);
    EXPECT_EQ(j["record"].size(), 128u);
    EXPECT_EQ(j["record"][0]["strName"], "剣");
    EXPECT_EQ(j["record"][0]["nDbOpt"], 5);
}

TEST_F(DataTool, DumpThenBuildGivesTheSameBytes)
{
    // The lists carry edge values: a negative pattern, -1, INT32_MAX and bytes that are not CP932.
    // Each file must come back byte for byte after dump and build.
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
    // ForEachList hands over each list with its file name. Each list is written and queued for the
    // round trip.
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
    // A missing file fails with status 1 and the player's load failure message. The tool's reason
    // follows in parentheses.
    EXPECT_EQ(Run("dump Bgm.dat"), 1);
    EXPECT_EQ(err, "Bgm.dat の読み込みに失敗しました！\n(missing)\n");
    // Only a version field is written. The message reports it as 841, one above the player's 840.
    Write("System.dat", {0x49, 0x03, 0, 0});
    EXPECT_EQ(Run("dump System.dat"), 1);
    EXPECT_EQ(err, "System.dat の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。\n"
                   "(version 841 is newer than this player (840))\n");
    // A supported version is followed by a list count of 2147483647 with nothing after it. The
    // loader refuses it, naming the count, its byte position and the 0 bytes left.
    Write("Sound.dat", {0x48, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(Run("dump Sound.dat"), 1);
    EXPECT_EQ(err, "Sound.dat の読み込みに失敗しました！\n(list count 2147483647 at byte 4 does not fit the 0 bytes left)\n");
}

TEST_F(DataTool, BadRequestsAreRefusedWithAMessage)
{
    Write("thing.bin", {0x48, 0x03, 0, 0});
    // Status 2 marks a request the tool cannot act on. Status 1 marks a file that fails to load or
    // build.
    EXPECT_EQ(Run("dump thing.bin"), 2);
    EXPECT_NE(err.find("unknown file kind"), std::string::npos);
    test::WriteText(dir.Path() / "a.json", R"({"kind": "System.dat", "record": {"nFps": 60}})");
    EXPECT_EQ(Run("build a.json System.dat"), 1);
    EXPECT_NE(err.find("unknown key nFps"), std::string::npos) << err;
    // A refused build leaves no output file behind.
    EXPECT_FALSE(fs::exists(dir.Path() / "System.dat"));
    test::WriteText(dir.Path() / "b.json", "{not json");
    EXPECT_EQ(Run("build b.json System.dat"), 1);
    test::WriteText(dir.Path() / "c.json", R"({"kind": "Sound.dat", "record": [{"nSoundOpt": "x"}]})");
    EXPECT_EQ(Run("build c.json Sound.dat"), 1);
    // The error names the bad value's place as a path into the record.
    EXPECT_NE(err.find("record[0].nSoundOpt"), std::string::npos) << err;
}

TEST_F(DataTool, AWriteThatRunsOutOfDiskSpaceSaysTheDiskIsFull)
{
    // /dev/full refuses every write with "no space left on device".
    test::WriteText(dir.Path() / "s.json", R"({"kind": "System.dat", "version": 840, "record": {}})");
    EXPECT_EQ(Run("build s.json /dev/full"), 1);
    EXPECT_EQ(err, "ulvoran-data build: cannot write /dev/full: the disk is full\n");
}

TEST_F(DataTool, BuildFillsWhatTheJsonLeavesOutWithTheDefaults)
{
    // Only the title is given, and build fills every other field with its default. The output must
    // therefore equal a default cSystemData with that title, written by the same writer.
    test::WriteText(dir.Path() / "s.json", R"({"kind": "System.dat", "version": 840, "record": {"strTitle": "ゲーム"}})");
    ASSERT_EQ(Run("build s.json out.dat"), 0) << err;
    cSystemData expected;
    expected.strTitle = GameText("ゲーム");
    std::vector<uint8_t> bytes = WriteRecordBytes(expected);
    EXPECT_EQ(Read("out.dat"), std::string(bytes.begin(), bytes.end()));
}


TEST_F(DataTool, EveryRecordFileKindDumpsAndBuildsBackByteForByte)
{
    cEdStage stage = test::MinimalStage();
    stage.vPutChara[0].vFlow.resize(1);
    stage.vPutChara[0].vFlow[0].nTrigger = 3;
    stage.vBackground.resize(1);
    stage.vBackground[0].strImage = GameText("空.bmp");
    cPaletteFile palette;
    palette.vItem.resize(3);
    palette.vItem[2].vCmd.resize(1);
    cWorldMap map;
    map.nWidth = 2, map.nHeight = 2, map.nShift = 1;
    map.vCell = {0, 0, 0, 0};
    map.vSpot.resize(1);
    map.vSpot[0].vEntry.resize(1);
    cPlayRecord record;
    record.vHero.resize(1);
    record.vStageResult.resize(1);
    struct File {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"a-1.stg4_003", WriteRecordBytes(stage)},     {"CommonPalette.cplt4", WriteRecordBytes(palette)},
        {"WorldMap.dat", WriteRecordBytes(map)},       {"Option.dat", WriteRecordBytes(cOptionData{})},
        {"Boot.dat", WriteRecordBytes(cBootData{})},   {"Window.dat", WriteRecordBytes(cWindowData{})},
        {"Story07.dat", WriteRecordBytes(record)},     {"Challenge.dat", WriteRecordBytes(record)},
    };
    // Each kind goes through dump and build twice. The second rebuild is compared with the first,
    // so the rebuilt file must reproduce itself under dump and build.
    for (const File& f : files) {
        // The bytes of a loaded file, as the player would write them.
        std::vector<uint8_t> bytes = f.bytes;
        Write(f.name, bytes);
        ASSERT_EQ(Run(std::string("dump ") + f.name), 0) << f.name << err;
        test::WriteText(dir.Path() / "dump.json", out);
        ASSERT_EQ(Run(std::string("build dump.json rebuilt.") + f.name), 0) << f.name << err;
        std::string rebuilt = Read(std::string("rebuilt.") + f.name);
        // The rebuilt bytes replace the file under its original name, because the tool tells the
        // kind from the name.
        Write(f.name, std::vector<uint8_t>(rebuilt.begin(), rebuilt.end()));
        ASSERT_EQ(Run(std::string("dump ") + f.name), 0) << f.name << err;
        test::WriteText(dir.Path() / "dump.json", out);
        ASSERT_EQ(Run(std::string("build dump.json again.") + f.name), 0) << f.name << err;
        EXPECT_EQ(Read(std::string("again.") + f.name), Read(std::string("rebuilt.") + f.name)) << f.name;
    }
    ASSERT_EQ(Run("dump a-1.stg4_003"), 0);
    // The image name written through GameText shows in the JSON as the same readable text.
    EXPECT_EQ(json::parse(out)["record"]["vBackground"][0]["strImage"], "空.bmp");
}

// Check exits 1 while anything is broken and 0 when every reference resolves. It exits 2 for a
// folder that is not there.
TEST_F(DataTool, CheckListsBrokenReferencesWithFileAndPlace)
{
    fs::path game = dir.Path() / "game";
    test::WriteStartableData(game / "data");
    cSystemData sd;
    sd.nChallengeStages = 1;
    test::WriteBytes(game / "data" / "System.dat", WriteRecordBytes(sd));
    test::WriteBytes(game / "data" / "stg4" / "c01-1.stg4_000", WriteRecordBytes(test::MinimalStage()));
    cDatabase db;
    db.vSound.resize(2);
    db.vSound[1].strFile = "wave\\missing.wav";
    test::WriteBytes(game / "data" / "database" / "Sound.dat", WriteDatabaseFile(db.vSound));
    cEdStage stage = test::MinimalStage();
    test::WriteBytes(game / "data" / "stg4" / "good.stg4_000", WriteRecordBytes(stage));
    EXPECT_EQ(Run("check game"), 1) << out << err;
    EXPECT_NE(out.find("broken: data\\database\\Sound.dat: [1]: wave\\missing.wav not found"), std::string::npos)
        << out;
    // The fixed pictures the player will not start without.
    EXPECT_NE(out.find("broken: picture the player needs to start: bmp\\Block.bmp not found"), std::string::npos)
        << out;
    test::WriteText(game / "wave" / "missing.wav", "RIFF");
    // Writes a placeholder for each picture the player needs, skipping the entry named E and
    // optional ones. The names are CP932 with backslashes, so they become UTF-8 with forward
    // slashes for this file system.
    for (const SurfaceDef& d : SystemSurfaceDefs()) {
        if (d.fileName == "E" || d.optional) continue;
        std::string local = Cp932ToUtf8(d.fileName);
        std::replace(local.begin(), local.end(), '\\', '/');
        test::WriteText(game / local, "BM");
    }
    EXPECT_EQ(Run("check game"), 0) << out;

    // A placed item that plays sound 5 of two, and a stage the world map names but nobody made.
    stage.vPutItem.resize(1);
    // Only two sounds exist, so number 5 is reported broken and reset to 0. The out-of-range
    // nGiant is reported as corrected instead.
    stage.vPutItem[0].nSoundNo = 5;
    stage.vPutChara[0].nGiant = 30;
    test::WriteBytes(game / "data" / "stg4" / "bad.stg4_000", WriteRecordBytes(stage));
    cWorldMap map;
    map.nWidth = 1, map.nHeight = 1;
    map.vCell = {0};
    map.vSpot.resize(1);
    map.vSpot[0].vEntry.resize(1);
    map.vSpot[0].vEntry[0].strStageFile = "gone.stg4_000";
    test::WriteBytes(game / "data" / "WorldMap.dat", WriteRecordBytes(map));
    EXPECT_EQ(Run("check game"), 1) << out;
    EXPECT_NE(out.find("broken: data/stg4/bad.stg4_000: vPutItem[0]: nSoundNo 5 outside the 2 sounds: now 0"),
              std::string::npos) << out;
    EXPECT_NE(out.find("corrected: data/stg4/bad.stg4_000: vPutChara[0]: nGiant 30 outside 1..10"), std::string::npos)
        << out;
    EXPECT_NE(out.find("broken: data\\WorldMap.dat: vSpot[0].vEntry[0]: stage data\\stg4\\gone.stg4_000 not found"),
              std::string::npos) << out;
    // The stage whose references are all valid is not mentioned at all.
    EXPECT_EQ(out.find("good.stg4_000"), std::string::npos) << out;
    EXPECT_EQ(Run("check nowhere"), 2);
}

}  // namespace
}  // namespace ulv
