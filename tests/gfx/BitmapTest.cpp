// The bitmap decoder: every layout the system loader takes, and refusal of
// anything that does not fit the file.
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::BmpFile;
using test::Put16;
using test::Put32;

// Packs each 0x00RRGGBB colour as a four-byte table entry in blue, green, red, zero order.
std::vector<uint8_t> Table(std::initializer_list<uint32_t> rgbs)
{
    std::vector<uint8_t> t;
    for (uint32_t c : rgbs) t.insert(t.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    return t;
}

// Each mask goes out as four bytes, least significant first, where a bit-field file keeps its
// masks.
std::vector<uint8_t> Masks(std::initializer_list<uint32_t> masks)
{
    std::vector<uint8_t> t;
    for (uint32_t m : masks) Put32(t, m);
    return t;
}

// A 2x2 picture: red green / blue white, as 0x00RRGGBB top row first.
const std::vector<uint32_t> kExpected = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

struct Case {
    const char* name;
    std::vector<uint8_t> file;
};

std::vector<uint8_t> Core12Header8Bit()
{
    // OS/2 1.x: 12-byte header, 3-byte colour table entries.
    std::vector<uint8_t> b = {'B', 'M'};
    // Pixel data follows the 14-byte file header, the 12-byte core header and 256 three-byte
    // entries: 14 + 12 + 768 = 794.
    uint32_t off = 14 + 12 + 256 * 3;
    Put32(b, off + 8);
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 12);
    // The core header stores width, height, planes and depth as 16-bit values.
    Put16(b, 2);
    Put16(b, 2);
    Put16(b, 1);
    Put16(b, 8);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = i < 4 ? kExpected[i] : 0;
        b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    // Rows are stored bottom up and padded to four bytes: 2, 3 is the bottom row (blue, white), 0,
    // 1 the top row (red, green).
    b.insert(b.end(), {2, 3, 0, 0, 0, 1, 0, 0});
    return b;
}

std::vector<uint8_t> V5Header32Bit(bool topDown)
{
    std::vector<uint8_t> b = {'B', 'M'};
    uint32_t off = 14 + 124;
    Put32(b, off + 16);
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 124);
    Put32(b, 2);
    Put32(b, topDown ? uint32_t(-2) : 2u);
    Put16(b, 1);
    Put16(b, 32);
    // Compression 3, then an image size of 16 (two rows of two 4-byte pixels), then four zero
    // fields before the masks.
    Put32(b, 3);  // bit fields
    Put32(b, 16);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // Alpha in the low byte, blue in the high byte.
    Put32(b, 0x0000FF00);
    Put32(b, 0x00FF0000);
    Put32(b, 0xFF000000);
    Put32(b, 0x000000FF);
    while (b.size() < off) b.push_back(0);
    // Places each channel under its mask: red in bits 8 to 15, green 16 to 23, blue 24 to 31, and
    // alpha 0xFF in the low byte.
    auto px = [&](uint32_t rgb) { Put32(b, ((rgb >> 16) & 0xFF) << 8 | ((rgb >> 8) & 0xFF) << 16 | (rgb & 0xFF) << 24 | 0xFF); };
    if (topDown) {
        for (uint32_t c : kExpected) px(c);
    } else {
        // A bottom-up file stores the bottom row, blue then white, first.
        px(kExpected[2]), px(kExpected[3]), px(kExpected[0]), px(kExpected[1]);
    }
    return b;
}

std::vector<Case> GoodFiles()
{
    auto t4 = Table({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    std::vector<Case> c;
    c.push_back({"24-bit", test::Bmp24(2, 2, kExpected)});
    {
        // Top-down rows: negative height.
        std::vector<uint8_t> px = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 0};
        // Rows in blue, green, red byte order with two padding bytes each: red, green, then blue,
        // white.
        c.push_back({"24-bit top-down", BmpFile(2, -2, 24, 0, {}, px)});
    }
    c.push_back({"8-bit", BmpFile(2, 2, 8, 0, t4, {2, 3, 0, 0, 0, 1, 0, 0}, 4)});
    // Each byte holds two pixels, high nibble first, so 0x23 gives 2 then 3.
    c.push_back({"4-bit", BmpFile(2, 2, 4, 0, t4, {0x23, 0, 0, 0, 0x01, 0, 0, 0}, 4)});
    // RLE8: a run of one 2 and one 3, end of line, then an absolute run of 0 1.
    c.push_back({"RLE8", BmpFile(2, 2, 8, 1, t4, {1, 2, 1, 3, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1}, 4)});
    // The run of 2 with 0x23 alternates 2 and 3; 0, 0 ends the line; 2, 0x01 gives 0 and 1; 0, 1
    // ends the picture.
    c.push_back({"RLE4", BmpFile(2, 2, 4, 2, t4, {2, 0x23, 0, 0, 2, 0x01, 0, 1}, 4)});
    // Without masks, 16-bit pixels are 5-5-5: 0x001F blue, 0x7FFF white, 0x7C00 red, 0x03E0 green.
    // A full 5-bit channel must expand to 255 to match kExpected.
    c.push_back({"16-bit 5-5-5", BmpFile(2, 2, 16, 0, {}, {0x1F, 0, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03})});
    c.push_back({"16-bit 5-6-5 masks",
                 BmpFile(2, 2, 16, 3, Masks({0xF800, 0x07E0, 0x001F}), {0x1F, 0, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07})});
    // 32-bit pixels in blue, green, red, unused byte order, bottom row first.
    c.push_back({"32-bit", BmpFile(2, 2, 32, 0, {},
                                   {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0})});
    c.push_back({"OS/2 1.x header", Core12Header8Bit()});
    c.push_back({"version 5 header, own masks", V5Header32Bit(false)});
    c.push_back({"version 5 header, top-down", V5Header32Bit(true)});
    return c;
}

TEST(BitmapDecoder, EveryLayoutGivesTheSamePixels)
{
    for (const Case& c : GoodFiles()) {
        cBitmap bm;
        std::string error;
        ASSERT_TRUE(DecodeBmp(c.file, bm, error)) << c.name << ": " << error;
        EXPECT_EQ(bm.width, 2) << c.name;
        EXPECT_EQ(bm.height, 2) << c.name;
        EXPECT_EQ(bm.rgb, kExpected) << c.name;
    }
}

TEST(BitmapDecoder, PalettizedPicturesKeepTheirColourNumbers)
{
    cBitmap bm;
    std::string error;
    ASSERT_TRUE(DecodeBmp(BmpFile(2, 2, 8, 0, Table({1, 2, 3, 4}), {2, 3, 0, 0, 0, 1, 0, 0}, 4), bm, error));
    // Indexes are kept top row first, so the bottom-up 2, 3 / 0, 1 pixels give 0, 1, 2, 3.
    EXPECT_EQ(bm.index, (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(bm.colors.size(), 4u);
}

TEST(BitmapDecoder, OneBitPicturesReadTheirBitsFromTheLeft)
{
    cBitmap bm;
    std::string error;
    // The highest bit is the leftmost pixel: 0x40 gives black, white in the bottom row and 0x80
    // gives white, black in the top row.
    ASSERT_TRUE(DecodeBmp(BmpFile(2, 2, 1, 0, Table({0, 0xFFFFFF}), {0x40, 0, 0, 0, 0x80, 0, 0, 0}), bm, error));
    EXPECT_EQ(bm.rgb, (std::vector<uint32_t>{0xFFFFFF, 0, 0, 0xFFFFFF}));
}

TEST(BitmapDecoder, RefusesWhatDoesNotFit)
{
    auto ok24 = test::Bmp24(2, 2, kExpected);
    // Copies the good 24-bit file and overwrites one little-endian field at its header offset: 10
    // pixel offset, 14 header size, 18 width, 22 height, 28 depth, 30 compression.
    auto patch32 = [&](size_t at, uint32_t v) {
        auto f = ok24;
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
        return f;
    };
    auto patch16 = [&](size_t at, uint16_t v) {
        auto f = ok24;
        f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8);
        return f;
    };
    auto cut = ok24;
    cut.resize(cut.size() - 1);
    std::vector<Case> bad = {
        {"no signature", patch16(0, 0x4D42 ^ 0x0101)},
        {"unknown header size", patch32(14, 13)},
        {"width 0", patch32(18, 0)},
        {"negative width", patch32(18, uint32_t(-2))},
        {"height 0", patch32(22, 0)},
        {"huge width", patch32(18, 100000)},
        {"depth 2", patch16(28, 2)},
        {"JPEG compression", patch32(30, 4)},
        {"pixel offset past the end", patch32(10, 1000)},
        {"pixels cut short", cut},
        {"header cut short", std::vector<uint8_t>(ok24.begin(), ok24.begin() + 30)},
        {"too many colours", BmpFile(2, 2, 8, 0, std::vector<uint8_t>(300 * 4), {0, 0, 0, 0, 0, 0, 0, 0}, 300)},
        {"colour table past the end", BmpFile(2, 2, 8, 0, Table({1}), {}, 200)},
        {"non-contiguous masks", BmpFile(2, 2, 16, 3, Masks({0xF00F, 0x07E0, 0x001F}), std::vector<uint8_t>(8))},
        {"RLE stored top-down", BmpFile(2, -2, 8, 1, Table({1, 2}), {0, 1}, 2)},
        {"RLE8 at 4 bits", BmpFile(2, 2, 4, 1, Table({1, 2}), {0, 1}, 2)},
        {"RLE claiming 9000 x 9000", BmpFile(9000, 9000, 8, 1, Table({1, 2}), {0, 1}, 2)},
        {"wider than a surface", BmpFile(20000, 1, 8, 1, Table({1, 2}), {0, 1}, 2)},
        {"empty file", {}},
    };
    for (const Case& c : bad) {
        cBitmap bm;
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.file, bm, error)) << c.name;
        // Each refusal must also leave a message in error.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(BitmapDecoder, RunLengthDataThatRunsOffThePictureIsCutAtItsEdge)
{
    // A run of 200 pixels in a 2x2 picture, then a delta far outside.
    cBitmap bm;
    std::string error;
    // The run of 200 fills only the two pixels of the bottom row. The delta then leaves the
    // picture, and the top row, never written, keeps index 0.
    ASSERT_TRUE(DecodeBmp(BmpFile(2, 2, 8, 1, Table({0, 0xFFFFFF}), {200, 1, 0, 2, 100, 100, 0, 1}, 2), bm, error))
        << error;
    EXPECT_EQ(bm.index, (std::vector<uint8_t>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace ulv
