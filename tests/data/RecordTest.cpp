/*
 * Tests the generic record format: a version word, a count of fixed fields followed by their
 * little-endian bytes, then a count of strings, each stored as length + 1, its characters and a
 * NUL, with an empty one stored as only the length word 1. Sample registers its fields through
 * Describe, some only from a given version and two old words that are read and dropped. The tests
 * write with WriteRecordBytes and read with ReadRecordBytes, and feed in older, newer and damaged
 * files to check the reasons given in LastReadProblem, g_nFileVersion and g_bNewerFile. They also
 * cover file loading and saving, the JSON mapping by field name, and the rule that a damaged file
 * never raises a close request.
 */
#include "data/Record.h"
#include "data/RecordJson.h"

#include "core/Process.h"
#include "core/Report.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends v lowest byte first; for example 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A record that registers nothing, so its file is the version word and two zero counts.
struct Empty : cRecord {};

// One field of every width, an array and two strings. From version 61 on the
// two 32-bit words "nOldA"/"nOldB" became doubles.
struct Sample : cRecord {
    int8_t nByte = 0;
    int16_t nShort = 0;
    int32_t nInt = 0;
    double dValue = 0;
    uint8_t bFlags[3] = {};
    // These defaults differ from zero so a test can see that the discarded old words never
    // overwrite them, and that Clear still sets them to 0.
    double dA = 1.5, dB = 2.5;
    uint16_t nLate = 7;
    std::string strName, strNote;

    // The order of the calls here is the order in the file. Discard entries are read and dropped
    // only in files up to version 60, which is why a version-840 file counts eight fields and a
    // version-60 file counts seven. A field that has a version is read only from that version on
    // and otherwise keeps its default.
    void Describe(cFieldList& f) override
    {
        f.Field("nByte", nByte);
        f.Field("nShort", nShort);
        f.Field("nInt", nInt);
        f.Field("dValue", dValue);
        f.Field("bFlags", bFlags);
        f.Discard("nOldA", 4, 1, 0, 60);
        f.Discard("nOldB", 4, 1, 0, 60);
        f.Field("dA", dA, 61);
        f.Field("dB", dB, 61);
        f.Field("nLate", nLate, 500);
        f.String("strName", strName);
        f.String("strNote", strNote, 100);
    }
};

// A file image made of the version word followed by the given body bytes.
Bytes FileOf(uint32_t version, std::initializer_list<uint8_t> body)
{
    Bytes b;
    Put32(b, version);
    b.insert(b.end(), body);
    return b;
}

// Clears any pending close request before and after each test, so a request raised in one test
// cannot be seen by another.
struct Records : ::testing::Test {
    void SetUp() override { TakeCloseRequest(); }
    void TearDown() override { TakeCloseRequest(); }
};

TEST_F(Records, EmptyRecordIsTwoZeroCounts)
{
    // The current version, a field count of 0 and a string count of 0.
    EXPECT_EQ(WriteRecordBytes(Empty{}), FileOf(840, {0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Records, EveryWidthAndStringIsLaidOutAsDocumented)
{
    Sample s;
    s.nByte = -2;
    s.nShort = 0x1234;
    s.nInt = -1;
    s.dValue = 1.0;
    s.bFlags[2] = 9;
    s.dA = 0.5;
    s.dB = -2.0;
    s.nLate = 0xABCD;
    s.strName = "ab";
    Bytes expected = FileOf(840, {
        8, 0, 0, 0,                    // eight fields
        0xFE,                          // nByte
        0x34, 0x12,                    // nShort
        0xFF, 0xFF, 0xFF, 0xFF,        // nInt
        0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // dValue 1.0
        0, 0, 9,                       // bFlags
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,  // dA 0.5
        0, 0, 0, 0, 0, 0, 0, 0xC0,     // dB -2.0
        0xCD, 0xAB,                    // nLate
        2, 0, 0, 0,                    // two strings
        3, 0, 0, 0, 'a', 'b', 0,       // "ab": length + 1, characters, NUL
        1, 0, 0, 0,                    // empty: length word 1, nothing after
    });
    // 0xFE is -2 in two's complement, and 0x1234 is written low byte first as 34 12.
    EXPECT_EQ(WriteRecordBytes(s), expected);

    Sample back;
    ASSERT_TRUE(ReadRecordBytes(back, expected));
    // Writing the record that was read gives the same bytes again, so nothing is lost on a read.
    EXPECT_EQ(WriteRecordBytes(back), expected);
    EXPECT_EQ(back.strName, "ab");
    EXPECT_EQ(back.bFlags[2], 9);
}

TEST_F(Records, OldVersionDiscardsChangedFieldsAndKeepsDefaults)
{
    // Version 60: five current fields, then the two old 32-bit words; no
    // nLate (500) and no strNote (100).
    Bytes file = FileOf(60, {7, 0, 0, 0, 1, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6,
                             0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22,
                             1, 0, 0, 0, 4, 0, 0, 0, 'a', '\r', 'b', 0});
    Sample s;
    uint32_t version = 0;
    // The version is reported both through the out-parameter and through the global
    // g_nFileVersion.
    ASSERT_TRUE(ReadRecordBytes(s, file, &version));
    EXPECT_EQ(version, 60u);
    EXPECT_EQ(g_nFileVersion, 60u);
    EXPECT_EQ(s.nByte, 1);
    EXPECT_EQ(s.nInt, 3);
    EXPECT_EQ(s.bFlags[2], 6);
    EXPECT_EQ(s.dA, 1.5);  // the old words were read and thrown away
    EXPECT_EQ(s.dB, 2.5);
    EXPECT_EQ(s.nLate, 7);
    EXPECT_EQ(s.strName, "ab");  // the carriage return is gone
}

TEST_F(Records, CarriageReturnsAreRemovedButLineFeedsStay)
{
    Sample s;
    s.strName = "a\r\nb";
    Sample back;
    // Carriage returns are dropped on read, so "a\r\nb" comes back as "a\nb".
    ASSERT_TRUE(ReadRecordBytes(back, WriteRecordBytes(s)));
    EXPECT_EQ(back.strName, "a\nb");
}

TEST_F(Records, NewerFileIsRefusedWithItsOwnMessage)
{
    Sample s;
    // 841 is above the player's 840, so the read fails and sets g_bNewerFile; while that flag is
    // set, LoadFailureText adds a second line to its message.
    EXPECT_FALSE(ReadRecordBytes(s, FileOf(841, {0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(g_bNewerFile, 1);
    EXPECT_EQ(LoadFailureText("data\\System.dat"),
              "data\\System.dat の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。");
    EXPECT_EQ(LastReadProblem(), "version 841 is newer than this player (840)");
    Empty e;
    // A successful read clears g_bNewerFile, and the failure text goes back to one line.
    EXPECT_TRUE(ReadRecordBytes(e, FileOf(840, {0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(g_bNewerFile, 0);
    EXPECT_EQ(LoadFailureText("data\\System.dat"), "data\\System.dat の読み込みに失敗しました！");
}

TEST_F(Records, DamagedFilesFailCleanly)
{
    Sample good;
    good.strName = "name";
    Bytes whole = WriteRecordBytes(good);
    // Every cut of a good file fails.
    for (size_t n = 0; n < whole.size(); ++n) {
        Sample s;
        // Every prefix from 0 bytes up to one byte short fails, including one too short to hold
        // the version word.
        EXPECT_FALSE(ReadRecordBytes(s, std::span(whole.data(), n))) << n;
    }
    // Counts that are negative, too large or above the fields Sample registers are refused; a
    // string length of 0 is refused too, because the format stores length + 1 even for an empty
    // string.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"field count -1", FileOf(840, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"field count 2^31-1", FileOf(840, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"more fields than registered", FileOf(840, {10, 0, 0, 0})},
        {"string count -1", FileOf(840, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"string length 2^31-1", FileOf(840, {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"string length 0", FileOf(840, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"string length -1", FileOf(840, {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        Sample s;
        EXPECT_FALSE(ReadRecordBytes(s, c.file)) << c.what;
        // Every refusal leaves a reason to report.
        EXPECT_FALSE(LastReadProblem().empty()) << c.what;
    }
    // A damaged file is a failed load with its reason, never a closed game.
    EXPECT_FALSE(TakeCloseRequest());
}

// The reasons carry the numbers that matter: the two versions, the byte offset of a bad count, and
// for a short file the offset reached and the total size; a 6-byte file ends inside the field
// count, which starts at byte 4.
TEST_F(Records, AFailedReadNamesItsProblem)
{
    struct Case {
        std::vector<uint8_t> file;
        const char* problem;
    } cases[] = {
        {FileOf(841, {0, 0, 0, 0}), "version 841 is newer than this player (840)"},
        {FileOf(840, {10, 0, 0, 0}), "field count 10 at byte 4, this record has"},
        {FileOf(840, {1, 0}), "truncated at byte 4 of 6"},
    };
    for (const Case& c : cases) {
        Sample s;
        EXPECT_FALSE(ReadRecordBytes(s, c.file));
        EXPECT_NE(LastReadProblem().find(c.problem), std::string::npos) << LastReadProblem();
    }
    Sample s;
    // A good read clears the reason left by the failed read before it.
    EXPECT_TRUE(ReadRecordBytes(s, WriteRecordBytes(s)));
    EXPECT_TRUE(LastReadProblem().empty());
}

TEST_F(Records, FailedLoadLeavesTheLiveRecordAsItWas)
{
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    Sample live;
    live.nInt = 42;
    live.strName = "kept";
    Bytes cut = WriteRecordBytes(Sample{});
    cut.resize(cut.size() - 3);
    test::WriteText(dir.Path() / "data" / "x.dat", std::string(cut.begin(), cut.end()));
    // Neither a truncated file nor a missing file changes the live record.
    EXPECT_FALSE(Load(live, "data\\x.dat"));
    EXPECT_FALSE(Load(live, "data\\missing.dat"));
    EXPECT_EQ(live.nInt, 42);
    EXPECT_EQ(live.strName, "kept");

    Sample saved;
    saved.nInt = 7;
    ASSERT_TRUE(SaveRecordFile(saved, "data\\x.dat"));
    // The path's case does not matter here: "DATA\\X.DAT" finds the file saved as data\\x.dat.
    ASSERT_TRUE(Load(live, "DATA\\X.DAT"));
    EXPECT_EQ(live.nInt, 7);
}

TEST_F(Records, LongStringsAreWrittenWhole)
{
    Sample s;
    // 20000 characters give a length word of 20001, and the read keeps every character.
    s.strName.assign(20000, 'x');
    Sample back;
    ASSERT_TRUE(ReadRecordBytes(back, WriteRecordBytes(s)));
    EXPECT_EQ(back.strName.size(), 20000u);
}

TEST_F(Records, ClearAndCopy)
{
    Sample a;
    a.nInt = 5;
    a.strNote = "n";
    Sample b;
    // CopyFrom copies the fields and the strings.
    b.CopyFrom(a);
    EXPECT_EQ(b.nInt, 5);
    EXPECT_EQ(b.strNote, "n");
    // Clear zeroes every field, including dA whose default is 1.5, and empties the strings, so it
    // does not bring back the member defaults.
    b.Clear();
    EXPECT_EQ(b.nInt, 0);
    EXPECT_EQ(b.dA, 0.0);
    EXPECT_EQ(b.strNote, "");
}

TEST_F(Records, JsonUsesFieldNamesAndRoundTrips)
{
    Sample s;
    s.nByte = -3;
    s.bFlags[1] = 200;
    s.dB = std::numeric_limits<double>::quiet_NaN();
    s.strName = "\x83\x51\x81\x5B\x83\x80";  // ゲーム
    s.strNote = "\xFF\x81";                  // bytes that are not CP932 text
    // The JSON keys are the field names, arrays become JSON arrays and strings are turned from
    // CP932 into UTF-8; comparing the written bytes shows that NaN and the non-CP932 bytes survive
    // the round trip.
    nlohmann::json j = RecordToJson(s);
    EXPECT_EQ(j["nByte"], -3);
    EXPECT_EQ(j["bFlags"], nlohmann::json({0, 200, 0}));
    EXPECT_EQ(j["strName"], "ゲーム");
    Sample back;
    std::string error;
    ASSERT_TRUE(RecordFromJson(back, j, error)) << error;
    EXPECT_EQ(WriteRecordBytes(back), WriteRecordBytes(s));

    // 200 does not fit the 8-bit nByte, an unknown key is refused and named in the error, and an
    // array of the wrong length is refused.
    EXPECT_FALSE(RecordFromJson(back, {{"nByte", 200}}, error));
    EXPECT_FALSE(RecordFromJson(back, {{"nTypo", 1}}, error));
    EXPECT_EQ(error, "unknown key nTypo");
    EXPECT_FALSE(RecordFromJson(back, {{"bFlags", {1, 2}}}, error));
}

TEST_F(Records, ASaveThatRunsOutOfDiskSpaceSaysSoAndNoOtherFailureDoes)
{
    // /dev/full refuses every write with "no space left on device"; a
    // folder that does not exist fails for another reason.
    Sample rec;
    // The disk-full note is set only for a write that runs out of space, and the next failure of
    // another kind clears it again.
    EXPECT_FALSE(SaveRecordFile(rec, "/dev/full"));
    EXPECT_EQ(DiskFullNote(), "\nディスクの空き容量が足りません。");
    EXPECT_FALSE(SaveRecordFile(rec, "/nonexistent-folder/x.dat"));
    EXPECT_EQ(DiskFullNote(), "");
}

}  // namespace
}  // namespace ulv
