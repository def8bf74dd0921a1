// Transforms made of copies: split strips, waves, the burst, the turn and
// the circle.
#include "GfxTestUtil.h"

#include "gfx/Transforms.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::PalRgb;
using test::ScreenAt;

// Palette colour the back buffer holds wherever nothing was drawn; every "left untouched" check
// compares against it.
constexpr int kBack = 1;

// Each test starts a 32-bit DirectDraw display and builds two 64 x 32 palette pictures, and
// TearDown releases the display so the next test starts again.
struct Transforms : ::testing::Test {
    DDSURFACEDATA pic;  // 64 x 32, column x in colour 16 + x
    // A flat colour-200 picture, used only as the second face in the one-dot turn.
    DDSURFACEDATA other;
    void SetUp() override
    {
        test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
        // Colour 16 + x in every column means the source column of any screen dot is its colour
        // minus 16.
        DDCreateSurfaceFromBitmap(&pic, test::PalettePicture(64, 32, [](int x, int) { return 16 + x; }), "pic", 1, 1,
                                  1, 0, 0, 0);
        DDCreateSurfaceFromBitmap(&other, test::PalettePicture(64, 32, [](int, int) { return 200; }), "other", 1, 1,
                                  1, 0, 0, 0);
    }
    void TearDown() override { DDRelease(); }
    DDSURFACEDATA* Back() { return &Display().backBuffer; }
};

TEST_F(Transforms, AVerticalSplitOfA64DotPictureInFourStripsSlidesStripsOf16Columns)
{
    // Strips of 16 columns shifted by 5: even strips slide down and odd strips up, so strip 0
    // covers rows 105..136 and row 102 is left as background.
    DDSplitBlt(Back(), 100, 100, 64, 32, 16, 5, &pic, 0, 0, 1, true);
    EXPECT_EQ(ScreenAt(100, 105), PalRgb(16)) << "strip 0 down by 5";
    EXPECT_EQ(ScreenAt(100, 102), PalRgb(kBack));
    EXPECT_EQ(ScreenAt(116, 95), PalRgb(16 + 16)) << "strip 1 up by 5";
    EXPECT_EQ(ScreenAt(116, 128), PalRgb(kBack));
    // Strip 3, odd like strip 1, moves up to rows 95..126, so its last column at x 163 is drawn on
    // row 126 and row 127 is uncovered.
    EXPECT_EQ(ScreenAt(163, 105), PalRgb(16 + 63)) << "strip 3 is odd";
    EXPECT_EQ(ScreenAt(163, 126), PalRgb(16 + 63));
    EXPECT_EQ(ScreenAt(163, 127), PalRgb(kBack));
}

TEST_F(Transforms, TheBurstMovesTheFourQuartersOutwards)
{
    // With offset 3 the top-left 32 x 16 quarter starts at (97, 97), and the top-right quarter,
    // which begins with column 32, starts at x 135.
    DDBurstBlt(Back(), 100, 100, 64, 32, &pic, 0, 0, 3, 1);
    EXPECT_EQ(ScreenAt(97, 97), PalRgb(16));
    EXPECT_EQ(ScreenAt(100 + 32 + 3, 97), PalRgb(16 + 32));
    EXPECT_EQ(ScreenAt(97, 100 + 16 + 3), PalRgb(16));
    // The left quarters span x 97..128 and the right ones start at 135, so x 130 stays background.
    EXPECT_EQ(ScreenAt(130, 110), PalRgb(kBack)) << "the gap between the quarters";
}

// Each case gives a step, where the visible face's left edge is expected (the inset) and which
// face shows: the back from step 16 through 32, the front again at 48, full width at 0, 32 and 64.
TEST_F(Transforms, ATurnNarrowsTheFrontShowsTheBackAndTakes64StepsAt32Dots)
{
    struct Case {
        int step, inset;
        bool back;
    };
    const Case cases[] = {{0, 0, false}, {8, 8, false}, {16, 15, true}, {32, 0, true},
                          {48, 15, false}, {64, 0, false}};
    for (const Case& c : cases) {
        // Every case starts the display again so it checks a fresh back buffer rather than the
        // previous case's drawing.
        test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
        DDSURFACEDATA front, back;
        DDCreateSurfaceFromBitmap(&front, test::PalettePicture(32, 32, [](int, int) { return 40; }), "f", 1, 1, 1, 0, 0,
                                  0);
        DDCreateSurfaceFromBitmap(&back, test::PalettePicture(32, 32, [](int, int) { return 80; }), "b", 1, 1, 1, 0, 0,
                                  0);
        DDTurnBlt(Back(), 100, 100, 32, 32, &front, 0, 0, &back, 0, 0, 32, 32, 1, c.step, false);
        EXPECT_EQ(ScreenAt(100 + c.inset, 110), PalRgb(c.back ? 80 : 40)) << "step " << c.step;
        if (c.inset > 0) {
            // The column just left of the inset must be background, so the face has really
            // narrowed.
            EXPECT_EQ(ScreenAt(100 + c.inset - 1, 110), PalRgb(kBack)) << "step " << c.step;
        }
    }
}

TEST_F(Transforms, TheCircleCopiesOnlyThePartInsideItsRadius)
{
    // Source centre (32, 16) lands on (200, 200); x 191 is 9 dots left, so it shows column 23,
    // while x 189 is 11 dots left, beyond radius 10.
    DDCircleBlt(Back(), 200, 200, 32, 16, 10, 1, &pic, 32, 16, 1);
    EXPECT_EQ(ScreenAt(200, 200), PalRgb(16 + 32));
    EXPECT_EQ(ScreenAt(191, 200), PalRgb(16 + 23));
    EXPECT_EQ(ScreenAt(189, 200), PalRgb(kBack));
    EXPECT_EQ(ScreenAt(200, 191), PalRgb(16 + 32)) << "row -9 spans 2 x 4 columns";
    EXPECT_EQ(ScreenAt(200, 190), PalRgb(kBack)) << "row -10 spans nothing";
    // (208, 192) is 8 across and 8 up: 64 + 64 = 128 is more than 10 squared, so it lies outside.
    EXPECT_EQ(ScreenAt(208, 192), PalRgb(kBack)) << "outside the circle";

    test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
    // Three calls that must all draw nothing: a circle of radius 0, a circle whose following
    // argument is 0, and a wave with band size 0.
    DDCircleBlt(Back(), 200, 200, 32, 16, 0, 1, &pic, 32, 16, 1);
    DDCircleBlt(Back(), 200, 200, 32, 16, 10, 0, &pic, 32, 16, 1);
    DDWaveBlt(Back(), 200, 200, 64, 32, 2, 4.0, 0, 0, &pic, 0, 0, 1, false);
    EXPECT_EQ(ScreenAt(200, 200), PalRgb(kBack)) << "radius 0 or band 0 draws nothing";
}

TEST_F(Transforms, WavesDisplaceEachBandBySineOfItsAngle)
{
    // Height 32, band 8: angles 90, 180, 270, 360; one wave of amplitude 6.
    DDWaveBlt(Back(), 100, 100, 64, 32, 1, 6.0, 0, 8, &pic, 0, 0, 1, false);
    // The first band, rows 100..107, is at 90 degrees and moves 6 right, so column 0 lands at x
    // 106 and x 105 is uncovered.
    EXPECT_EQ(ScreenAt(106, 100), PalRgb(16)) << "sin 90 = 1: 6 to the right";
    EXPECT_EQ(ScreenAt(105, 100), PalRgb(kBack));
    EXPECT_EQ(ScreenAt(100, 108), PalRgb(16)) << "sin 180 = 0";
    // Row 116 is in the third band, at 270 degrees, so column 0 lands 6 to the left at x 94.
    EXPECT_EQ(ScreenAt(94, 116), PalRgb(16)) << "sin 270 = -1";
}

TEST_F(Transforms, ASplitOf480RowsInStripsOf69DrawsSixStripsAndLeavesTheLast66Rows)
{
    DDSURFACEDATA screen;
    // Each row's colour tells which 69-row strip it belongs to: 16 for rows 0..68, 17 for 69..137,
    // and so on.
    DDCreateSurfaceFromBitmap(&screen, test::PalettePicture(640, 480, [](int, int y) { return 16 + y / 69; }), "s", 0,
                              1, 1, 0, 0, 0);
    // 480 rows hold six whole strips of 69 (414 rows); the 66 rows left over are not drawn at all.
    DDSplitBlt(Back(), 0, 0, 640, 480, 69, 3, &screen, 0, 0, 0, false);
    EXPECT_EQ(ScreenAt(10, 0), PalRgb(16)) << "strip 0 moves right";
    EXPECT_EQ(ScreenAt(1, 0), PalRgb(kBack));
    EXPECT_EQ(ScreenAt(10, 5 * 69), PalRgb(16 + 5)) << "strip 5 is the last";
    // Strip 5 is odd and shifts left by 3, leaving x 637..639 of its rows uncovered.
    EXPECT_EQ(ScreenAt(638, 5 * 69), PalRgb(kBack)) << "an odd strip moves left";
    EXPECT_EQ(ScreenAt(10, 414), PalRgb(kBack)) << "rows 414..479 stay as they were";
    EXPECT_EQ(ScreenAt(10, 479), PalRgb(kBack));
}

TEST_F(Transforms, AWaveWithoutAmplitudeOrSizeACircleOfRadiusOneAndATurnOfOneDotChangeNothingOrDrawPlainly)
{
    // With amplitude 0 every row keeps its place: column 7 lands at x 107 on the first, a middle
    // and the last row.
    DDWaveBlt(Back(), 100, 100, 64, 32, 3, 0.0, 45, 1, &pic, 0, 0, 1, false);
    for (int y : {100, 110, 131}) EXPECT_EQ(ScreenAt(100 + 7, y), PalRgb(16 + 7)) << "amplitude 0: row " << y;

    test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
    // A height of 0 and then a width of 0 must each draw nothing.
    DDWaveBlt(Back(), 100, 100, 64, 0, 3, 4.0, 0, 1, &pic, 0, 0, 1, false);
    DDWaveBlt(Back(), 100, 100, 0, 32, 3, 4.0, 0, 1, &pic, 0, 0, 1, true);
    // Every half width of a circle of radius 1 comes out as 0.
    DDCircleBlt(Back(), 120, 110, 32, 16, 1, 1, &pic, 32, 16, 1);
    // A picture 1 dot wide has no half to turn about.
    DDTurnBlt(Back(), 100, 100, 1, 32, &pic, 0, 0, &other, 0, 0, 1, 32, 1, 3, false);
    // This box covers everything the four calls above could reach; all of it must still be
    // background.
    for (int x = 96; x < 168; ++x)
        for (int y = 96; y < 136; ++y) ASSERT_EQ(ScreenAt(x, y), PalRgb(kBack)) << x << ", " << y;
}

}  // namespace
}  // namespace ulv
