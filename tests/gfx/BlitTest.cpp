// Copies, fills and primitives: the same call gives the same picture under
// every rule mode, with the clipping, keying and ordering rules of each.
#include "GfxTestUtil.h"

#include "gfx/Blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace ulv {
namespace {

using test::AllRuleModes;
using test::PalRgb;
using test::RuleMode;

// Passed as DDBlt's last argument to skip pixels of the transparent colour, palette 0.
constexpr int kKeyed = 1;

// A 16x8 sprite: colour 16 + (x + 16 y) % 190 + ..., with the transparent
// colour (palette 0) wherever (x + y) % 5 == 0.
int SpriteColour(int x, int y)
{
    // Palette 0 falls on every fifth diagonal; other pixels get colours 16 to 205 from x * 7 + y *
    // 16, for example (3, 1) gives 16 + 37 = 53.
    return (x + y) % 5 == 0 ? 0 : 16 + (x * 7 + y * 16) % 190;
}

void MakeSprite(DDSURFACEDATA& sd, int w = 16, int h = 8, int d3dType = DTMEMORYTYPE_VIDEO_RT)
{
    cBitmap bm = test::PalettePicture(w, h, SpriteColour);
    // An ASSERT in a void helper only leaves the helper; the calling test carries on.
    ASSERT_EQ(DDCreateSurfaceFromBitmap(&sd, bm, "sprite", 1, 0, d3dType, 0, 0, 0), SURFACE_OK);
}

// Runs the drawing in every rule mode and expects the same screen from all.
void ExpectSameInEveryMode(const std::function<void()>& draw, const char* what)
{
    // The first mode's screen is the reference; each later mode is compared pixel by pixel, and
    // the count of differing pixels is reported with the mode's name.
    std::vector<uint32_t> first;
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        draw();
        std::vector<uint32_t> screen = test::Screen5();
        if (first.empty()) {
            first = screen;
            continue;
        }
        size_t diff = 0;
        for (size_t i = 0; i < screen.size(); ++i) diff += screen[i] != first[i];
        EXPECT_EQ(diff, 0u) << what << " differs under " << m.name;
    }
}

struct ClipCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// Each case puts a 16x8 copy partly or wholly off the 640x480 back buffer, moves its source origin
// before or into the sprite, or gives a zero size.
const ClipCase kClipCases[] = {
    {"inside", 10, 10, 16, 8, 0, 0},
    {"left edge", -10, 5, 16, 8, 0, 0},
    {"right edge", 630, 5, 16, 8, 0, 0},
    {"top edge", 5, -3, 16, 8, 0, 0},
    {"bottom edge", 5, 475, 16, 8, 0, 0},
    {"negative source x", 50, 50, 16, 8, -4, 0},
    {"negative source y", 50, 50, 16, 8, 0, -3},
    {"wider than the source", 50, 50, 40, 20, 0, 0},
    {"source offset", 50, 50, 8, 4, 6, 3},
    {"wholly outside", 700, 50, 16, 8, 0, 0},
    {"width 0", 50, 50, 0, 8, 0, 0},
    {"height 0", 50, 50, 16, 0, 0, 0},
};

TEST(Blit, ClippingTableGivesTheSamePixelsInEveryMode)
{
    for (const ClipCase& c : kClipCases) {
        // Every case runs once without the key and once with it.
        for (int transparent : {0, 1}) {
            ExpectSameInEveryMode(
                [&] {
                    DDSURFACEDATA sprite;
                    MakeSprite(sprite);
                    EXPECT_TRUE(DDBlt(&Display().backBuffer, c.x, c.y, c.w, c.h, &sprite, c.sx, c.sy, transparent));
                },
                c.name);
        }
    }
}

TEST(Blit, ClippingEdgeCasesDrawTheRightColumns)
{
    test::StartDisplay(AllRuleModes()[2]);
    DDSURFACEDATA sprite;
    MakeSprite(sprite);
    DDSURFACEDATA* back = &Display().backBuffer;
    // Destination x = -10: column 10 of the source lands on column 0.
    DDBlt(back, -10, 0, 16, 8, &sprite, 0, 0, 0);
    // Sixteen columns starting at -10 leave six on screen, source columns 10 to 15, so screen
    // column 6 still shows the background, palette 1.
    EXPECT_EQ(test::ScreenAt(0, 1), PalRgb(SpriteColour(10, 1)));
    EXPECT_EQ(test::ScreenAt(5, 1), PalRgb(SpriteColour(15, 1)));
    EXPECT_EQ(test::ScreenAt(6, 1), PalRgb(1));
    // Source x = -4: columns 0 .. 11 at the unchanged destination position.
    DDBlt(back, 100, 0, 16, 8, &sprite, -4, 0, 0);
    // A source x of -4 shortens the copy by four columns instead of moving it: source columns 0 to
    // 11 land at 100 to 111.
    EXPECT_EQ(test::ScreenAt(100, 1), PalRgb(SpriteColour(0, 1)));
    EXPECT_EQ(test::ScreenAt(111, 1), PalRgb(SpriteColour(11, 1)));
    EXPECT_EQ(test::ScreenAt(112, 1), PalRgb(1));
}

TEST(Blit, NegativeDestinationXIsCutOnTheRightAsWell)
{
    // A 64-pixel copy at x = -10 into a 20-pixel surface: columns 10..29 of
    // the source fill it and nothing is written past its right edge.
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        DDSURFACEDATA wide, narrow;
        MakeSprite(wide, 64, 8);
        ASSERT_TRUE(DDCreateSurface(&narrow, 20, 2, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
        // Fills the narrow surface with colour 3 so that any stray write shows.
        PalNumToRGB(&narrow, 0, 0, 20, 2, 3);
        EXPECT_TRUE(DDBlt(&narrow, -10, 0, 64, 1, &wide, 0, 1, 0));
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(narrow.Get(x, 0), wide.Get(x + 10, 1)) << m.name << " column " << x;
        EXPECT_EQ(narrow.Get(0, 1), PalNumToPixel(3)) << m.name;
    }
}

TEST(Blit, ColourKeysLeaveTheBackgroundVisible)
{
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        DDSURFACEDATA sprite;
        MakeSprite(sprite);
        DDBlt(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, kKeyed);
        // The 0xF8F8F8 mask keeps five bits per channel, what a 16-bit mode holds. Pixel (0, 0)
        // has x + y = 0, so it is a key pixel and shows palette 1.
        EXPECT_EQ(test::ScreenAt(0, 0) & 0xF8F8F8, PalRgb(1) & 0xF8F8F8) << m.name;  // a key pixel
        EXPECT_EQ(test::ScreenAt(1, 0) & 0xF8F8F8, PalRgb(SpriteColour(1, 0)) & 0xF8F8F8) << m.name;
        // Without the key the transparent colour itself shows on the back buffer.
        DDBlt(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, 0);
        EXPECT_EQ(test::ScreenAt(0, 0) & 0xF8F8F8, 0xF800F8u) << m.name;
    }
}

// Every pixel of a keyed copy cut at the screen's edges and corners: the
// sprite's pixel where it is not the key, the background where it is.
TEST(Blit, KeyedCopiesCutAtTheEdgesShowSpriteOrBackgroundPixelByPixel)
{
    const int places[][2] = {{-10, 5}, {630, 5}, {5, -3}, {5, 475}, {-7, -5}, {628, 476}, {-15, 200}, {300, -7}};
    for (const RuleMode& m : AllRuleModes()) {
        // 16-bit modes are compared at five bits per channel, 32-bit modes exactly.
        uint32_t mask = m.bpp == 16 ? 0xF8F8F8 : 0xFFFFFF;
        for (const auto& at : places) {
            test::StartDisplay(m);
            DDSURFACEDATA sprite;
            MakeSprite(sprite);
            EXPECT_TRUE(DDBlt(&Display().backBuffer, at[0], at[1], 16, 8, &sprite, 0, 0, kKeyed));
            const std::vector<uint32_t>& frame = DDComposeFrame();
            int wrong = 0;
            // Walks only the part of the 16x8 rectangle that lies on the 640x480 frame.
            for (int y = std::max(0, at[1]); y < std::min(480, at[1] + 8); ++y)
                for (int x = std::max(0, at[0]); x < std::min(640, at[0] + 16); ++x) {
                    int colour = SpriteColour(x - at[0], y - at[1]);
                    uint32_t expect = PalRgb(colour == 0 ? 1 : colour) & mask;
                    wrong += (frame[static_cast<size_t>(y) * 640 + x] & mask) != expect;
                }
            EXPECT_EQ(wrong, 0) << m.name << " at " << at[0] << "," << at[1];
        }
    }
}

TEST(Blit, SixteenBitPixelThatConvertsToTheKeyStaysVisible)
{
    test::StartDisplay({BACKEND_DIRECTDRAW, 16, "dd16"});
    cBitmap bm;
    bm.width = 2;
    bm.height = 1;
    bm.bitCount = 24;
    bm.rgb = {0xFA00FA, 0xFF00FF};  // near the transparent colour, and the colour itself
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromBitmap(&sd, bm, "near", 1, 0, 0, 0, 0, 0), SURFACE_OK);
    uint32_t key = Display().colorKeyValue;
    // In R5G6B5 the key is 0xF81F. 0xFA and 0xFF share their top five bits, so 0xFA00FA converts
    // to the key and its blue is lowered one step, to 0xF81E, to keep it drawn.
    EXPECT_EQ(key, 0xF81Fu);
    EXPECT_EQ(sd.Get(0, 0), key - 1u);  // blue at its maximum: one step down
    EXPECT_EQ(sd.Get(1, 0), key);
    DDBlt(&Display().backBuffer, 0, 0, 2, 1, &sd, 0, 0, kKeyed);
    EXPECT_EQ(test::ScreenAt(0, 0), ToArgb(key - 1, PixFmt::R5G6B5, nullptr) & 0xFFFFFF);
    // The pixel that is exactly the key is skipped, leaving palette 1.
    EXPECT_EQ(test::At5(1, 0), test::Pal5(1));
}

// The sheet mirrored in 32-pixel cells: physically under DirectDraw, as a
// view of the original under Direct3D.
void MirroredSheet(DDSURFACEDATA& original, DDSURFACEDATA& mirrored)
{
    MakeSprite(original, 64, 8);
    // Under Direct3D the mirrored sheet is a view sharing the original's pixels; under DirectDraw
    // a second sprite is made and its 32-pixel cells are flipped in place.
    if (Display().IsD3D()) {
        DDShareMirror(&mirrored, &original, 32, 0);
    } else {
        MakeSprite(mirrored, 64, 8);
        MirrorCells(&mirrored, 32, 0);
    }
}

TEST(Blit, MirroredSheetsShowEachCellFlippedInPlace)
{
    ExpectSameInEveryMode(
        [] {
            DDSURFACEDATA original, mirrored;
            MirroredSheet(original, mirrored);
            DDBlt(&Display().backBuffer, 0, 0, 32, 8, &mirrored, 32, 0, 0);   // a whole cell
            DDBlt(&Display().backBuffer, 0, 20, 16, 8, &mirrored, 40, 0, 0);  // part of a cell
        },
        "mirrored cells");
    test::StartDisplay(AllRuleModes()[4]);
    DDSURFACEDATA original, mirrored;
    MirroredSheet(original, mirrored);
    DDBlt(&Display().backBuffer, 0, 0, 32, 8, &mirrored, 32, 0, 0);
    // The copied cell begins at source x 32, so screen column i must show source column 63 - i.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(test::ScreenAt(i, 1), PalRgb(SpriteColour(63 - i, 1))) << i;
}

TEST(Blit, StretchedCopiesScaleByWholePixels)
{
    ExpectSameInEveryMode(
        [] {
            DDSURFACEDATA sprite;
            MakeSprite(sprite);
            DDBltStretch(&Display().backBuffer, 0, 0, 32, 16, &sprite, 0, 0, 16, 8, 0);
            DDBltStretch(&Display().backBuffer, 100, 0, 8, 4, &sprite, 0, 0, 16, 8, 0);
        },
        "stretch");
    test::StartDisplay(AllRuleModes()[2]);
    DDSURFACEDATA sprite;
    MakeSprite(sprite);
    DDBltStretch(&Display().backBuffer, 0, 0, 32, 16, &sprite, 0, 0, 16, 8, 0);
    // At twice the size each source pixel covers a 2x2 block: screen (6, 2) and (7, 3) both come
    // from source (3, 1).
    EXPECT_EQ(test::ScreenAt(6, 2), PalRgb(SpriteColour(3, 1)));
    EXPECT_EQ(test::ScreenAt(7, 3), PalRgb(SpriteColour(3, 1)));
    // A zero-wide source still reports success.
    EXPECT_TRUE(DDBltStretch(&Display().backBuffer, 0, 0, 32, 16, &sprite, 0, 0, 0, 8, 0));  // source width 0
}

TEST(Blit, FillWithColour300FillsWithColourZero)
{
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        PalNumToRGB(&Display().backBuffer, 0, 0, 10, 10, 0);
        std::vector<uint32_t> zero = test::Screen5();
        test::StartDisplay(m);
        // Colour 300 lies outside the palette; the fill must match colour 0 exactly, both on the
        // back buffer and on a separate surface.
        PalNumToRGB(&Display().backBuffer, 0, 0, 10, 10, 300);
        EXPECT_EQ(test::Screen5(), zero) << m.name;
        DDSURFACEDATA sd;
        ASSERT_TRUE(DDCreateSurface(&sd, 4, 4, 1, 0, 0, 0, 0));
        PalNumToRGB(&sd, 0, 0, 4, 4, 5);
        PalNumToRGB(&sd, 0, 0, 4, 4, 300);
        EXPECT_EQ(sd.Get(1, 1), PalNumToPixel(0)) << m.name;
    }
}

TEST(Blit, TintIsDrawnOnlyUnderDirect3D)
{
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        DDSURFACEDATA sprite;
        MakeSprite(sprite);
        // Diffuse 0xFF808080 tints the copy. DirectDraw draws the plain sprite; Direct3D scales
        // red to within 9 of r * 128 / 255.
        DDBltBlend(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, 0, 0xFF808080, 4);
        uint32_t plain = PalRgb(SpriteColour(1, 0)), got = test::ScreenAt(1, 0);
        if (m.backEnd == BACKEND_DIRECTDRAW) {
            EXPECT_EQ(got & 0xF8F8F8, plain & 0xF8F8F8) << m.name;
        } else {
            uint32_t r = (plain >> 16) & 0xFF;
            EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), static_cast<int>(r * 128 / 255), 9) << m.name;
        }
        // After the call the display's diffuse is opaque white again.
        EXPECT_EQ(Display().diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(Display().colorOp, 4);
    }
}

TEST(Blit, HalfTransparentDiffuseBlendsWithTheBackground)
{
    test::StartDisplay(AllRuleModes()[4]);
    DDSURFACEDATA sprite;
    MakeSprite(sprite);
    PalNumToRGB(&Display().backBuffer, 0, 0, 16, 8, 241);  // white
    // Alpha 0x80 is 128/255, so each channel over white comes out within one of (c * 128 + 255 *
    // 127) / 255.
    DDSetDiffuse(0x80FFFFFF);
    DDBlt(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, kKeyed);
    DDResetDiffuse();
    uint32_t c = PalRgb(SpriteColour(1, 0)), got = test::ScreenAt(1, 0);
    for (int sh : {0, 8, 16}) {
        int expect = static_cast<int>((((c >> sh) & 0xFF) * 128 + 255 * 127) / 255);
        EXPECT_NEAR(static_cast<int>((got >> sh) & 0xFF), expect, 1);
    }
}

TEST(Blit, PartialAlphaPixelsBlendWhileClearAndOpaqueOnesAreCopied)
{
    // Direct3D 32 bits: one pixel of the sprite at alpha 128, one at alpha 1;
    // the rest of their row is still copied or skipped as the key says.
    test::StartDisplay(AllRuleModes()[4]);
    DDSURFACEDATA sprite;
    MakeSprite(sprite);
    // Only the alpha byte of each pixel changes; the colour bits stay.
    sprite.Set(1, 2, (sprite.Get(1, 2) & 0xFFFFFF) | 0x80000000u);
    sprite.Set(6, 2, (sprite.Get(6, 2) & 0xFFFFFF) | 0x01000000u);
    DDBlt(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, kKeyed);
    // The expected blend rounds to the nearest value by adding 127 before dividing by 255.
    auto blend = [](uint32_t s, uint32_t d, uint32_t a) {
        uint32_t out = 0;
        for (int sh : {0, 8, 16}) out |= (((s >> sh & 0xFF) * a + (d >> sh & 0xFF) * (255 - a) + 127) / 255) << sh;
        return out;
    };
    EXPECT_EQ(test::ScreenAt(1, 2), blend(PalRgb(SpriteColour(1, 2)), PalRgb(1), 128));
    EXPECT_EQ(test::ScreenAt(6, 2), blend(PalRgb(SpriteColour(6, 2)), PalRgb(1), 1));
    // (3, 2) has x + y = 5, so it is a key pixel and the background stays. (2, 2) and row 1 are
    // opaque and copied unchanged.
    EXPECT_EQ(test::ScreenAt(3, 2), PalRgb(1));                  // the key
    EXPECT_EQ(test::ScreenAt(2, 2), PalRgb(SpriteColour(2, 2)));  // opaque
    EXPECT_EQ(test::ScreenAt(1, 1), PalRgb(SpriteColour(1, 1)));
}

TEST(Blit, SortedBatchDrawsDeferredSourcesLastInTheirOrder)
{
    test::StartDisplay(AllRuleModes()[4]);
    DDSURFACEDATA a, b, c;
    for (auto [sd, colour] : {std::pair{&a, 20}, {&b, 40}, {&c, 60}}) {
        ASSERT_TRUE(DDCreateSurface(sd, 4, 4, 0, 0, 0, 0, 0));
        PalNumToRGB(sd, 0, 0, 4, 4, static_cast<uint32_t>(colour));
    }
    DDSURFACEDATA* back = &Display().backBuffer;
    // In a sorted batch, copies from sources passed to DDBatchDefer are held back, and all other
    // drawing happens at once.
    DDBeginBatch(true);
    DDBatchDefer(&c);
    DDBatchDefer(&b);
    DDBlt(back, 0, 0, 4, 4, &b, 0, 0, 0);
    DDBlt(back, 2, 0, 4, 4, &c, 0, 0, 0);
    DDBlt(back, 0, 0, 4, 4, &a, 0, 0, 0);
    PalNumToRGB(back, 0, 0, 1, 1, 80);  // fills are drawn at once, in call order
    EXPECT_EQ(test::ScreenAt(0, 0), PalRgb(80));
    // a is not deferred, so its copy is already on screen at (1, 0), beside the fill that covers
    // only (0, 0).
    EXPECT_EQ(test::ScreenAt(1, 0), PalRgb(20));
    DDEndBatch();
    EXPECT_FALSE(DDBatchActive());
    // Ending the batch draws the held copies in deferral order, c then b. So b covers (0, 0) to
    // (3, 0), and c shows only at (5, 0), past b's reach.
    EXPECT_EQ(test::ScreenAt(0, 0), PalRgb(40));  // b, deferred second, lies on top
    EXPECT_EQ(test::ScreenAt(3, 0), PalRgb(40));
    EXPECT_EQ(test::ScreenAt(5, 0), PalRgb(60));
}

TEST(Blit, CircleFollowsTheMidpointRule)
{
    // Offsets lit by the midpoint rule; radius 3 lights 16 points, including (2, 2) on each
    // diagonal.
    std::map<int, std::vector<std::pair<int, int>>> expected = {
        {1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
        {3, {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3}, {3, 1}, {-3, 1}, {3, -1}, {-3, -1},
             {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}},
    };
    for (const RuleMode& m : AllRuleModes()) {
        for (const auto& [radius, points] : expected) {
            test::StartDisplay(m);
            DDCircle(&Display().backBuffer, 100, 100, radius, 241);
            DDCircle(&Display().backBuffer, 0, 0, radius, 241);  // partly outside: no harm
            DDCircle(&Display().backBuffer, 300, 300, 0, 241);   // nothing
            int lit = 0;
            std::vector<uint32_t> screen = test::Screen5();
            // Counting every lit pixel in a 21x21 window around the centre shows that nothing
            // beyond the listed points was drawn.
            for (int y = 90; y <= 110; ++y)
                for (int x = 90; x <= 110; ++x) lit += screen[static_cast<size_t>(y) * 640 + x] == test::Pal5(241);
            EXPECT_EQ(lit, static_cast<int>(points.size())) << m.name << " radius " << radius;
            for (auto [dx, dy] : points) EXPECT_EQ(test::At5(100 + dx, 100 + dy), test::Pal5(241)) << m.name;
            // The radius-0 circle at (300, 300) must leave the background.
            EXPECT_EQ(test::At5(300, 300), test::Pal5(1));
        }
    }
}

TEST(Blit, VirtualBackBufferTakesTheDrawingUntilSwitchedOff)
{
    test::StartDisplay(AllRuleModes()[4]);
    DDSetVirtualBackBuffer(true);
    // While the virtual back buffer is on, the fill lands in virBackBuffer and the screen still
    // shows palette 1. Switching it off brings colour 30 onto the screen.
    PalNumToRGB(&Display().backBuffer, 0, 0, 8, 8, 30);
    EXPECT_EQ(test::ScreenAt(0, 0), PalRgb(1));
    EXPECT_EQ(Display().virBackBuffer.Get(0, 0) & 0xFFFFFF, PalRgb(30));
    DDSetVirtualBackBuffer(false);
    EXPECT_EQ(test::ScreenAt(0, 0), PalRgb(30));
}

TEST(Blit, SourceWithoutPixelsDrawsNothing)
{
    for (const RuleMode& m : AllRuleModes()) {
        test::StartDisplay(m);
        DDSURFACEDATA missing;
        // A default surface has no pixels; a null destination is refused as well. Both calls
        // return false and draw nothing.
        EXPECT_FALSE(DDBlt(&Display().backBuffer, 0, 0, 16, 8, &missing, 0, 0, 1));
        EXPECT_FALSE(DDBlt(nullptr, 0, 0, 16, 8, &missing, 0, 0, 1));
        EXPECT_EQ(test::At5(0, 0), test::Pal5(1)) << m.name;
    }
}

TEST(Blit, ASurfaceLeftInAnotherDepthDrawsNothingUnderDirectDraw)
{
    test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
    DDSURFACEDATA sprite;
    MakeSprite(sprite);
    test::StartDisplay({BACKEND_DIRECTDRAW, 16, "dd16"});
    // The sprite was made under 32-bit DirectDraw; after a restart at 16 bits, a copy from it is
    // refused.
    EXPECT_FALSE(DDBlt(&Display().backBuffer, 0, 0, 16, 8, &sprite, 0, 0, kKeyed));
    EXPECT_EQ(test::At5(1, 0), test::Pal5(1));
}

}  // namespace
}  // namespace ulv
