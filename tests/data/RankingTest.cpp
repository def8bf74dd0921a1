// Ranking tables: where a value ranks, inserting it, the ranking file's
// layout and what loading does with a damaged one, and the clear-time text.
#include "TestUtil.h"
#include "data/FileBytes.h"
#include "data/Ranking.h"
#include "data/Record.h"

#include "core/Report.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// A table of the given order holding these values, best first.
cRankTable Table(int order, std::vector<int32_t> values)
{
    cRankTable t;
    t.nOrder = order;
    for (size_t i = 0; i < values.size() && i < t.vEntry.size(); ++i) {
        t.vEntry[i].bUsed = 1;
        t.vEntry[i].nValue = values[i];
        t.vEntry[i].strName = "p" + std::to_string(i);
    }
    return t;
}

std::vector<int32_t> Values(const cRankTable& t)
{
    std::vector<int32_t> v;
    for (const cRankEntry& e : t.vEntry)
        if (e.bUsed) v.push_back(e.nValue);
    return v;
}

const std::vector<int32_t> kFullHigh = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
const std::vector<int32_t> kFullLow = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

TEST(RankPlace, TheFirstPlaceThatIsFreeOrBeatenNeverAnEqualOne)
{
    struct Case {
        const char* name;
        int order;
        std::vector<int32_t> table;
        int32_t value;
        int place;
    } cases[] = {
        {"empty table", 0, {}, 5, 0},
        {"above every entry", 0, kFullHigh, 101, 0},
        {"between two entries", 0, kFullHigh, 95, 1},
        {"equal to an entry goes below it", 0, kFullHigh, 90, 2},
        {"equal to the last of a full table", 0, kFullHigh, 10, -1},
        {"below the last of a full table", 0, kFullHigh, 9, -1},
        {"a free place after the used ones", 0, {50, 40}, 10, 2},
        {"a lower time ranks higher", 1, kFullLow, 150, 1},
        {"an equal time goes below it", 1, kFullLow, 100, 1},
        {"a slower time than a full table", 1, kFullLow, 1000, -1},
        {"negative values still compare", 0, {0, -5}, -3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RankPlace(Table(c.order, c.table), c.value), c.place);
    }
}

TEST(RankInsert, ShiftsTheLaterPlacesDownAndKeepsTenPlaces)
{
    cRankTable t = Table(0, kFullHigh);
    InsertAt(t, 0, "new", 500);
    EXPECT_EQ(Values(t), (std::vector<int32_t>{500, 100, 90, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(t.vEntry[0].strName, "new");
    EXPECT_EQ(t.vEntry[1].strName, "p0");
    EXPECT_EQ(t.vEntry.size(), 10u);

    Insert(t, "mid", 65);
    EXPECT_EQ(Values(t), (std::vector<int32_t>{500, 100, 90, 80, 70, 65, 60, 50, 40, 30}));

    // Not ranked (-1) and places outside the table change nothing.
    const cRankTable before = t;
    InsertAt(t, -1, "x", 1000);
    InsertAt(t, 10, "x", 1000);
    Insert(t, "x", 30);  // equal to the last of a full table
    EXPECT_EQ(Values(t), Values(before));
}

TEST(ClearTime, MinutesSecondsAndHundredths)
{
    struct Case {
        int32_t t;
        const char* text;
    } cases[] = {{65432, "10:54.32"}, {999, "00:09.99"}, {599999, "99:59.99"}, {0, "00:00.00"},
                 {-40, "00:00.00"}, {6000000, "1000:00.00"}};
    for (const Case& c : cases) EXPECT_EQ(FormatClearTime(c.t), c.text) << c.t;
}

struct RankingFiles : ::testing::Test {
    test::TempDir game;
    std::optional<test::ScopedCwd> cwd;
    void SetUp() override
    {
        cwd.emplace(game.Path());
        ASSERT_TRUE(ReportOpen(game / "Report_Game.txt"));
    }
    void TearDown() override
    {
        ReportOpen("");
        cwd.reset();
    }
};

TEST_F(RankingFiles, OneFilePerPlayKindAndStageInsideItsFolder)
{
    EXPECT_EQ(RankingPath(0, "001_c01-1"), "user_data\\story\\001_c01-1.rnk4");
    EXPECT_EQ(RankingPath(1, "c01-1"), "user_data\\challenge\\c01-1.rnk4");
    EXPECT_EQ(RankingPath(2, "meadow"), "user_data\\free\\meadow.rnk4");
    // A key never leads out of the folder; replays and empty keys keep none.
    EXPECT_EQ(RankingPath(2, "..\\..\\evil"), "user_data\\free\\evil.rnk4");
    EXPECT_EQ(RankingPath(3, "c01-1"), "");
    EXPECT_EQ(RankingPath(1, ""), "");

    cRanking r = LoadRanking(1, "c01-1");  // no file yet
    EXPECT_TRUE(Values(r.vTable[0]).empty());
    EXPECT_EQ(r.vTable[RANK_CLEAR_TIME].nOrder, 1) << "the clear time ranks the lower value higher";
    Insert(r.vTable[RANK_CLEAR_TIME], "abc", 6543);
    std::filesystem::create_directories(game.Path() / "user_data" / "challenge");
    ASSERT_TRUE(SaveRanking(1, "c01-1", r));
    cRanking back = LoadRanking(1, "c01-1");
    EXPECT_EQ(Values(back.vTable[RANK_CLEAR_TIME]), std::vector<int32_t>{6543});
    EXPECT_EQ(back.vTable[RANK_CLEAR_TIME].vEntry[0].strName, "abc");
}

TEST_F(RankingFiles, TheFileLayoutAndALoadThatPutsADamagedTableInOrder)
{
    // Version, the ranking's empty generic part, two tables; the first with
    // the wrong order flag, its places out of order, a used flag of 7 and a
    // free place between used ones; the second with twelve places.
    test::FileBytes f;
    f.I32(840).I32(0).I32(0).I32(2);
    f.I32(1).I32(1).I32(0).I32(4);  // table 0: order 1 (wrong for the score), 4 places
    f.I32(2).I32(1).I32(30).I32(1).Str("ccc");
    f.I32(2).I32(0).I32(99).I32(1).Str("");
    f.I32(2).I32(7).I32(50).I32(1).Str("aaa");
    f.I32(2).I32(1).I32(40).I32(1).Str("bbb");
    f.I32(1).I32(0).I32(0).I32(12);  // table 1: twelve places of 1..12
    for (int i = 1; i <= 12; ++i) f.I32(2).I32(1).I32(i).I32(1).Str("t");
    test::WriteText(game.Path() / "user_data/free/s.rnk4", std::string(f.b.begin(), f.b.end()));

    const cRanking r = LoadRanking(2, "s");
    EXPECT_EQ(r.vTable[0].nOrder, 0);
    EXPECT_EQ(Values(r.vTable[0]), (std::vector<int32_t>{50, 40, 30}));
    EXPECT_EQ(r.vTable[0].vEntry[0].bUsed, 1);
    EXPECT_EQ(r.vTable[0].vEntry[0].strName, "aaa");
    EXPECT_EQ(r.vTable[0].vEntry.size(), 10u);
    EXPECT_EQ(Values(r.vTable[1]), (std::vector<int32_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_TRUE(Values(r.vTable[4]).empty()) << "tables the file lacks start empty";

    // Written back: five tables of ten places each, in the same layout.
    ASSERT_TRUE(SaveRanking(2, "s", r));
    const std::string bytes = test::ReadText(game.Path() / "user_data/free/s.rnk4");
    EXPECT_EQ(bytes.substr(12, 4), std::string("\x05\0\0\0", 4));
}

TEST_F(RankingFiles, ADamagedFileGivesEmptyTablesAndOneReportLine)
{
    test::WriteText(game.Path() / "user_data/challenge/c02-1.rnk4", std::string("\x48\x03\0\0\x05\0\0\0", 8));
    const cRanking r = LoadRanking(1, "c02-1");
    for (const cRankTable& t : r.vTable) EXPECT_TRUE(Values(t).empty());
    const std::string report = test::ReadText(game.Path() / "Report_Game.txt");
    EXPECT_NE(report.find("user_data\\challenge\\c02-1.rnk4 could not be read"), std::string::npos) << report;
}

TEST_F(RankingFiles, ANewEntryNeverWritesOverAFileThatCouldNotBeRead)
{
    // A ranking one byte short: its names stay in the file kept aside.
    cRanking full;
    full.vTable[0].vEntry[0].strName = "OLD";
    full.vTable[0].vEntry[0].nValue = 500;
    fs::create_directories(game.Path() / "user_data/challenge");
    ASSERT_TRUE(SaveRanking(1, "c03-1", full));
    const fs::path file = game.Path() / "user_data/challenge/c03-1.rnk4";
    std::string bytes = test::ReadText(file);
    bytes.pop_back();
    test::WriteText(file, bytes);
    cRanking fresh = LoadRanking(1, "c03-1");
    fresh.vTable[0].vEntry[0].strName = "NEW";
    fresh.vTable[0].vEntry[0].nValue = 100;
    ASSERT_TRUE(SaveRanking(1, "c03-1", fresh));
    EXPECT_EQ(test::ReadText(fs::path(file.string() + ".damaged")), bytes) << "kept as it was";
    cRanking back;
    EXPECT_TRUE(LoadRecordFile(back, RankingPath(1, "c03-1"))) << "the new file stands beside it";
    const std::string report = test::ReadText(game.Path() / "Report_Game.txt");
    EXPECT_NE(report.find("c03-1.rnk4 could not be read: kept as "), std::string::npos) << report;
}

}  // namespace
}  // namespace ulv
