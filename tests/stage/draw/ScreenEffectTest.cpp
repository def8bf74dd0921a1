// Screen effects: the timeline of each kind (clocks, interpolation, timers
// whose whole part passes the end), play modes and repeat, the counters of
// the shakes and the blink, and the drawing of the kinds whose numbers the
// rules give.
#include "stage/draw/ScreenEffect.h"

#include "data/DatabaseRecords.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"

#include "gfx/GfxTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace ulv {
namespace {

using test::At5;
using test::Pal5;

cDbScrEffect Effect(int kind, int p1, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0)
{
    cDbScrEffect e;
    e.nKind = kind;
    const int p[5] = {p1, p2, p3, p4, p5};
    for (int i = 0; i < 5; ++i) e.nParam[i] = p[i];
    return e;
}

int FramesToEnd(cScreenEffectRun& run, int limit = 100000)
{
    for (int n = 1; n <= limit; ++n)
        if (run.Advance()) return n;
    return -1;
}

TEST(ScreenEffect, MoveWithTheDefaultsSlides64DotsATenthAndEndsWhenTheClockPassesTen)
{
    const cDbScrEffect e = Effect(SEFF_MOVE, 10, 0, 0, 640, 0);
    cScreenEffectRun run;
    run.Start(1, &e, EFFECT_FORWARD, false);
    EXPECT_EQ(run.nX, 0);
    for (int f = 0; f < 30; ++f) run.Advance();
    // After 30 frames the clock shows 29 / 6 tenths when x was last set.
    EXPECT_EQ(run.nX, static_cast<int>(64 * (29 / 6.0)));
    int frames = 30;
    while (!run.Advance()) ++frames;
    ++frames;
    EXPECT_GE(run.nX, 640) << "it has left the screen";
    // The effect ends once the whole part of the clock passes 10: 66 sixths
    // added one by one come to just under 11, so that is frame 67.
    EXPECT_EQ(frames, 67);
}

TEST(ScreenEffect, PlayModesRepeatAndEqualEndsRunAsATimer)
{
    const cDbScrEffect turn = Effect(SEFF_ROTATE, 1, 0, 60);  // 0 -> 60 in 6 frames
    const cDbScrEffect still = Effect(SEFF_ROTATE, 10, 90, 90);
    struct Case {
        const char* rule;
        const cDbScrEffect* e;
        int mode;
        bool repeat;
        double first;
        int frames;
    };
    const Case cases[] = {
        {"forward", &turn, EFFECT_FORWARD, false, 0, 7},
        {"reversed starts at the end", &turn, EFFECT_REVERSED, false, 60, 7},
        {"there and back twice as long", &turn, EFFECT_THERE_AND_BACK, false, 0, 14},
        {"repeat never ends", &turn, EFFECT_FORWARD, true, 0, -1},
        {"there and back with repeat never ends", &turn, EFFECT_THERE_AND_BACK, true, 0, -1},
        {"90 to 90 runs ten tenths at 90", &still, EFFECT_FORWARD, false, 90, 61},
    };
    for (const Case& c : cases) {
        cScreenEffectRun run;
        run.Start(2, c.e, c.mode, c.repeat);
        EXPECT_DOUBLE_EQ(run.Value(), c.first) << c.rule;
        EXPECT_EQ(FramesToEnd(run, 2000), c.frames) << c.rule;
    }
}

TEST(ScreenEffect, ATimeOfZeroLastsATenthAndNumberZeroStops)
{
    const cDbScrEffect e = Effect(SEFF_MOSAIC, 0, 1, 60);
    cScreenEffectRun run;
    run.Start(1, &e, EFFECT_FORWARD, false);
    EXPECT_GE(FramesToEnd(run), 6);
    run.Start(0, &e, EFFECT_FORWARD, false);
    EXPECT_FALSE(run.Running());
}

TEST(ScreenEffect, ShakesTurnAtTheirAmplitudeAndTheBlinkHidesThenAlternates)
{
    // Amplitude 4, four shakes in ten tenths: 4 x 4 x 4 / 60 dots a frame.
    const cDbScrEffect shake = Effect(SEFF_SHAKE_H, 10, 4, 4);
    cScreenEffectRun run;
    run.Start(1, &shake, EFFECT_FORWARD, false);
    double most = 0, least = 0;
    for (int f = 0; f < 60; ++f) {
        run.Advance();
        most = std::max(most, run.dShake);
        least = std::min(least, run.dShake);
    }
    EXPECT_DOUBLE_EQ(most, 4);
    EXPECT_DOUBLE_EQ(least, -4);

    const cDbScrEffect blink = Effect(SEFF_BLINK, 10, 2);
    run.Start(1, &blink, EFFECT_FORWARD, false);
    std::string seen;
    for (int i = 0; i < 11; ++i) {
        seen += run.bBlinkShown ? 'x' : '.';
        run.Advance();
    }
    EXPECT_EQ(seen, "...xx..xx..");
}

struct ScreenEffectDraw : ::testing::TestWithParam<test::RuleMode> {
    DDSURFACEDATA work;
    void SetUp() override { test::StartDisplay(GetParam()); }
    void TearDown() override { DDRelease(); }
    DDSURFACEDATA& Back() { return Display().backBuffer; }
    // Rows in colour 16 + row / 69 (seven bands), columns unmarked.
    void Bands()
    {
        for (int y = 0; y < 480; ++y) PalNumToRGB(&Back(), 0, y, 640, 1, 16 + y / 69);
    }
    void Draw(const cDbScrEffect& e, cScreenEffectScene scene = {})
    {
        cScreenEffectRun run;
        run.Start(1, &e, EFFECT_FORWARD, false);
        DrawScreenEffect(run, Back(), scene, work);
    }
};

TEST_P(ScreenEffectDraw, AHorizontalSplitInSevenDrawsSixStripsOf69RowsOverColour16)
{
    Bands();
    Draw(Effect(SEFF_SPLIT_H, 10, 8, 8, 7));
    EXPECT_EQ(At5(100, 0), Pal5(16)) << "strip 0, 8 to the right";
    EXPECT_EQ(At5(635, 69), Pal5(16)) << "uncovered beside strip 1, 8 to the left";
    EXPECT_EQ(At5(100, 69), Pal5(17));
    EXPECT_EQ(At5(100, 413), Pal5(21));
    EXPECT_EQ(At5(100, 414), Pal5(16)) << "the last 66 rows show colour 16";
    EXPECT_EQ(At5(100, 479), Pal5(16));
}

TEST_P(ScreenEffectDraw, MoveShowsColour16WhereThePictureLeftAndASplitOfNoStripsCopiesPlainly)
{
    Bands();
    cDbScrEffect move = Effect(SEFF_MOVE, 10, 100, 0, 640, 0);
    Draw(move);
    EXPECT_EQ(At5(100, 70), Pal5(17));
    EXPECT_EQ(At5(99, 70), Pal5(16));

    Bands();
    Draw(Effect(SEFF_SPLIT_V, 10, 0, 0, 0));
    EXPECT_EQ(At5(320, 70), Pal5(17)) << "split count 0: the picture as it is";
    EXPECT_EQ(At5(320, 469), Pal5(22));
}

TEST_P(ScreenEffectDraw, TheIrisKeepsItsReachOnTheFarSideOfAHeroOnTheLeft)
{
    Bands();
    cScreenEffectScene scene;
    scene.nHeroX = 100;
    scene.nHeroY = 240;
    // Radius 500 about x = 100: the half width is 640 - 100, so the far
    // right of the screen still shows.
    Draw(Effect(SEFF_CIRCLE, 10, 500, 500, 1), scene);
    EXPECT_EQ(At5(590, 240), Pal5(16 + 240 / 69));
    EXPECT_EQ(At5(639, 100), Pal5(16)) << "outside the circle";
}

TEST_P(ScreenEffectDraw, TheBlinkHidesTheStageBehindTheBackgrounds)
{
    Bands();
    cScreenEffectScene scene;
    scene.fnBackgrounds = [](DDSURFACEDATA& back) { PalNumToRGB(&back, 0, 0, 640, 480, 200); };
    Draw(Effect(SEFF_BLINK, 10, 2), scene);
    EXPECT_EQ(At5(320, 100), Pal5(200));
}

INSTANTIATE_TEST_SUITE_P(AllRuleModes, ScreenEffectDraw, ::testing::ValuesIn(test::AllRuleModes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulv
