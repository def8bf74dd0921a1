/*
 * Tests the report log, the error box, the trace switch, the bounds-checked vector and the game
 * random generator. The ReportLog fixture opens a fresh log in a temporary folder, sends error
 * boxes into a string and drains any pending close request; TearDown undoes all three, so no
 * handler, open log or request reaches later tests.
 */
#include "core/Checked.h"
#include "core/Process.h"
#include "core/Random.h"
#include "core/Report.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <thread>

namespace ulv {
namespace {

struct ReportLog : ::testing::Test {
    test::TempDir dir;
    std::string boxed;
    void SetUp() override
    {
        ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
        SetErrorBoxHandler([this](const std::string& t) { boxed = t; });
        TakeCloseRequest();
    }
    void TearDown() override
    {
        SetErrorBoxHandler(nullptr);
        ReportOpen("");
        TakeCloseRequest();
    }
    std::string Log() { return test::ReadText(dir.Path() / "Report_Game.txt"); }
};

TEST_F(ReportLog, LinesEndWithALineFeedAndErrorsAlsoShowABox)
{
    Report("App : ver %d", 840);
    ReportError("%s のロードに失敗！", "data\\WorldMap.dat");
    EXPECT_EQ(Log(), "App : ver 840\ndata\\WorldMap.dat のロードに失敗！\n");
    EXPECT_EQ(boxed, "data\\WorldMap.dat のロードに失敗！");
}

TEST_F(ReportLog, DataTextWithPercentSignsIsWrittenAsItStands)
{
    std::string fromData = "100%s %n %d";
    Report("%s", fromData.c_str());
    // The data text goes in through %s, so its own percent signs reach the file unchanged instead
    // of being read as conversions.
    EXPECT_EQ(Log(), "100%s %n %d\n");
}

TEST_F(ReportLog, LinesFromTwoThreadsNeverInterleave)
{
    std::string a(300, 'a'), b(300, 'b');
    auto writer = [](const std::string& s) {
        for (int i = 0; i < 200; ++i) Report("%s", s.c_str());
    };
    std::thread t1(writer, a), t2(writer, b);
    t1.join();
    t2.join();
    std::istringstream in(Log());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_TRUE(line == a || line == b);
    }
    // A line split or merged by the other thread would fail the equality check above or change
    // this count of 400.
    EXPECT_EQ(lines, 400);
}

TEST_F(ReportLog, NoTraceFileIsCreatedWhileTheTraceIsOff)
{
    test::ScopedCwd cwd(dir.Path());
    SetTraceFile("EC_Game.txt", false);
    Trace("Exit A");
    ReportTrace("also reported");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "EC_Game.txt"));
    EXPECT_EQ(Log(), "also reported\n");
}

TEST_F(ReportLog, CheckedListReportsAnIndexOutsideAndFallsBack)
{
    struct Elem {
        int a = 0;
        int b = 0;
    };
    CheckedVector<Elem> list(3);
    list[0].a = 7;
    EXPECT_EQ(list.At(2).a, 0);
    EXPECT_FALSE(TakeCloseRequest());
    EXPECT_EQ(list.At(3).a, 7);  // element 0
    // Only the out-of-range index raised a close request; the in-range At(2) before it left none.
    EXPECT_TRUE(TakeCloseRequest());
    EXPECT_EQ(list.At(-1).a, 7);
    CheckedVector<Elem> empty;
    empty.At(0).a = 5;  // a zeroed element, never the same memory twice
    EXPECT_EQ(empty.At(0).a, 0);
    // One line per bad index: the index, the list size, then 8; the empty list logs twice because
    // At was called on it twice.
    EXPECT_EQ(Log(), "err V[3] ( 3 , 8 )\nerr V[-1] ( 3 , 8 )\nerr V[0] ( 0 , 8 )\nerr V[0] ( 0 , 8 )\n");
}

TEST(GameRandom, ClassicRuleFromSeedOne)
{
    cRandom r;
    r.Seed(1);
    EXPECT_EQ(r.Draw(), 41);
    EXPECT_EQ(r.Draw(), 18467);
    EXPECT_EQ(r.Draw(), 6334);
    EXPECT_EQ(r.Draw(), 26500);
    EXPECT_EQ(r.Draw(), 19169);
}

TEST(GameRandom, BetweenWorksEitherWayRoundAndAtTheExtremes)
{
    cRandom r;
    r.Seed(1);
    // Between takes one draw modulo the range's width: 10 + 41 % 11 = 18, and with the bounds
    // swapped the next draw gives 10 + 18467 % 11 = 19.
    EXPECT_EQ(r.Between(10, 20), 10 + 41 % 11);
    EXPECT_EQ(r.Between(20, 10), 10 + 18467 % 11);
    for (int i = 0; i < 100; ++i) {
        // The full int range is 2^32 wide, more than an int holds; only the absence of overflow is
        // checked, not the value.
        int v = r.Between(INT32_MIN, INT32_MAX);
        (void)v;  // no overflow (UBSan would stop here)
        int w = r.Between(-5, -5);
        EXPECT_EQ(w, -5);
    }
}

}  // namespace
}  // namespace ulv
