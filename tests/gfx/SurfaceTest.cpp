// Surfaces from files, the palette, the transparent colour, colour themes,
// the system surface table and recovery after a loss.
#include "GfxTestUtil.h"
#include "TestUtil.h"

#include "gfx/Blit.h"
#include "gfx/SystemSurfaces.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::AllRuleModes;
using test::RuleMode;

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    // The range constructor keeps every byte, zeros included, in the string passed to WriteText.
    test::WriteText(p, std::string(bytes.begin(), bytes.end()));
}

// A palette picture: an 8-bit file whose colour k is (k, 255 - k, k / 2),
// with its 16x16 swatch block (rows 8..23) showing colour k at (k % 16, 8 + k / 16).
std::vector<PalEntry> PaletteColours()
{
    std::vector<PalEntry> c;
    // Colour k is stored as (k, 255 - k, k / 2, 0), which the tests below check entry by entry.
    for (int k = 0; k < 256; ++k) c.push_back(PalEntry{uint8_t(k), uint8_t(255 - k), uint8_t(k / 2), 0});
    return c;
}

std::vector<uint8_t> PalettePictureFile(int w = 16, int h = 24)
{
    std::vector<uint8_t> index(static_cast<size_t>(w) * h, 0);
    // The swatch block is written only when the picture has at least 24 rows. Otherwise every
    // pixel stays index 0, and columns assume w ≥ 16.
    for (int k = 0; k < 256 && h >= 24; ++k) index[static_cast<size_t>(8 + k / 16) * w + k % 16] = uint8_t(k);
    return test::Bmp8(w, h, index, PaletteColours());
}

struct GameFolder : ::testing::Test {
    test::TempDir dir;
    // Members are built in declaration order, so the directory exists before the working directory
    // moves into it. They are destroyed in reverse order, so the working directory is restored
    // before the directory goes.
    std::unique_ptr<test::ScopedCwd> cwd = std::make_unique<test::ScopedCwd>(dir.Path());
};

TEST_F(GameFolder, PaletteFromTheColourTableAndFromTheSwatchBlockAgree)
{
    // The file is written with "/" paths and loaded below with "\\" names relative to the working
    // directory.
    WriteBytes(dir.Path() / "bmp/plt/Palette.bmp", PalettePictureFile());
    // Direct3D and 8-bit screens copy the colour table; 16 and 32-bit
    // DirectDraw screens read the swatch block.
    for (const RuleMode& m : {AllRuleModes()[0], AllRuleModes()[2], AllRuleModes()[4]}) {
        DDInit(m.backEnd, 640, 480, m.bpp, 0, 1);
        std::array<PalEntry, 256> pal{};
        ASSERT_TRUE(DDLoadPaletteFromFile(pal, "bmp\\plt\\Palette.bmp", 1)) << m.name;
        for (int k = 0; k < 256; ++k) {
            EXPECT_EQ(pal[k].r, k) << m.name;
            EXPECT_EQ(pal[k].g, 255 - k) << m.name;
            EXPECT_EQ(pal[k].b, k / 2) << m.name;
        }
    }
    // At 16 bits under DirectDraw the channels keep the screen's ranges.
    DDInit(BACKEND_DIRECTDRAW, 640, 480, 16, 0, 1);
    std::array<PalEntry, 256> pal{};
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "bmp\\plt\\Palette.bmp", 1));
    // Entry 200 is (200, 55, 100), which shifts to 5, 6 and 5 bits: 25, 13 and 12.
    EXPECT_EQ(pal[200], (PalEntry{200 >> 3, 55 >> 2, 100 >> 3, 0}));
}

TEST_F(GameFolder, PalettePictureSmallerThanTheSwatchBlockFails)
{
    // The picture is one row short of the 24 rows that the swatch block needs.
    WriteBytes(dir.Path() / "small.bmp", test::Bmp24(16, 23, std::vector<uint32_t>(16 * 23, 0x123456)));
    DDInit(BACKEND_DIRECTDRAW, 640, 480, 32, 0, 1);
    std::array<PalEntry, 256> pal{};
    EXPECT_FALSE(DDLoadPaletteFromFile(pal, "small.bmp", 1));
    EXPECT_FALSE(DDLoadPaletteFromFile(pal, "missing.bmp", 1));
}

TEST_F(GameFolder, TransparentColourFromThePalettePictureTopLeftPixel)
{
    // Bmp24 takes the top row first, so px[0] is the top-left pixel.
    std::vector<uint32_t> px(16 * 24, 0x000000);
    px[0] = 0x00FF00;
    WriteBytes(dir.Path() / "t.bmp", test::Bmp24(16, 24, px));
    DDInit(BACKEND_DIRECTDRAW, 640, 480, 16, 0, 1);
    ASSERT_TRUE(DDSetTransmit("t.bmp"));
    // Pure green in 16-bit 5-6-5 layout is 0x07E0, the six green bits 5..10.
    EXPECT_EQ(Display().colorKeyValue, 0x07E0u);
    DDInit(BACKEND_DIRECT3D, 640, 480, 32, 0, 1);
    ASSERT_TRUE(DDSetTransmit("t.bmp"));
    EXPECT_EQ(Display().rgbTransmit, (PalEntry{0, 255, 0, 0}));
    EXPECT_FALSE(DDSetTransmit("missing.bmp"));
}

TEST_F(GameFolder, SurfaceFromFileErrorCodes)
{
    WriteBytes(dir.Path() / "bmp/ok.bmp", test::Bmp24(4, 2, std::vector<uint32_t>(8, 0x102030)));
    // This is a four-byte file holding a signature and nothing else.
    WriteBytes(dir.Path() / "bmp/bad.bmp", {'B', 'M', 0, 0});
    DDInit(BACKEND_DIRECT3D, 640, 480, 32, 0, 1);
    DDSURFACEDATA sd;
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\ok.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), SURFACE_OK);
    EXPECT_EQ(sd.width, 4);
    // A surface loaded from a file is named "OffScreenFromFile".
    EXPECT_EQ(sd.name, "OffScreenFromFile");
    // The 32-bit surface stores 0x102030 with a full alpha byte.
    EXPECT_EQ(sd.Get(0, 0), 0xFF102030u);
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\bad.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), LOADIMAGE_ERR);
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\none.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), LOADIMAGE_ERR);
    // A name climbing out of the game folder fails with the same code as a missing file.
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "..\\..\\etc\\ok.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), LOADIMAGE_ERR);
    EXPECT_FALSE(DDCreateSurface(&sd, 0, 10, 0, 0, 0, 0, 0));
}

TEST_F(GameFolder, IndexMapTracesEachPixelToItsColourNumber)
{
    DDInit(BACKEND_DIRECT3D, 640, 480, 32, 0, 1);
    DDSetPaletteRgb(BuiltInPalette());
    DDSetTransmit(255, 0, 255);
    // The three pixels are transparent colour 0, colour 40 and colour 241. The last is then
    // changed to 0x010203, so it is expected to map to 0.
    cBitmap bm = test::PalettePicture(3, 1, [](int x, int) { return x == 0 ? 0 : x == 1 ? 40 : 241; });
    bm.rgb[2] = 0x010203;  // a colour the palette does not hold
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromBitmap(&sd, bm, "m", 1, 0, 0, 1, 0, 0), SURFACE_OK);
    EXPECT_EQ(sd.indexMap, (std::vector<uint8_t>{0, 40, 0}));
}

TEST_F(GameFolder, ColourThemesRotateOrReplaceTheColourGroups)
{
    WriteBytes(dir.Path() / "bmp/plt/Palette.bmp", PalettePictureFile());
    // Theme 3 gets a 65536-byte table; theme 4's table has only 100 bytes, and theme 5 has no
    // table.
    test::WriteText(dir.Path() / "bmp/hbt/hbt03.dat", std::string(65536, '\x07'));
    test::WriteText(dir.Path() / "bmp/hbt/hbt13.dat", std::string(65536, '\x00'));
    test::WriteText(dir.Path() / "bmp/hbt/hbt04.dat", std::string(100, '\x00'));
    DDInit(BACKEND_DIRECTDRAW, 640, 480, 8, 0, 1);
    ASSERT_TRUE(DDSelectColorTheme(3, "bmp\\plt\\Palette.bmp"));
    // Palette red equals the entry number, so entry 16 showing group 3 reads 16 + 48 = 64.
    EXPECT_EQ(Display().palette[16].r, 16 + 3 * 16);   // group 0 shows group 3
    // Group 11 moved by 3 is 14; wrapping round 12 groups gives group 2, which is 48.
    EXPECT_EQ(Display().palette[16 + 11 * 16].r, 16 + 2 * 16);  // group 11 wraps round to group 2
    EXPECT_EQ(Display().palette[5].r, 5);              // outside 16..207 nothing moves
    // The theme is copied into basePalette as well, so later fades start from it.
    EXPECT_EQ(Display().basePalette, Display().palette);
    EXPECT_EQ(Display().blendTable.size(), 65536u);
    ASSERT_TRUE(DDSelectColorTheme(13, "bmp\\plt\\Palette.bmp"));
    // Theme 13 makes every group show group 2's colours: entry 5 of each group reads 53.
    for (int g = 0; g < 12; ++g) EXPECT_EQ(Display().palette[16 + g * 16 + 5].r, 16 + 2 * 16 + 5);
    EXPECT_FALSE(DDSelectColorTheme(4, "bmp\\plt\\Palette.bmp"));  // a table of the wrong size
    EXPECT_FALSE(DDSelectColorTheme(5, "bmp\\plt\\Palette.bmp"));  // no table
    EXPECT_FALSE(DDSelectColorTheme(23, "bmp\\plt\\Palette.bmp"));
}

TEST_F(GameFolder, SystemSurfacesLoadFromTheirDefinitions)
{
    DDInit(BACKEND_DIRECTDRAW, 640, 480, 32, 0, 1);
    EXPECT_EQ(SystemSurfaceDefs()[5].mirrorCellW, 32);
    EXPECT_EQ(SystemSurfaceDefs()[21].mirrorCellW, 16);
    EXPECT_EQ(SystemSurfaceDefs()[6].optional, 1);
    EXPECT_EQ(SystemSurfaceDefs()[4].optional, 0);
    EXPECT_EQ(SystemSurfaceDefs()[69].width, 1024);
    // 71 lies past the definition table, so there is no surface.
    EXPECT_EQ(SystemSurface(71), nullptr);
    // A missing non-optional picture fails; a missing optional one does not.
    EXPECT_FALSE(LoadSystemSurfaces({45}));
    // Definition 48 is optional and has no file, so it loads without pixels. Definition 65 still
    // takes its width of 640 from its definition.
    EXPECT_TRUE(LoadSystemSurfaces({48, 65}));
    EXPECT_FALSE(SystemSurface(48)->HasPixels());
    EXPECT_EQ(SystemSurface(65)->width, 640);
    // A mirrored definition flips each cell of its picture.
    std::vector<uint32_t> px(64 * 2);
    // Each row holds values 1..64, so a pixel's value is its source column plus 1.
    for (int i = 0; i < 128; ++i) px[i] = static_cast<uint32_t>(i % 64 + 1);
    WriteBytes(dir.Path() / "bmp/Character1.bmp", test::Bmp24(64, 2, px));
    ASSERT_TRUE(LoadSystemSurfaces({4, 5}));
    EXPECT_EQ(SystemSurface(4)->Get(0, 0), 1u);
    // With 32-pixel cells, column 0 of cell 0 shows source column 31 (value 32), and column 32
    // shows column 63 (value 64).
    EXPECT_EQ(SystemSurface(5)->Get(0, 0), 32u);
    EXPECT_EQ(SystemSurface(5)->Get(32, 0), 64u);
}

TEST_F(GameFolder, LostSurfacesComeBackFromTheirFiles)
{
    WriteBytes(dir.Path() / "bmp/Block.bmp", test::Bmp24(8, 8, std::vector<uint32_t>(64, 0x204060)));
    // The two modes are dd32 and d3d32.
    for (const RuleMode& m : {AllRuleModes()[2], AllRuleModes()[4]}) {
        DDInit(m.backEnd, 640, 480, m.bpp, 0, 1);
        ASSERT_TRUE(LoadSystemSurfaces({2, 67}));
        uint32_t before = SystemSurface(2)->Get(3, 3);
        DDSimulateLoss();
        EXPECT_NE(SystemSurface(2)->Get(3, 3), before) << m.name;
        if (m.backEnd == BACKEND_DIRECT3D) {
            // Under Direct3D, presenting fails until DDResetDevice runs; under DirectDraw,
            // DDRestore recovers the surfaces.
            EXPECT_FALSE(DDPresent(nullptr, false));
            EXPECT_TRUE(DDResetDevice());
        } else {
            EXPECT_TRUE(DDRestore());
        }
        // The pixel comes back equal to its value before the loss, reloaded from Block.bmp.
        EXPECT_EQ(SystemSurface(2)->Get(3, 3), before) << m.name;
        EXPECT_EQ(SystemSurface(67)->bLost, 1) << m.name;  // an empty surface: its owner redraws it
        EXPECT_TRUE(DDPresent(nullptr, false));
    }
    DDRelease();
}

}  // namespace
}  // namespace ulv
