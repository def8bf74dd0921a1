// Text laid out in cells: half- and full-width characters, the full-width
// space, symbol letters, text boxes, numbers from digit pictures, and the
// bounded formatting.
#include "GfxTestUtil.h"

#include "gfx/Blit.h"
#include "gfx/Font.h"
#include "gfx/GfxSettings.h"
#include "gfx/SystemSurfaces.h"
#include "platform/GlyphFace.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ulv {
namespace {

using test::PalRgb;

struct Text : ::testing::TestWithParam<test::RuleMode> {
    void SetUp() override
    {
        std::error_code ec;
        // Without the packaged font file the test is skipped before the display is started.
        if (!std::filesystem::exists(PackagedFontPath(true), ec)) GTEST_SKIP() << "fonts-umeplus is not installed";
        test::StartDisplay(GetParam());
        ASSERT_TRUE(CreateSystemFonts());
    }
    void TearDown() override { DDRelease(); }

    // Pixels that are not the background colour 1 inside [x0, x1) x [y0, y1).
    static int Ink(int x0, int x1, int y0, int y1)
    {
        // Screen5 cuts channels to 5 bits, so the comparison with Pal5(1) works alike in the
        // 16-bit modes. The loops count the half-open rectangle row-major at y * 640 + x; for
        // example, Ink(100, 116, 100, 116) covers the 16 x 16 cell at (100, 100).
        std::vector<uint32_t> screen = test::Screen5();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += screen[static_cast<size_t>(y) * 640 + x] != test::Pal5(1);
        return n;
    }
    static DDSURFACEDATA* Back() { return &Display().backBuffer; }
};

TEST_P(Text, HalfAndFullWidthCharactersAdvanceByOneCell)
{
    FontDraw(SystemFont(1), Back(), 100, 100, Utf8ToCp932("Aあ"));
    // "A" must fill the first 16-pixel cell and "あ" the second, with nothing beyond x 132 or left
    // of 100, so each character advances exactly one cell.
    EXPECT_GT(Ink(100, 116, 100, 116), 0);
    EXPECT_GT(Ink(116, 132, 100, 116), 0);
    EXPECT_EQ(Ink(132, 200, 90, 130), 0);
    EXPECT_EQ(Ink(60, 100, 90, 130), 0);
}

TEST_P(Text, FullWidthSpaceLeavesAnEmptyCell)
{
    FontDraw(SystemFont(1), Back(), 100, 100, Utf8ToCp932("　あ\nい"));
    // The range starts at y 98 so that two rows above the cell are checked as well.
    EXPECT_EQ(Ink(100, 116, 98, 116), 0);
    EXPECT_GT(Ink(116, 132, 100, 116), 0);
    EXPECT_GT(Ink(100, 116, 116, 132), 0);  // the line break returns to the left, one line down
}

TEST_P(Text, LowerCaseLettersAreSymbolPictures)
{
    DDSURFACEDATA* symbols = SystemSurface(SS_SYMBOL);
    // The surface holds 26 cells of 16 x 16, with cell k filled with colour 16 + k, so "z" (k =
    // 25) maps to colour 41.
    ASSERT_TRUE(DDCreateSurface(symbols, 26 * 16, 16, 1, 0, 0, 0, 0));
    for (int k = 0; k < 26; ++k) PalNumToRGB(symbols, k * 16, 0, 16, 16, static_cast<uint32_t>(16 + k));
    SystemFont(1).symbols = true;
    FontDraw(SystemFont(1), Back(), 100, 100, "Az");
    // (120, 108) and (131, 115) both lie in the second cell, x 116..131, so the symbol fills that
    // cell, down to its last column.
    EXPECT_EQ(test::At5(120, 108), test::Pal5(16 + 25));
    EXPECT_EQ(test::At5(131, 115), test::Pal5(16 + 25));
    EXPECT_GT(Ink(100, 116, 100, 116), 0);
    // Upper-case "A" is still drawn as a glyph and not as symbol cell 0.
    EXPECT_NE(test::At5(108, 108), test::Pal5(16));
    // Suppressed for one call: no symbol, and the letter is not drawn as a glyph.
    FontDraw(SystemFont(1), Back(), 300, 100, "z", true);
    EXPECT_NE(test::At5(308, 108), test::Pal5(16 + 25));
    SystemFont(1).symbols = false;
    DDReleaseSurface(symbols);
}

TEST_P(Text, DrawNumberCentresShortNumbersAndRefusesLongOnes)
{
    DDSURFACEDATA digits;
    // The strip holds ten 8-pixel cells, with digit d in colour 20 + d.
    ASSERT_TRUE(DDCreateSurface(&digits, 80, 8, 0, 0, 0, 0, 0));
    for (int d = 0; d < 10; ++d) PalNumToRGB(&digits, d * 8, 0, 8, 8, static_cast<uint32_t>(20 + d));
    // The value 7 is drawn in 3 places with centring. Place 0 (x 200..207) stays background and
    // place 1 (x 208..215) shows 27.
    EXPECT_TRUE(DrawNumber(Back(), 200, 10, 8, 8, &digits, 0, 0, 0, 7, 3, true));
    EXPECT_EQ(test::At5(203, 12), test::Pal5(1));
    EXPECT_EQ(test::At5(211, 12), test::Pal5(27));
    // Without centring, the 7 lands in the last place, x 216..223.
    EXPECT_TRUE(DrawNumber(Back(), 200, 30, 8, 8, &digits, 0, 0, 0, 7, 3, false));
    EXPECT_EQ(test::At5(219, 32), test::Pal5(27));
    // With 0 places, all ten digits are drawn. Pixel 275 falls in place (275 - 200) / 8 = 9, the
    // final "0", which is colour 20.
    EXPECT_TRUE(DrawNumber(Back(), 200, 50, 8, 8, &digits, 0, 0, 0, 1234567890, 0, false));
    EXPECT_EQ(test::At5(275, 52), test::Pal5(20));
    // An eleven-digit value is refused and leaves the row empty.
    EXPECT_FALSE(DrawNumber(Back(), 200, 70, 8, 8, &digits, 0, 0, 0, 12345678901LL, 0, false));
    EXPECT_EQ(Ink(200, 300, 70, 78), 0);
}

TEST_P(Text, TextBoxOfSizeZeroFitsTheTextExactly)
{
    int w = 0, h = 0;
    // Three cells on the first line give 48 pixels, and two lines give 32.
    FontMeasure(SystemFont(1), Utf8ToCp932("ABあ\nC"), w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
    // A size of 0 x 0 fits the box to the text. "FPS60(16)" is 9 characters, so the border runs
    // from x 99 to x 244.
    FontBoxF(SystemFont(1), Back(), 100, 100, 0, 0, "FPS%2d(%2d)", 60, 16);
    uint32_t border = test::Pal5(SystemFont(1).def.borderColor);
    EXPECT_EQ(test::At5(99, 99), border);
    EXPECT_EQ(test::At5(100 + 144, 100), border);  // 9 characters of 16 pixels
    EXPECT_EQ(test::At5(100 + 144, 100 + 16), border);
    EXPECT_NE(test::At5(100 + 145, 100), border);
    // (243, 108) lies inside the box, one pixel short of the right border, so it must not be
    // border.
    EXPECT_NE(test::At5(100 + 143, 100 + 8), border);
}

// Text cut by the screen's edges shows exactly the pixels of the same text
// drawn whole, moved: each font, the cell fonts and one without a cell width.
TEST_P(Text, TextCutAtTheScreenEdgesShowsThePixelsOfTheWholeText)
{
    std::string text = Utf8ToCp932("Ag(j)（漢字）｛あ｝");
    FontDef natural = DefaultFontDef(1);
    natural.face = GfxSettings().fontFace;
    // cellWidth 0 gives a font without a fixed cell width, which is the fourth case tested beside
    // the three system fonts.
    natural.cellWidth = 0;
    natural.cacheMode = 0;
    cFont free;
    ASSERT_TRUE(FontCreate(free, natural));
    cFont* fonts[] = {&SystemFont(0), &SystemFont(1), &SystemFont(2), &free};
    for (cFont* f : fonts) {
        int w = 0, h = 0;
        FontMeasure(*f, text, w, h);
        const int margin = 8;
        const int inside[2] = {100, 100};
        // The four places are: cut at the top-left by 5 and 7 pixels, spilling past the
        // bottom-right by 6 and 5, half off the left edge, and half off the bottom.
        const int places[][2] = {{-5, -7}, {640 - w + 6, 480 - h + 5}, {-w / 2, 300}, {300, 480 - h / 2}};
        PalNumToRGB(Back(), 0, 0, 640, 480, 1);
        FontDraw(*f, Back(), inside[0], inside[1], text);
        // The text drawn whole at (100, 100) is the reference frame.
        std::vector<uint32_t> whole = DDComposeFrame();
        for (const auto& at : places) {
            PalNumToRGB(Back(), 0, 0, 640, 480, 1);
            FontDraw(*f, Back(), at[0], at[1], text);
            const std::vector<uint32_t>& cut = DDComposeFrame();
            int wrong = 0;
            // An 8-pixel margin around the measured box is compared as well, so stray pixels
            // outside the box also count as wrong.
            for (int dy = -margin; dy < h + margin; ++dy)
                for (int dx = -margin; dx < w + margin; ++dx) {
                    int x = at[0] + dx, y = at[1] + dy;
                    // Offscreen positions are skipped. The matching reference pixel sits at the
                    // same offset from (100, 100), which stays on screen even with the margin.
                    if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
                    size_t from = static_cast<size_t>(inside[1] + dy) * 640 + static_cast<size_t>(inside[0] + dx);
                    wrong += cut[static_cast<size_t>(y) * 640 + x] != whole[from];
                }
            EXPECT_EQ(wrong, 0) << "cell width " << f->def.cellWidth << " height " << f->def.height << " at " << at[0]
                                << "," << at[1];
        }
    }
    FontRelease(free);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Text, ::testing::ValuesIn(test::AllRuleModes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatText, CutsAtACharacterBoundaryWithin255Bytes)
{
    std::string many;
    for (int i = 0; i < 200; ++i) many += "\x82\xa0";  // "あ"
    // The variadic lambda exists to build the va_list that FormatText256 takes.
    auto format = [](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        std::string s = FormatText256(fmt, args);
        va_end(args);
        return s;
    };
    // 200 two-byte characters make 400 bytes. The cut keeps 127 whole characters, 254 bytes,
    // rather than splitting one at byte 255.
    EXPECT_EQ(format("%s", many.c_str()).size(), 254u);
    // With the leading "a", 1 + 127 × 2 = 255 bytes fit exactly.
    EXPECT_EQ(format("a%s", many.c_str()).size(), 255u);
    EXPECT_EQ(format("%d", 42), "42");
}

}  // namespace
}  // namespace ulv
