// Character effects: the timeline of each kind (clock, interpolation,
// timer), the blink and half-transparency phases, play modes and repeat.
#include "stage/world/CharaEffect.h"

#include "data/DatabaseRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace ulv {
namespace {

cDbCharaEffect Effect(int kind, int p1, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0)
{
    cDbCharaEffect e;
    e.nKind = kind;
    const int p[5] = {p1, p2, p3, p4, p5};
    for (int i = 0; i < 5; ++i) e.nParam[i] = p[i];
    return e;
}

// Frames until the effect reports its end (the frame that reports counts).
int FramesToEnd(cCharaEffectRun& run, int limit = 100000)
{
    for (int n = 1; n <= limit; ++n)
        if (run.Advance()) return n;
    return -1;
}

TEST(CharaEffect, BlinkWithInterval2HidesThreeFramesThenAlternatesTwoAndTwo)
{
    const cDbCharaEffect e = Effect(CEFF_BLINK, 10, 2);
    cCharaEffectRun run;
    run.Start(1, &e, EFFECT_FORWARD, false);
    std::string seen;
    for (int i = 0; i < 11; ++i) {
        seen += run.Shot().nToggle == 1 ? 'x' : '.';
        run.Advance();
    }
    EXPECT_EQ(seen, "...xx..xx..");
}

TEST(CharaEffect, HalfTransparencyWithTheDefaultIntervalStaysForItsWholeDuration)
{
    const cDbCharaEffect e = Effect(CEFF_HALF, 10, 9999);
    cCharaEffectRun run;
    run.Start(1, &e, EFFECT_FORWARD, false);
    int frames = 0;
    bool alwaysHalf = true;
    for (bool done = false; !done && frames < 1000; ++frames) {
        alwaysHalf = alwaysHalf && run.Shot().nToggle == 0;
        done = run.Advance();
    }
    EXPECT_TRUE(alwaysHalf);
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
}

TEST(CharaEffect, EqualStartAndEndRunAsATimerAtTheConstantValue)
{
    const cDbCharaEffect grow = Effect(CEFF_GROW, 10, 48, 48);
    cCharaEffectRun run;
    run.Start(3, &grow, EFFECT_FORWARD, false);
    EXPECT_TRUE(run.tl.bTimer);
    EXPECT_DOUBLE_EQ(run.Shot().dValue, 48) << "16 dots larger than the picture throughout";
    const int n = FramesToEnd(run);
    EXPECT_GE(n, 60);
    EXPECT_LE(n, 61);
}

TEST(CharaEffect, TurningWithTheDefaultsMakesFourTurnsOfA32DotPictureIn60Frames)
{
    // 0 -> 256 steps over ten tenths; a 32-dot picture turns once in 64.
    const cDbCharaEffect e = Effect(CEFF_TURN, 10, 0, 256);
    cCharaEffectRun run;
    run.Start(1, &e, EFFECT_FORWARD, false);
    double last = 0;
    int frames = 0;
    for (bool done = false; !done; ++frames) {
        last = run.Shot().dValue;
        done = run.Advance();
    }
    // Sixty sixtieths of 256 add up to a hair over 256: the sixtieth frame
    // ends it, showing step 251, the end of the fourth turn.
    EXPECT_EQ(frames, 60);
    EXPECT_GT(last, 3 * 64 + 56);
    EXPECT_LT(last, 4 * 64);
}

TEST(CharaEffect, PlayModesAndRepeat)
{
    const cDbCharaEffect turn = Effect(CEFF_TURN, 1, 0, 60);  // 0 -> 60 in 6 frames
    struct Case {
        const char* rule;
        int mode;
        bool repeat;
        double firstValue;
        int frames;  // -1: never ends
    };
    const Case cases[] = {
        {"forward", EFFECT_FORWARD, false, 0, 7},
        {"reversed starts at the end value", EFFECT_REVERSED, false, 60, 7},
        {"there and back runs twice as long", EFFECT_THERE_AND_BACK, false, 0, 14},
        {"repeat never ends", EFFECT_FORWARD, true, 0, -1},
    };
    for (const Case& c : cases) {
        cCharaEffectRun run;
        run.Start(1, &turn, c.mode, c.repeat);
        EXPECT_DOUBLE_EQ(run.Shot().dValue, c.firstValue) << c.rule;
        EXPECT_EQ(FramesToEnd(run, 1000), c.frames) << c.rule;
    }
}

TEST(CharaEffect, KindZeroNeverEndsAndNumberZeroStops)
{
    const cDbCharaEffect plain = Effect(CEFF_NONE, 1);
    cCharaEffectRun run;
    run.Start(2, &plain, EFFECT_FORWARD, false);
    EXPECT_EQ(FramesToEnd(run, 500), -1);
    run.Start(0, &plain, EFFECT_FORWARD, false);
    EXPECT_FALSE(run.Running());

    // A duration of 0 lasts one tenth instead of dividing by zero.
    const cDbCharaEffect zero = Effect(CEFF_BURST, 0, 0, 32);
    run.Start(1, &zero, EFFECT_FORWARD, false);
    EXPECT_EQ(FramesToEnd(run), 7);
}

}  // namespace
}  // namespace ulv
