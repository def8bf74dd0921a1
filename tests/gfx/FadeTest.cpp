/*
 * Checks palette and brightness fades in every rule mode. Each test paints the back buffer white,
 * calls DDFadeOut or DDFadeIn repeatedly through the fixture's Out and In helpers, and reads the
 * middle pixel through Shown. SetUp and TearDown both call DDResetFades, so no fade progress
 * carries from one test into the next. Where the back end is Direct3D, the tests repaint the
 * picture between calls before reading it.
 */
#include "GfxTestUtil.h"

#include "gfx/Fade.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

struct Fades : ::testing::TestWithParam<test::RuleMode> {
    void SetUp() override
    {
        test::StartDisplay(GetParam());
        DDResetFades();
        // A bright picture: white (entry 241 of the built-in palette).
        PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
    }
    void TearDown() override
    {
        DDResetFades();
        DDRelease();
    }
    // The brightness of the middle pixel as the screen shows it.
    static uint32_t Shown()
    {
        cDisplayContext& d = Display();
        DDSURFACEDATA* bb = DDTarget(&d.backBuffer);
        // ToArgb reads the pixel through the back buffer's format and the current palette, so an
        // 8-bit index shows its faded colour. Masking with 0xFF keeps only the lowest byte: white
        // gives at least 248 and black at most 1.
        return ToArgb(bb->Get(320, 240), bb->fmt, d.palette.data()) & 0xFF;
    }
    static bool Out(bool skip = false)
    {
        cDisplayContext& d = Display();
        // With these arguments, the first test expects false on calls 1 to 9 and true on the
        // tenth; passing skip as true ends the fade in one call.
        return DDFadeOut(d.palette, 0, 255, 0, 0, 0, 10, d.basePalette, skip);
    }
    static bool In()
    {
        cDisplayContext& d = Display();
        return DDFadeIn(d.palette, 0, 255, 0, 0, 0, 10, d.basePalette, false);
    }
};

TEST_P(Fades, AFadeOutAtSpeedTenEndsOnItsTenthCallOnABlackScreen)
{
    // Calls 1 to 9 must report an unfinished fade; streaming the call number into the expectation
    // labels any failure.
    for (int call = 1; call < 10; ++call) {
        EXPECT_FALSE(Out()) << call;
        if (GetParam().backEnd == BACKEND_DIRECT3D) PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
    }
    EXPECT_TRUE(Out());
    EXPECT_LE(Shown(), 1u);
    // The next fade-out starts again at full brightness.
    PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
    // Only in the 8-bit DirectDraw mode does the test copy basePalette back into palette, because
    // Shown reads that palette before the fresh fade-out.
    if (GetParam().bpp == 8 && GetParam().backEnd == BACKEND_DIRECTDRAW) Display().palette = Display().basePalette;
    EXPECT_FALSE(Out());
    // The bound is 248 rather than 255 because a 5-bit channel holds at most 0xF8.
    EXPECT_GE(Shown(), 248u);
}

TEST_P(Fades, AFadeInStartsBlackAndEndsOnThePicture)
{
    // The first fade-in call already reports unfinished and shows black.
    EXPECT_FALSE(In());
    EXPECT_LE(Shown(), 1u);
    for (int call = 2; call < 10; ++call) {
        if (GetParam().backEnd == BACKEND_DIRECT3D) PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
        EXPECT_FALSE(In()) << call;
    }
    // The picture is repainted in every mode before the last call, so the final check sees white
    // whatever the back end.
    PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
    EXPECT_TRUE(In());
    EXPECT_GE(Shown(), 248u);
}

TEST_P(Fades, SkippingShowsTheEndAtOnce)
{
    EXPECT_TRUE(Out(true));
    EXPECT_LE(Shown(), 1u);
}

TEST_P(Fades, ASkippedFadeInShowsThePictureOfNowNotTheOneOfAnEarlierFade)
{
    while (!In()) PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 241);
    // A new picture, dark this time, faded in at once.
    PalNumToRGB(&Display().backBuffer, 0, 0, 640, 480, 16);
    cDisplayContext& d = Display();
    EXPECT_TRUE(DDFadeIn(d.palette, 0, 255, 0, 0, 0, 10, d.basePalette, true));
    // Colour 16's low byte plus 8 allows for 5-bit rounding. A result kept from the earlier white
    // fade would be near 255 and would fail.
    EXPECT_LE(Shown(), (test::PalRgb(16) & 0xFF) + 8);
}

INSTANTIATE_TEST_SUITE_P(AllRuleModes, Fades, ::testing::ValuesIn(test::AllRuleModes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulv
