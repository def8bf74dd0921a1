// The code language of コードの実行 on fake characters: precedence and
// integer rules, clamping on assignment, names and prefixes, rand, and
// every error, which is shown and stops the text where it stands.
#include "behaviour/CodeLang.h"

#include "behaviour/FakeStage.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::FakeChara;
using test::FakeStage;

// Writes statuses into the fake characters and keeps the system values.
struct FakeTarget : cCodeTarget {
    // Index 0 backs sys.time and index 1 backs sys.scrlx in the tests below.
    int32_t system[5] = {};
    void WriteStatus(cFlowChara& c, int what, int32_t value) override
    {
        // Only FakeChara objects reach this target, so the downcast holds. HP has its own field,
        // and every other status goes into the status array by index.
        auto& f = static_cast<FakeChara&>(c);
        if (what == STATUS_HP) f.hp = value;
        else f.status[what] = value;
    }
    int32_t ReadSystem(int what) override { return system[what]; }
    void WriteSystem(int what, int32_t value) override { system[what] = value; }
};

struct Code : ::testing::Test {
    FakeStage stage;
    FakeChara me, foe, hero;
    cVariables vars;
    FakeTarget target;
    // me is the subject, so my. names and unprefixed statuses such as imp read and write it.
    cCodeEnv env{stage, vars, me, target};
    test::TempDir dir;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        me.serial = 1;
        foe.serial = 2;
        hero.serial = 0;
        stage.Add(me);
        stage.Add(foe);
        stage.Add(hero);
        stage.hero = &hero;
        // Target slot 0 holds foe, so tg and tg1 both reach it. Slot 1 stays empty, and tg2 reads
        // it in the stop test.
        me.set.nTarget[0] = foe.serial;
        // HP 40 under a maximum of 50, so writing twice the maximum shows the HP clamp.
        me.hp = 40;
        me.status[STATUS_MAXHP] = 50;
        ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
        // Error boxes are collected instead of shown, so a test can check what the player would
        // see.
        SetErrorBoxHandler([this](const std::string& t) { boxes.push_back(t); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        SetErrorBoxHandler(nullptr);
        ReportOpen("");
    }

    cCodeResult Run(const std::string& text) { return EvalCode(text, env); }
    std::string Log() { return test::ReadText(dir.Path() / "Report_Game.txt"); }
};

TEST_F(Code, GoldenTextsFollowPrecedenceTruncationAndTheClampOfVariables)
{
    struct Case {
        const char* text;
        int32_t c1;
    } cases[] = {
        {"C1 = 7 / 2", 3},
        {"C1 = -7 / 2", -3},
        {"C1 = -7 % 2", -1},
        {"C1 = 2 + 3 * 4", 14},
        {"C1 = 10 - 3 - 2", 5},
        {"C1 = (2 + 3) * 4", 20},
        {"C1 = ((1 + 2) * (3 + 4)) - 1", 20},
        {"C1 = 2000000 * 2000000", 999999},      // wraps to 1385447424, then the variable's range
        {"C1 = 65536 * 65536", 0},               // wraps
        {"C1 = 65537 * 65537", 131073},
        {"C1 = 2147483647 + 2147483647 + 3", 1},
        {"C1 = -1000000", -999999},
        {"C1 = 12abc", 12},
        {"C1 = abc", 0},
        {"C1 = 99999999999", 999999},            // a number token saturates
        {"C1 = -2147483648 / -1", -999999},      // the quotient that int32 lacks wraps to its lowest
        {"C1 = -2147483648 % -1", 0},
        {"C1   =  4", 4},                        // several spaces separate as one
    };
    // C1 is reset to 42 each time, so the expected value comes from the text alone. Arithmetic
    // wraps in 32 bits and assignment then clamps to ±999999: 65537 * 65537 = 4295098369 wraps to
    // 131073, and 2147483647 + 2147483647 + 3 wraps to 1.
    for (const Case& c : cases) {
        vars.SetCommon(1, 42);
        const cCodeResult r = Run(c.text);
        EXPECT_EQ(r.outcome, CodeOutcome::Done) << c.text << ": " << r.message;
        EXPECT_EQ(vars.Common(1), c.c1) << c.text;
        EXPECT_EQ(r.value, c.c1) << c.text << ": an assignment's value is the value assigned";
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Code, ATextWithoutAssignmentOnlyComputesAndC1Eq5IsTheVariableAlone)
{
    EXPECT_EQ(Run("2 + 3 * 4").value, 14);
    // With no assignment nothing is clamped, so the wrapped INT32_MIN comes back as it is.
    EXPECT_EQ(Run("2147483647 + 1").value, INT32_MIN);
    EXPECT_EQ(Run("5").value, 5);
    vars.SetCommon(1, 9);
    // Tokens are split at spaces, so C1=5 is one token naming C1 and nothing is assigned.
    const cCodeResult r = Run("C1=5");
    EXPECT_EQ(r.value, 9) << "one token: the variable C1";
    EXPECT_EQ(vars.Common(1), 9);
}

TEST_F(Code, RandDrawsFromTheStageSequenceBetweenItsBoundsIn64Bits)
{
    // Seed 1 draws 41, 18467, ...
    EXPECT_EQ(Run("C1 = rand(10,1)").outcome, CodeOutcome::Done);
    // Reversed bounds work the same: 1 + 41 % 10 = 2. Then rand(1,5) gives (1 + 18467 % 5) * 10 =
    // 30.
    EXPECT_EQ(vars.Common(1), 1 + 41 % 10);
    EXPECT_EQ(Run("C1 = rand(1,(2 + 3)) * 10").outcome, CodeOutcome::Done);
    EXPECT_EQ(vars.Common(1), (1 + 18467 % 5) * 10);
    // The span of the whole int32 range does not overflow.
    stage.random.Seed(1);
    EXPECT_EQ(Run("rand(-2147483648,2147483647) / 1000").value, (-2147483648LL + 41) / 1000);
}

TEST_F(Code, NamesAndPrefixesReachTheirObjectsAndWritesAreClampedToTheirRange)
{
    EXPECT_EQ(Run("my.hp = my.mhp * 2").value, 50) << "HP stops at the maximum";
    EXPECT_EQ(me.hp, 50);
    // Each status clamps to its own range: z stops at 7, imp at -20 and mhp at 1.
    Run("my.z = 12");
    EXPECT_EQ(me.status[STATUS_Z], 7);
    Run("imp = -30");
    EXPECT_EQ(me.status[STATUS_BODYIMPACT], -20);
    Run("my.mhp = 0");
    EXPECT_EQ(me.status[STATUS_MAXHP], 1);
    Run("tg.v3 = 8");
    EXPECT_EQ(foe.vars.Get(3), 8);
    Run("tg1.def = tg.v3 * 3");
    EXPECT_EQ(foe.status[STATUS_DEFENCE], 24);
    hero.status[STATUS_SCORE] = 77;
    Run("C2 = pl.getsc");
    EXPECT_EQ(vars.Common(2), 77);
    // System values clamp as well: scrlx 900 becomes 480 and time -5 becomes 0.
    Run("sys.scrlx = 900");
    EXPECT_EQ(target.system[1], 480);
    Run("sys.time = -5");
    EXPECT_EQ(target.system[0], 0);
    Run("Score = 4");
    EXPECT_EQ(vars.Stage(0), 4) << "a token starting with S is a stage variable";
    // A prefix letter followed by no number reads as index 0, so Cabc is common variable 0 and
    // Score is stage variable 0.
    Run("S999 = Cabc + 1");
    EXPECT_EQ(vars.Stage(999), vars.Common(0) + 1);
}

TEST_F(Code, LaterReadsSeeTheTextsOwnEarlierWrites)
{
    // Evaluation runs left to right, so (C2 = 5) is written before C2 is read, giving 5 + 5.
    EXPECT_EQ(Run("C1 = (C2 = 5) + C2").value, 10);
    EXPECT_EQ(vars.Common(1), 10);
    EXPECT_EQ(vars.Common(2), 5);
}

TEST_F(Code, AnEmptyTargetSlotStopsTheTextSilentlyKeepingItsEarlierWrites)
{
    // tg2 reads the empty target slot 1, so the text stops with no message and no box. The C1 = 5
    // already done stays.
    const cCodeResult r = Run("(C1 = 5) + tg2.hp = 0");
    EXPECT_EQ(r.outcome, CodeOutcome::Stopped);
    EXPECT_EQ(vars.Common(1), 5);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(boxes.empty());
    // With no hero, the pl prefix has nothing to reach and stops the same way.
    stage.hero = nullptr;
    EXPECT_EQ(Run("pl.hp = 0").outcome, CodeOutcome::Stopped);
}

TEST_F(Code, EveryErrorIsShownAndStopsTheTextWhereItStands)
{
    std::string deep = "C1 = ";
    // One level more than kMaxCodeDepth, so the depth error fires. The next test shows that
    // exactly kMaxCodeDepth levels still run.
    for (int i = 0; i <= kMaxCodeDepth; ++i) deep += "(";
    deep += "1";
    for (int i = 0; i <= kMaxCodeDepth; ++i) deep += ")";
    struct Case {
        std::string text;
        std::string message;
        int32_t c1 = 42;  // C1 after the text: what was written before the error stays
    } cases[] = {
        {"C1 = (1 + 2", "\")\"が見つかりません！"},
        {"C1 = rand(1,2", "関数 rand で\")\"が見つかりません！"},
        {"C1 = rand(1)", "関数 rand の引数が不正です！"},
        {"C1 = rand(1,2,3)", "関数 rand の引数が不正です！"},
        {"C1 = foo.hp", "オブジェクト \"foo.\" が認識できません！"},
        {"C1 = sys.hp", "オブジェクトの設定エラー!"},
        {"C1 = C2 = 1", "代入先が不正です！", 0},
        {"5 = 1", "代入先が不正です！"},
        {"C1 = 7 % 0", "0除算が行われました！(C1 = 7 % 0)"},
        {"(C1 = 5) + 7 / 0", "0除算が行われました！((C1 = 5) + 7 / 0)", 5},
        {"C1 = x(1)", "関数 x が認識できません！"},
        {"C1 = -(3)", "関数 - が認識できません！"},
        {"= 5", "演算子 \"=\" の左右に値がありません！(= 5)"},
        {"C1 =", "演算子 \"=\" の左右に値がありません！(C1 =)"},
        {"C1 = 1 + * 2", "演算子 \"*\" の左右に値がありません！(C1 = 1 + * 2)"},
        {deep, "括弧の入れ子が深すぎます！(" + deep + ")"},
    };
    // Each error gives exactly one box, with the same text as r.message. C1 keeps 42 unless a
    // write ran before the error, as in (C1 = 5) + 7 / 0.
    for (const Case& c : cases) {
        vars.SetCommon(1, 42);
        boxes.clear();
        const cCodeResult r = Run(c.text);
        EXPECT_EQ(r.outcome, CodeOutcome::Error) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.text << ": shown to the player";
        EXPECT_EQ(vars.Common(1), c.c1) << c.text;
    }
    EXPECT_NE(Log().find("0除算が行われました！(C1 = 7 % 0)\n"), std::string::npos) << "and written to the report";
}

TEST_F(Code, SixtyFourNestedParenthesesAreStillEvaluated)
{
    std::string text = "C1 = ";
    for (int i = 0; i < kMaxCodeDepth; ++i) text += "(";
    text += "6";
    for (int i = 0; i < kMaxCodeDepth; ++i) text += ")";
    EXPECT_EQ(Run(text).outcome, CodeOutcome::Done);
    EXPECT_EQ(vars.Common(1), 6);
}

TEST_F(Code, AVariableOutsideItsListIsReportedAndStopsTheText)
{
    const struct {
        const char* text;
        int32_t c1;
    } cases[] = {{"C1001 = 5", 42}, {"C1 = S1000", 42}, {"(C1 = 5) + C-1", 5}};
    for (const auto& c : cases) {
        vars.SetCommon(1, 42);
        const cCodeResult r = Run(c.text);
        EXPECT_EQ(r.outcome, CodeOutcome::Error) << c.text;
        EXPECT_EQ(vars.Common(1), c.c1) << c.text;
    }
    EXPECT_TRUE(boxes.empty()) << "a data error goes to the report only";
    EXPECT_NE(Log().find("code \"C1001 = 5\" not run: C1001: no such variable (0..1000)"), std::string::npos);
}

}  // namespace
}  // namespace ulv
