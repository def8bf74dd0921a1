// The play record, the player's save files and their operations.
#include "TestGameData.h"
#include "data/EntryFixture.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace ulv {
namespace {

using test::FileBytes;
namespace fs = std::filesystem;

// The play record's fields in file order, each as name, width in bytes and the first version that
// stores it (0 for every version); test::Columns writes a column only when the file's version
// reaches it, which is why a version-753 file has no bMSP and reads back bMapStartPos 0.
const std::vector<test::Column> kRecordColumns = {
    {"bCarried", 4, 0},  {"nMapX", 4, 0},        {"nMapY", 4, 0},        {"o4", 4, 0},          {"o5", 4, 0},
    {"bMSP", 4, 758},    {"nMSX", 4, 758},       {"nMSY", 4, 758},       {"nMapStageNo", 4, 0}, {"nStageNo", 4, 0},
    {"nLivesInit", 4, 0}, {"nLives", 4, 0},      {"sc", 4, 0},           {"tot", 4, 0},         {"best", 4, 0},
    {"tl", 4, 0},        {"pt", 4, 0},           {"nSumHP", 4, 182},     {"nSumSP", 4, 182},    {"o20", 4, 0},
    {"bgm", 4, 0},       {"nRecOpt22", 4, 166},  {"o220", 4, 194},       {"o24", 4, 190},       {"o25", 4, 191},
    {"o26", 4, 191},     {"nChallengeOpen", 4, 0}, {"nSaveSlot", 4, 0},  {"bAutoSave", 4, 169}, {"o30", 4, 0},
    {"o31", 4, 0},       {"bStartPos", 4, 678},  {"nStartX", 4, 678},    {"nStartY", 4, 678},   {"nStartDir", 4, 679},
};

// Builds a play record file of the given version by hand, in the order the reader expects: version
// word, the columns present at that version, the strings, the saved time, the carry marks, one
// hero, one stage result, two pairs, an empty cleared list and commonVars common variables holding
// 0 to commonVars - 1.
std::vector<uint8_t> RecordFile(uint32_t version, const test::Values& v, int commonVars)
{
    FileBytes f;
    f.I32(version);
    test::Columns(f, kRecordColumns, version, v);
    // From 724 the string list has three entries, with an empty one after "base"; older files have
    // two, and the current record registers three strings.
    f.I32(version >= 724 ? 3 : 2).Str("base");
    if (version >= 724) f.Str("");
    f.Str("bob");
    // The saved time is eight 16-bit words, and tmSaved[0] reads back as the first of them.
    f.I16(2024).I16(5).I16(3).I16(15).I16(13).I16(7).I16(0).I16(0);  // 2024-05-15 13:07
    // From 501 a count of 25 carry marks follows, alternating 0 and 1; version 500 has none, and
    // the reader then gives 25 marks of 1.
    if (version >= 501) f.I32(25);
    for (int i = 0; version >= 501 && i < 25; ++i) f.I32(i % 2);
    f.I32(1).I32(5).I32(40).I32(0).I32(0).I32(0).I32(0).I32(0);  // a hero record: HP 40
    // The character's flag block is 36 bytes before 210 and 37 from 210.
    test::Chara(f, version, {{"nOperator", 0}, {"nImageNo", 1}, {"nGiant", 1}},
                std::vector<uint8_t>(version < 210 ? 36 : 37, 0));
    f.I32(1);  // one stage result
    // From 759 a stage result stores more numbers and a second string that the reader takes as the
    // stage key; older results have one string, and versions 500 and 758 read back "s1" as the
    // key.
    if (version >= 759) f.I32(4).I32(1).I32(2).I32(3).I32(4).I32(2).Str("s1").Str("key");
    else f.I32(1).I32(4).I32(1).Str("s1");
    f.I32(2).I32(2).I32(1).I32(500).I32(0).I32(2).I32(0).I32(0).I32(0);  // two pairs
    f.I32(0);                                               // no cleared flags
    // The value i is stored at index i, so a test can check that values kept their places after
    // the list was padded.
    f.I32(commonVars);
    for (int i = 0; i < commonVars; ++i) f.I32(i);
    return f.b;
}

TEST(PlayRecord, CurrentLayoutRoundTrips)
{
    EXPECT_EQ(cPlayRecord{}.Fields().Fields().size(), 35u);
    EXPECT_EQ(cPlayRecord{}.Fields().Strings().size(), 3u);
    // 1001 common variables at version 840, so the round trip shows that a list longer than 1000
    // is written back whole.
    std::vector<uint8_t> bytes = RecordFile(840, {{"nLives", 3}, {"nStartDir", 1}}, 1001);
    cPlayRecord r;
    ASSERT_TRUE(ReadRecordBytes(r, bytes));
    EXPECT_EQ(r.nLives, 3);
    EXPECT_EQ(r.nStartDir, 1);
    EXPECT_EQ(r.strRankName, "bob");
    EXPECT_EQ(r.tmSaved[0], 2024);
    ASSERT_EQ(r.vHero.size(), 1u);
    EXPECT_EQ(r.vHero[0].nCarryHP, 40);
    EXPECT_EQ(r.vHero[0].chara.nOperator, 0);
    EXPECT_EQ(r.vStageResult[0].strStageKey, "key");
    EXPECT_EQ(r.vPair[0].nBestScore, 500);
    // A byte-for-byte match means the writer emits every column, string and list in exactly the
    // layout RecordFile builds.
    EXPECT_EQ(WriteRecordBytes(r), bytes);
}

TEST(PlayRecord, OlderFiles)
{
    cPlayRecord r500;
    // Version 500 comes before the carry marks, so the loader supplies 25 marks of 1; its 1000
    // stored variables keep their places and the list is padded to 1001.
    ASSERT_TRUE(ReadRecordBytes(r500, RecordFile(500, {{"nRecOpt22", 7}}, 1000)));
    EXPECT_EQ(r500.vCarryMark, std::vector<int32_t>(25, 1));
    EXPECT_EQ(r500.vCommonVar.size(), 1001u);
    EXPECT_EQ(r500.vCommonVar[999], 999);
    // Although the file stores no cleared flags, an old file reads back one flag of 1.
    EXPECT_EQ(r500.vStageCleared, std::vector<int32_t>{1});
    EXPECT_EQ(r500.vStageResult[0].strStageKey, "s1");
    EXPECT_EQ(r500.nRecOpt22, 7);

    cPlayRecord r753;
    ASSERT_TRUE(ReadRecordBytes(r753, RecordFile(753, {{"bMSP", 1}}, 1000)));
    EXPECT_EQ(r753.vCarryMark[1], 1);
    EXPECT_EQ(r753.vCarryMark[2], 0);
    EXPECT_EQ(r753.bMapStartPos, 0);
    EXPECT_EQ(r753.vCommonVar.size(), 1001u);  // 1001 common variables: padded, never cut

    cPlayRecord r758;
    // 758 is the first version with the map start position; its 1200 common variables are kept as
    // they are, and its stage result still uses the older layout.
    ASSERT_TRUE(ReadRecordBytes(r758, RecordFile(758, {{"bMSP", 1}, {"nMSX", 4}}, 1200)));
    EXPECT_EQ(r758.bMapStartPos, 1);
    EXPECT_EQ(r758.nMapStartX, 4);
    EXPECT_EQ(r758.vCommonVar.size(), 1200u);
    EXPECT_EQ(r758.vStageResult[0].nResult3, 4);
    EXPECT_EQ(r758.vStageResult[0].strStageKey, "s1");
}

TEST(PlayerFiles, DefaultSizes)
{
    EXPECT_EQ(WriteRecordBytes(cOptionData{}).size(), 36u);
    EXPECT_EQ(WriteRecordBytes(cBootData{}).size(), 20u);
}

// Each test runs in a fresh game folder that holds the story and challenge save folders. The
// global system data, play record and slot table are reset before the test and again after it, so
// no test sees another test's state.
struct SaveFiles : ::testing::Test {
    test::TempDir game;
    fs::path old = fs::current_path();
    void SetUp() override
    {
        fs::create_directories(game.Path() / "user_data" / "story");
        fs::create_directories(game.Path() / "user_data" / "challenge");
        // The save functions resolve user_data against the working directory, so this sends every
        // save into the temporary folder; TearDown switches back before the folder is removed.
        fs::current_path(game.Path());
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
    }
    void TearDown() override
    {
        fs::current_path(old);
        SystemData() = cSystemData{};
        PlayRecord() = cPlayRecord{};
        StorySlots() = cStorySlots{};
    }
    // Slot index n is stored in file number n + 1, so index 0 is Story01.dat.
    fs::path Story(int n) { return game.Path() / "user_data" / "story" / Format("Story%02d.dat", n); }
};

// Indices 0 to 98 map to Story01 to Story99; 99 and -1 are refused without writing a file.
TEST_F(SaveFiles, SlotsAreNumberedFromOneAndOutsideSlotsAreRefused)
{
    PlayRecord().nTotalScore = 1234;
    ASSERT_TRUE(SaveStory(0));
    ASSERT_TRUE(SaveStory(98));
    EXPECT_TRUE(fs::exists(Story(1)));
    EXPECT_TRUE(fs::exists(Story(99)));
    EXPECT_FALSE(SaveStory(99));
    EXPECT_FALSE(SaveStory(-1));
    EXPECT_FALSE(fs::exists(Story(100)));

    StorySlots() = cStorySlots{};
    PlayRecord().nTotalScore = 5;
    // The scan fills used[] and the slot dates from the files alone; used[] is indexed by slot
    // index, so Story99 shows in used[98].
    ScanStorySlots();
    EXPECT_EQ(PlayRecord().nTotalScore, 5);  // scanning never touches the live record
    EXPECT_EQ(StorySlots().used[0], 1);
    EXPECT_EQ(StorySlots().used[1], 0);
    EXPECT_EQ(StorySlots().used[98], 1);
    EXPECT_EQ(StorySlots().DateText(1), "");
    EXPECT_EQ(StorySlots().DateText(0).size(), 17u);

    ASSERT_TRUE(LoadStory(0));
    EXPECT_EQ(PlayRecord().nTotalScore, 1234);
}

// Slot index 3 has no file at first; a five-byte file is then written to Story04.dat, which is the
// file for that same index.
TEST_F(SaveFiles, MissingOrDamagedSavesFailAndLeaveTheRecord)
{
    PlayRecord().nTotalScore = 9;
    EXPECT_FALSE(LoadStory(3));
    test::WriteText(Story(4), "\x48\x03\x00\x00\x01");
    EXPECT_FALSE(LoadStory(3));
    EXPECT_FALSE(LoadChallenge());
    EXPECT_EQ(PlayRecord().nTotalScore, 9);
    ScanStorySlots();
    // A damaged file does not count as a used slot.
    EXPECT_EQ(StorySlots().used[3], 0);
}

// Loading applies the lives rule of the play kind and clamps fields that are out of range: a
// negative nMapX becomes 0, and vPair is sized to nChallengeStages.
TEST_F(SaveFiles, LivesRuleAndConsistencyPass)
{
    // Every play kind starts with 3 lives and none has infinite lives except story, which is set
    // on the next lines.
    SystemData().vLivesInfinite.assign(4, 0);
    SystemData().vLivesInit.assign(4, 3);
    SystemData().vLivesInfinite[PLAYKIND_STORY] = 1;
    SystemData().nChallengeStages = 3;
    PlayRecord().nLives = 2;
    PlayRecord().nMapX = -4;
    ASSERT_TRUE(SaveStory(0));
    ASSERT_TRUE(LoadStory(0));
    EXPECT_EQ(PlayRecord().nLives, kUnlimitedLives);
    EXPECT_EQ(PlayRecord().nLivesInit, kUnlimitedLives);
    EXPECT_EQ(PlayRecord().nMapX, 0);
    EXPECT_EQ(PlayRecord().vPair.size(), 3u);
    // The project has since limited the lives of the story.
    SystemData().vLivesInfinite[PLAYKIND_STORY] = 0;
    // The file now holds kUnlimitedLives, and loading it while story lives are limited gives
    // vLivesInit's 3.
    ASSERT_TRUE(SaveStory(0));
    ASSERT_TRUE(LoadStory(0));
    EXPECT_EQ(PlayRecord().nLives, 3);

    PlayRecord().nLives = kUnlimitedLives;
    ASSERT_TRUE(SaveChallenge());
    // Setting nLives to 0 before loading shows that the 3 comes from the file under the rule:
    // challenge lives are not infinite, so the stored unlimited value is replaced.
    PlayRecord().nLives = 0;
    ASSERT_TRUE(LoadChallenge());
    EXPECT_EQ(PlayRecord().nLives, 3);
}

TEST_F(SaveFiles, AFailedSaveLeavesTheOldSaveIntact)
{
    PlayRecord().nTotalScore = 1;
    ASSERT_TRUE(SaveStory(0));
    const std::string before = test::ReadText(Story(1));
    // The temporary file of the next save cannot be created.
    fs::create_directory(Story(1).string() + ".tmp" + std::to_string(getpid()));
    PlayRecord().nTotalScore = 2;
    EXPECT_FALSE(SaveStory(0));
    EXPECT_EQ(test::ReadText(Story(1)), before);
    ASSERT_TRUE(LoadStory(0));
    EXPECT_EQ(PlayRecord().nTotalScore, 1);
}

}  // namespace
}  // namespace ulv
