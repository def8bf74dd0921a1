// Transforms that compute pixels: the lens, the rotation, the mosaic, the
// blur, the colour mix, half transparency and the tint of the screen, in the
// rule modes where they differ.
#include "GfxTestUtil.h"

#include "gfx/PixelTransforms.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::At5;
using test::Pal5;
using test::PalRgb;
using test::ScreenAt;

constexpr int kBack = 1;

// Channel-wise mean of two colours (the 16-bit rules compare at 5 bits).
uint32_t Mean(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) out |= ((((a >> sh) & 0xFF) + ((b >> sh) & 0xFF)) / 2) << sh;
    return out;
}

struct PixelTransforms : ::testing::TestWithParam<test::RuleMode> {
    DDSURFACEDATA pic;  // 64 x 32, column x in colour 16 + x, the corner (0, 0) transparent
    void SetUp() override { Start(GetParam()); }
    void Start(const test::RuleMode& m)
    {
        test::StartDisplay(m);
        DDCreateSurfaceFromBitmap(&pic, test::PalettePicture(64, 32, [](int x, int y) { return x + y == 0 ? 0 : 16 + x; }),
                                  "pic", 1, 1, 1, 0, 0, 0);
    }
    void TearDown() override { DDRelease(); }
    DDSURFACEDATA* Back() { return &Display().backBuffer; }
    bool Indexed() const { return GetParam().bpp == 8; }
};

TEST_P(PixelTransforms, TheLensMagnifiesTheCentreAndMeetsThePictureAtItsEdge)
{
    // Radius 10, distance 5: F = 11. Offset 4 shows source offset 2; the
    // centre is the source centre.
    DDLensBlt(Back(), 100, 100, 10, 5, &pic, 32, 16, 1);
    EXPECT_EQ(At5(100, 100), Pal5(16 + 32));
    EXPECT_EQ(At5(104, 100), Pal5(16 + 34));
    EXPECT_EQ(At5(96, 100), Pal5(16 + 31)) << "-1.95 + 0.5 truncates to -1";
    EXPECT_EQ(At5(111, 100), Pal5(kBack)) << "outside the circle";

    Start(GetParam());
    DDLensBlt(Back(), 100, 100, 0, 5, &pic, 32, 16, 1);
    DDLensBlt(Back(), 100, 100, 10, -1, &pic, 32, 16, 1);
    EXPECT_EQ(At5(100, 100), Pal5(kBack)) << "radius 0 or a negative distance draws nothing";
}

TEST_P(PixelTransforms, RotationTurnsClockwiseAboutThePivot)
{
    struct Case {
        int angle, x, y, colour;
        const char* what;
    };
    // The 64 x 32 picture centred on (200, 200).
    const Case cases[] = {
        {0, 168 + 5, 190, 16 + 5, "no turn: column 5 where it was"},
        {180, 232 - 5, 200, 16 + 5, "half a turn: column 5 mirrored about the centre"},
        {90, 200, 168 + 5, 16 + 5, "a quarter: column 5 becomes row 5 from the top"},
        {450, 200, 168 + 5, 16 + 5, "angles wrap at 360"},
    };
    for (const Case& c : cases) {
        Start(GetParam());
        DDRotateBlt(Back(), 200, 200, 64, 32, 32, 16, c.angle, &pic, 0, 0, 1);
        EXPECT_EQ(At5(c.x, c.y), Pal5(c.colour)) << c.what;
    }
    EXPECT_EQ(At5(200, 160), Pal5(kBack)) << "outside the turned picture";
}

TEST_P(PixelTransforms, MosaicFillsBlocksWithTheirMeanOrTheirTopLeftPixel)
{
    DDMosaicBlt(Back(), 100, 100, 64, 32, 4, &pic, 0, 0, 1);
    // Block 2 covers columns 8..11: the mean of colours 24..27 (8 bits: 24).
    const uint32_t mean = Mean(Mean(PalRgb(24), PalRgb(27)), Mean(PalRgb(25), PalRgb(26)));
    if (Indexed()) {
        EXPECT_EQ(ScreenAt(111, 103), PalRgb(24));
    } else {
        EXPECT_NEAR(double(ScreenAt(111, 103) & 0xFF), double(mean & 0xFF), 9);
        EXPECT_NEAR(double((ScreenAt(111, 103) >> 16) & 0xFF), double((mean >> 16) & 0xFF), 9);
    }
    EXPECT_EQ(At5(111, 103), At5(108, 100)) << "one colour in a block";

    // A block below 1 counts as 1: the picture as it is.
    Start(GetParam());
    DDMosaicBlt(Back(), 100, 100, 64, 32, 0, &pic, 0, 0, 1);
    EXPECT_EQ(At5(105, 110), Pal5(16 + 5));
    EXPECT_EQ(At5(100, 100), Pal5(kBack)) << "the transparent pixel is left out";
}

TEST_P(PixelTransforms, BlurAveragesItsReachAndDoesNothingAt8BitsOrWithoutReach)
{
    DDSURFACEDATA step;  // left half colour 16, right half colour 241
    DDCreateSurfaceFromBitmap(&step, test::PalettePicture(8, 8, [](int x, int) { return x < 4 ? 16 : 241; }), "step",
                              1, 1, 1, 0, 0, 0);
    DDBlurBlt(Back(), 100, 100, 8, 8, 0, 2, &step, 0, 0, 1);
    EXPECT_EQ(At5(103, 103), Pal5(kBack)) << "reach 0";
    DDBlurBlt(Back(), 100, 100, 8, 8, 1, 1, &step, 0, 0, 1);
    if (Indexed()) {
        EXPECT_EQ(At5(103, 103), Pal5(kBack)) << "no blur at 8 bits";
        return;
    }
    // Column 4 takes columns 3 and 4: half and half; column 6 stays white.
    EXPECT_NEAR(double(ScreenAt(104, 103) & 0xFF), double(Mean(PalRgb(16), PalRgb(241)) & 0xFF), 9);
    EXPECT_EQ(At5(106, 103), Pal5(241));
    EXPECT_EQ(At5(101, 103), Pal5(16));
}

TEST_P(PixelTransforms, ColourMixTintsTowardsThePaletteColour)
{
    DDSURFACEDATA white;
    DDCreateSurfaceFromBitmap(&white, test::PalettePicture(8, 8, [](int, int) { return 241; }), "white", 1, 1, 1, 0,
                              0, 0);
    const int black = 16;
    DDColorMixBlt(Back(), 100, 100, 8, 8, &white, 0, 0, 1, black, 2);
    DDColorMixBlt(Back(), 120, 100, 8, 8, &white, 0, 0, 1, black, 0);
    const uint32_t shown = ScreenAt(103, 103) & 0xFF, w = PalRgb(241) & 0xFF, k = PalRgb(black) & 0xFF;
    if (GetParam().backEnd == BACKEND_DIRECT3D) {
        // On the screen level 2 keeps 80 / 255 of the picture.
        EXPECT_NEAR(double(shown), (w * 80.0 + k * 175.0) / 255, 9);
        EXPECT_EQ(At5(123, 103), Pal5(black)) << "any other level keeps nothing of it";
    } else if (!Indexed()) {
        // Mixed half and half with the colour twice: a quarter of it stays.
        EXPECT_NEAR(double(shown), (w + 3.0 * k) / 4, 9);
        EXPECT_EQ(At5(123, 103), Pal5(kBack)) << "level 0 draws nothing";
    } else {
        EXPECT_NE(At5(103, 103), Pal5(241));
        EXPECT_EQ(At5(123, 103), Pal5(kBack)) << "level 0 draws nothing";
    }
}

TEST_P(PixelTransforms, HalfTransparencyMixesWithWhatLiesUnder)
{
    DDSURFACEDATA white;
    DDCreateSurfaceFromBitmap(&white, test::PalettePicture(8, 8, [](int x, int) { return x == 0 ? 0 : 241; }), "w", 1,
                              1, 1, 0, 0, 0);
    PalNumToRGB(Back(), 0, 0, 640, 480, 16);
    DDHalfBlt(Back(), 100, 100, 8, 8, &white, 0, 0, 1);
    EXPECT_EQ(At5(100, 103), Pal5(16)) << "the transparent column";
    const uint32_t half = Mean(PalRgb(241), PalRgb(16));
    if (Indexed()) {
        EXPECT_NE(At5(103, 103), Pal5(16));
        EXPECT_NE(At5(103, 103), Pal5(241));
    } else {
        EXPECT_NEAR(double(ScreenAt(103, 103) & 0xFF), double(half & 0xFF), 9);
    }
    // Under Direct3D the alpha counts: 0 draws the picture whole.
    DDAlphaBlt(Back(), 120, 100, 8, 8, &white, 0, 0, 1, 0);
    if (GetParam().backEnd == BACKEND_DIRECT3D) EXPECT_EQ(At5(123, 103), Pal5(241));
    else if (!Indexed()) EXPECT_NEAR(double(ScreenAt(123, 103) & 0xFF), double(half & 0xFF), 9);
}

TEST_P(PixelTransforms, TheScreenTintIsADirect3DTransform)
{
    PalNumToRGB(Back(), 0, 0, 640, 480, 241);
    DDChangeColor(Back(), 0, 0, 640, 480, 0, 255, 0, 0);
    if (GetParam().backEnd == BACKEND_DIRECT3D) {
        // Multiplied by pure red at full opacity: only red is left.
        EXPECT_EQ(ScreenAt(320, 240) & 0x00F8F8, 0u);
        EXPECT_GE((ScreenAt(320, 240) >> 16) & 0xFF, 0xF0u);
    } else {
        EXPECT_EQ(At5(320, 240), Pal5(241)) << "nothing under DirectDraw";
    }
}

INSTANTIATE_TEST_SUITE_P(AllRuleModes, PixelTransforms, ::testing::ValuesIn(test::AllRuleModes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulv
