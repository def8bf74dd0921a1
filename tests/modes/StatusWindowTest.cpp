// The status bar: the layout from the shown elements, the low thresholds,
// the gauge fill, and the bar as drawn.
#include "modes/StatusWindow.h"

#include "gfx/Blit.h"
#include "gfx/Font.h"

#include "gfx/GfxTestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::At5;
using test::Pal5;

// Builds every element hidden, with fixed digit counts, then shows only the listed ones. The
// digits feed the widths LayoutStatus computes.
std::vector<cStatusItem> Items(std::initializer_list<int> shown)
{
    std::vector<cStatusItem> items(kStatusElements);
    const int digits[kStatusElements] = {4, 3, 0, 0, 2};
    for (int i = 0; i < kStatusElements; ++i) {
        items[size_t(i)].bShown = 0;
        items[size_t(i)].nDigits = digits[i];
    }
    for (int i : shown) items[size_t(i)].bShown = 1;
    return items;
}

TEST(StatusWindow, ElementsStandAtEqualGapsOf638LessTheirWidths)
{
    // Only the lives: 16 + 2 x 16 wide, centred: g = (638 - 48) / 2.
    auto places = LayoutStatus(Items({STATUS_LIVES}));
    EXPECT_TRUE(places[STATUS_LIVES].bShown);
    EXPECT_EQ(places[STATUS_LIVES].nX, 295);
    EXPECT_EQ(places[STATUS_LIVES].nWidth, 48);

    // All five with icons: 80 + 64 + 66 + 66 + 48 = 324, g = 314 / 6 = 52.
    places = LayoutStatus(Items({0, 1, 2, 3, 4}));
    // Widths: 16 for the icon plus 16 per digit, giving 80 and 64. The two zero-digit elements are
    // 66, an icon plus a 50-dot gauge. Each x adds one gap plus the widths before it.
    EXPECT_EQ(places[0].nX, 52);
    EXPECT_EQ(places[1].nX, 52 + 80 + 52);
    EXPECT_EQ(places[4].nX, 52 * 5 + 80 + 64 + 66 + 66);

    // A label instead of the icon: 16 a character ("HP" is two).
    auto items = Items({STATUS_HP_GAUGE});
    items[STATUS_HP_GAUGE].bIcon = 0;
    items[STATUS_HP_GAUGE].strLabel = "HP";
    places = LayoutStatus(items);
    // Width is 16 per label character (two here) plus the 50-dot gauge, and the element is centred
    // alone.
    EXPECT_EQ(places[STATUS_HP_GAUGE].nWidth, 32 + 50);
    EXPECT_EQ(places[STATUS_HP_GAUGE].nX, (638 - 82) / 2);

    places = LayoutStatus(Items({}));
    // With nothing shown, every place reports hidden.
    for (const cStatusPlace& p : places) EXPECT_FALSE(p.bShown);
}

TEST(StatusWindow, LowThresholdsAndTheGaugeFill)
{
    cStatusItem percent;
    // With bLowPercent the level is a percentage of the maximum, and a value at or below it counts
    // as low.
    percent.nLowLevel = 30;
    percent.bLowPercent = 1;
    EXPECT_TRUE(StatusLow(30, 100, percent)) << "30 % of 100";
    EXPECT_FALSE(StatusLow(31, 100, percent));
    EXPECT_FALSE(StatusLow(0, 0, percent)) << "a maximum of 0 is never low";
    cStatusItem plain;
    // Without bLowPercent, the value is compared with the level itself.
    plain.nLowLevel = 2;
    EXPECT_TRUE(StatusLow(2, 10, plain));
    EXPECT_FALSE(StatusLow(3, 10, plain));

    // Scales value over maximum into 50 dots. Values outside the range are clamped, and a zero
    // maximum gives 0.
    EXPECT_EQ(StatusGaugeFill(5, 10), 25);
    EXPECT_EQ(StatusGaugeFill(30, 10), 50) << "kept within the gauge";
    EXPECT_EQ(StatusGaugeFill(-4, 10), 0);
    EXPECT_EQ(StatusGaugeFill(5, 0), 0);
}

TEST(StatusWindow, TheHpGaugeFillsFromTheLowRowWhenLow)
{
    test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
    // Icons: the empty gauge colour 50, the fill 90, the low fill 30.
    DDSURFACEDATA icons;
    // Paletted icon picture: rows from 128 hold the empty gauge colour, from 144 the fill, and
    // from 160 the low fill, so each drawn pixel maps to one palette index.
    DDCreateSurfaceFromBitmap(&icons, test::PalettePicture(128, 176, [](int, int y) {
                                  return y >= 160 ? 30 : y >= 144 ? 90 : y >= 128 ? 50 : 200;
                              }),
                              "icons", 1, 1, 1, 0, 0, 0);
    auto items = Items({STATUS_HP_GAUGE});
    items[STATUS_HP_GAUGE].nLowLevel = 1;
    cStatusValues v;
    v.nHp = 2;
    v.nMaxHp = 4;
    DDSURFACEDATA& back = Display().backBuffer;
    DrawStatusWindow(back, items, v, nullptr, &icons);
    // The gauge starts 16 dots after the element's x, past its icon.
    const int x = LayoutStatus(items)[STATUS_HP_GAUGE].nX + 16;
    // HP 2 of 4 fills 25 of 50 dots, so x+24 is the last filled dot and x+25 the first empty one.
    EXPECT_EQ(At5(x + 24, 10), Pal5(90)) << "half of 50 dots filled";
    EXPECT_EQ(At5(x + 25, 10), Pal5(50));
    v.nHp = 1;
    DrawStatusWindow(back, items, v, nullptr, &icons);
    // HP 1 equals the low level of 1, so the fill switches to the low colour.
    EXPECT_EQ(At5(x + 5, 10), Pal5(30)) << "at the threshold: the low fill";
    DDRelease();
}

}  // namespace
}  // namespace ulv
