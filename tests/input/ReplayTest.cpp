// Replay recordings (run-length recording and playback), the replay file
// (its bytes, its refusals) and the default name of a saved replay.
#include "TestGameData.h"
#include "core/Process.h"
#include "core/Report.h"
#include "input/Replay.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

// One frame's direction and button words; the defaulted == lets a whole playback be compared with
// the recorded frames.
struct Words {
    uint16_t dir, buttons;
    bool operator==(const Words&) const = default;
};

// Rewinds first, so the result holds every frame from the start until PlayBackFrame returns false.
std::vector<Words> PlayAll(cReplayRecording& rec)
{
    std::vector<Words> out;
    uint16_t d = 0, b = 0;
    rec.Rewind();
    while (rec.PlayBackFrame(d, b)) out.push_back({d, b});
    return out;
}

TEST(ReplayRecording, RecordsRunsOfEqualWordsAndPlaysThemBackFrameByFrame)
{
    struct Case {
        const char* name;
        std::vector<Words> frames;
        std::vector<uint16_t> dirValues;
        std::vector<int32_t> dirRuns;
        std::vector<uint16_t> buttonValues;
        std::vector<int32_t> buttonRuns;
    };
    std::vector<Words> held(300, Words{0, 1});
    std::vector<Words> changing;
    // Direction alternates 1, 2 and buttons count 0..5, so no frame repeats either word and every
    // run has length 1.
    for (uint16_t i = 0; i < 6; ++i) changing.push_back({static_cast<uint16_t>(i % 2 ? 2 : 1), i});
    const Case cases[] = {
        {"a button held for 300 frames is one run of 300", held, {0}, {300}, {1}, {300}},
        {"input changing every frame gives a run per frame", changing, {1, 2, 1, 2, 1, 2}, {1, 1, 1, 1, 1, 1},
         {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}},
        {"the first frame starts both lists", {{8, 0}}, {8}, {1}, {0}, {1}},
        {"the two words run independently",
         {{2, 0}, {2, 1}, {2, 1}, {0, 1}},
         {2, 0},
         {3, 1},
         {0, 1},
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cReplayRecording rec;
        for (const Words& w : c.frames) rec.RecordFrame(w.dir, w.buttons);
        EXPECT_EQ(rec.vDirValue, c.dirValues);
        EXPECT_EQ(rec.vDirRun, c.dirRuns);
        EXPECT_EQ(rec.vButtonValue, c.buttonValues);
        EXPECT_EQ(rec.vButtonRun, c.buttonRuns);
        EXPECT_EQ(rec.Frames(), static_cast<int64_t>(c.frames.size()));
        EXPECT_EQ(PlayAll(rec), c.frames);
        // After the end PlayBackFrame keeps returning false and writes 0 to both words; starting
        // both at 7 shows they are written.
        uint16_t d = 7, b = 7;
        EXPECT_FALSE(rec.PlayBackFrame(d, b)) << "the end stays the end";
        EXPECT_EQ(d, 0);
        EXPECT_EQ(b, 0);
    }
}

TEST(ReplayRecording, PlaybackEndsWhereTheShorterListEnds)
{
    // Direction runs for 2 frames, buttons for 5: the replay ends after 2.
    cReplayRecording rec;
    // Lists set directly with unequal totals: direction 2 frames, buttons 3 + 2 = 5.
    rec.vDirValue = {2};
    rec.vDirRun = {2};
    rec.vButtonValue = {1, 0};
    rec.vButtonRun = {3, 2};
    EXPECT_EQ(PlayAll(rec), (std::vector<Words>{{2, 1}, {2, 1}}));
    EXPECT_EQ(rec.Frames(), 2);
}

TEST(ReplayRecording, ResetEmptiesTheListsAndKeepsTheSeed)
{
    cReplayRecording rec;
    rec.dwSeed = 99;
    rec.RecordFrame(1, 1);
    uint16_t d, b;
    // One playback step moves the read position, so the check after Reset shows the index rewound
    // to 0.
    rec.PlayBackFrame(d, b);
    rec.Reset();
    EXPECT_TRUE(rec.vDirValue.empty() && rec.vButtonValue.empty() && rec.vDirRun.empty() && rec.vButtonRun.empty());
    EXPECT_EQ(rec.nDirIndex, 0);
    // Reset clears the lists and the index but not dwSeed.
    EXPECT_EQ(rec.dwSeed, 99u);
}

// Seed 0x01020304; directions: right for 3 frames; buttons: none for 1
// frame, button 1 for 2.
const std::vector<uint8_t> kRecordingFile = {
    0x48, 0x03, 0x00, 0x00,  // version 840
    0x01, 0x00, 0x00, 0x00,  // one field
    0x04, 0x03, 0x02, 0x01,  // the seed
    0x00, 0x00, 0x00, 0x00,  // no strings
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00,                          // direction values
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,              // button values
    0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,              // direction runs
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // button runs
};

TEST(ReplayRecording, FileLayoutIsTheSeedThenFourCountedLists)
{
    cReplayRecording rec;
    rec.dwSeed = 0x01020304;
    // Three frames give direction runs {3} and button runs {1, 2}, the lists the byte table holds.
    rec.RecordFrame(2, 0);
    rec.RecordFrame(2, 1);
    rec.RecordFrame(2, 1);
    EXPECT_EQ(WriteRecordBytes(rec), kRecordingFile);

    cReplayRecording back;
    ASSERT_TRUE(ReadRecordBytes(back, kRecordingFile));
    EXPECT_EQ(back.dwSeed, 0x01020304u);
    EXPECT_EQ(PlayAll(back), (std::vector<Words>{{2, 0}, {2, 1}, {2, 1}}));
}

TEST(ReplayRecording, DamagedCountsAndRunsAreRefused)
{
    // Offsets into kRecordingFile.
    constexpr size_t kDirCount = 16, kButtonCount = 22, kDirRunCount = 30, kFirstDirRun = 34, kButtonRunCount = 38;
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
        const char* problem;
    } cases[] = {
        {"a negative count", kDirCount, -1, "count -1"},
        {"a count larger than the file", kButtonCount, 0x40000000, "does not fit"},
        {"more run lengths than values", kDirRunCount, 2, ""},
        {"fewer run lengths than values", kButtonRunCount, 1, ""},
        {"a run of no frames, which would never advance", kFirstDirRun, 0, "run 0 lasts 0 frames"},
        {"a negative run", kFirstDirRun, -5, "lasts -5 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = kRecordingFile;
        // Writes value little-endian over the four bytes at the offset.
        for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
        cReplayRecording rec;
        EXPECT_FALSE(ReadRecordBytes(rec, bytes));
        // An empty problem string matches any message, so those cases only check that the read is
        // refused.
        EXPECT_NE(LastReadProblem().find(c.problem), std::string::npos) << LastReadProblem();
    }
}

struct ReplayFileTest : ::testing::Test {
    cEdStage stage = test::MinimalStage();
    cReplayRecording rec;
    cPlayRecord snapshot;

    // The stage's record bytes exactly as Write produces them, handed to WriteReplayBytes as the
    // stage part.
    std::vector<uint8_t> StageRecord() const
    {
        ByteWriter w;
        stage.Write(w);
        return w.Data();
    }
    void SetUp() override
    {
        stage.nWidth = 31;
        rec.dwSeed = 1234;
        // 50 frames: direction 2 for the first 20, then 0; button 1 on every seventh frame. Width
        // 31, seed 1234 and the snapshot values are marks that show each part was read back.
        for (int i = 0; i < 50; ++i) rec.RecordFrame(i < 20 ? 2 : 0, i % 7 == 0 ? 1 : 0);
        snapshot.nLives = 7;
        snapshot.vCommonVar[5] = 42;
    }
};

TEST_F(ReplayFileTest, HoldsTheStageTheRecordingAndTheStartState)
{
    const std::vector<uint8_t> bytes = WriteReplayBytes(StageRecord(), rec, snapshot);
    // The stage comes first, exactly as a stage file holds it.
    const std::vector<uint8_t> stageFile = WriteRecordBytes(stage);
    ASSERT_GT(bytes.size(), stageFile.size());
    // The replay starts with the same bytes a stage file holds, which lets stage readers open it.
    EXPECT_TRUE(std::equal(stageFile.begin(), stageFile.end(), bytes.begin()));

    cReplayFile back;
    ASSERT_TRUE(ReadReplayBytes(bytes, back, nullptr)) << LastReadProblem();
    EXPECT_EQ(back.stage.nWidth, 31);
    EXPECT_EQ(back.recording.dwSeed, 1234u);
    EXPECT_EQ(back.recording.vDirRun, rec.vDirRun);
    EXPECT_EQ(back.recording.vButtonValue, rec.vButtonValue);
    EXPECT_TRUE(back.bSnapshot);
    EXPECT_EQ(back.snapshot.nLives, 7);
    EXPECT_EQ(back.snapshot.vCommonVar[5], 42);
}

TEST_F(ReplayFileTest, ShortNewerOrHeroLessFilesAreRefused)
{
    const std::vector<uint8_t> good = WriteReplayBytes(StageRecord(), rec, snapshot);
    std::vector<uint8_t> newer = good;
    // Byte 0 is the low byte of the version word.
    newer[0] = 0x49;  // version 841
    cEdStage heroLess = stage;
    heroLess.vPutChara.clear();
    ByteWriter w;
    heroLess.Write(w);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"cut inside the stage", {good.begin(), good.begin() + 100}, "the stage"},
        {"cut inside the start state", {good.begin(), good.end() - 8}, "the start state"},
        {"from a newer program", newer, "newer"},
        {"a stage without a hero", WriteReplayBytes(w.Data(), rec, snapshot), "no hero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cReplayFile back;
        EXPECT_FALSE(ReadReplayBytes(c.bytes, back, nullptr));
        EXPECT_NE(LastReadProblem().find(c.problem), std::string::npos) << LastReadProblem();
    }
}

TEST_F(ReplayFileTest, AStageFileReaderReadsTheReplaysStageAndIgnoresTheRest)
{
    // Opening a replay as a stage for free play plays its stage.
    cEdStage read;
    ASSERT_TRUE(ReadStageBytes(WriteReplayBytes(StageRecord(), rec, snapshot), read, nullptr));
    EXPECT_EQ(read.nWidth, 31);
    // The stage read this way still has its hero.
    EXPECT_EQ(read.FindHero(), 0);
}

TEST_F(ReplayFileTest, AReplayOpensAsAStageWithItsEndMarkerCheckedWhereTheStageEnds)
{
    // The file ends with the start state, whose last word is no end marker.
    test::TempDir dir;
    const std::string path = dir / "run.rpl4_840";
    std::vector<uint8_t> bytes = WriteReplayBytes(StageRecord(), rec, snapshot);
    test::WriteBytes(path, bytes);
    // The end marker is looked for where the stage record ends, not at the end of the file.
    EXPECT_TRUE(CheckStageEndMarker(path));
    // Free play opens it as a stage.
    CurrentStage() = cEdStage{};
    ASSERT_TRUE(LoadStage(path, false));
    EXPECT_EQ(CurrentStage().nWidth, 31);
    CurrentStage() = cEdStage{};

    // The marker closes the stage record: damaging it damages the stage.
    const size_t marker = WriteRecordBytes(stage).size() - 4;
    bytes[marker] ^= 0xFF;
    test::WriteBytes(path, bytes);
    std::vector<std::string> boxes;
    // Failures surface through the error box handler; it is captured here and restored to nullptr
    // afterwards.
    SetErrorBoxHandler([&](const std::string& t) { boxes.push_back(t); });
    EXPECT_FALSE(CheckStageEndMarker(path));
    SetErrorBoxHandler(nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    // A bad marker also raises one close request.
    EXPECT_TRUE(TakeCloseRequest());
}

TEST(DefaultReplayName, StageNameDateAndTimeThenTheFirstFreeNumber)
{
    std::tm now{};
    now.tm_year = 2024 - 1900;
    // tm_mon counts months from 0, so 2 prints as 03.
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 9;
    now.tm_min = 7;
    std::set<std::string> taken;
    auto exists = [&](const std::string& p) { return taken.count(p) > 0; };

    const std::string first = DefaultReplayName("data\\stg4\\c01-1.stg4_840", nullptr, now, exists);
    // Built from the stage file's stem, then date and time, in user_data\rpl4 with the rpl4_840
    // extension.
    EXPECT_EQ(first, "user_data\\rpl4\\c01-1__2024__03_05__09_07.rpl4_840");
    taken.insert(first);
    const std::string second = DefaultReplayName("data\\stg4\\c01-1.stg4_840", nullptr, now, exists);
    // A taken name gets " (2)", then " (3)": the first number not yet used.
    EXPECT_EQ(second, "user_data\\rpl4\\c01-1__2024__03_05__09_07 (2).rpl4_840") << "saved twice in a minute";
    taken.insert(second);
    EXPECT_EQ(DefaultReplayName("data\\stg4\\c01-1.stg4_840", nullptr, now, exists),
              "user_data\\rpl4\\c01-1__2024__03_05__09_07 (3).rpl4_840");

    const cReplayChallenge challenge{3, 2};
    // Forward slashes in the stage path work too; challenge {3, 2} adds "_c003_2" after the stem.
    EXPECT_EQ(DefaultReplayName("data/stg4/c03-1.stg4_840", &challenge, now, exists),
              "user_data\\rpl4\\c03-1_c003_2__2024__03_05__09_07.rpl4_840");
    // An empty stage path gives an empty name, and so does the case where every numbered name is
    // taken.
    EXPECT_EQ(DefaultReplayName("", nullptr, now, exists), "");
    EXPECT_EQ(DefaultReplayName("a.stg4", nullptr, now, [](const std::string&) { return true; }), "")
        << "every number up to 999 taken";
}

}  // namespace
}  // namespace ulv
