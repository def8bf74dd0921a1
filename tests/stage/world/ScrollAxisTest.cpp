/*
 * Tests cover cScrollAxis on a 640-dot horizontal screen and a 480-dot vertical one. Setup sets
 * the margins and the inner area, Clamp holds dPos between the limits and sets bAtLimit, SetLimits
 * moves nMax, Follow centres a box, SetAuto and Advance run the auto-scroll, and OnScreen tests a
 * rectangle against both axes.
 */
#include "stage/world/ScrollAxis.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

// The first Setup argument is 0 for this horizontal axis and 1 for the vertical axis in the
// OnScreen test.
cScrollAxis Horizontal(int blocks)
{
    cScrollAxis a;
    a.Setup(0, 640, blocks);
    return a;
}

TEST(ScrollAxis, SetupGivesMarginsAndInnerArea)
{
    cScrollAxis a = Horizontal(100);
    EXPECT_EQ(a.nInnerMin, 320);
    // 100 blocks of 32 dots plus the 320-dot left margin give 3520.
    EXPECT_EQ(a.nInnerMax, 110 * 32);
    EXPECT_EQ(a.nExtent, 100 * 32 + 640);
    // 100 blocks plus the 20 cells that the two 320-dot margins add.
    EXPECT_EQ(a.nCells, 120);
}

TEST(ScrollAxis, NarrowStageStaysAtTheLowerLimit)
{
    cScrollAxis a = Horizontal(10);  // 320 dots of stage behind a 640-dot screen
    for (double pos : {0.0, 500.0, 5000.0}) {
        a.dPos = pos;
        a.Clamp();
        EXPECT_EQ(a.dPos, 320);
        EXPECT_EQ(a.bAtLimit, 1);
    }
}

TEST(ScrollAxis, MaximumLimitStopsTheScreen)
{
    cScrollAxis a = Horizontal(100);
    a.SetLimits(false, true, 0, 30);
    EXPECT_EQ(a.nMax, 1312);
    // Following a box far to the right stops at nMax - 640 = 672, one screen width below the
    // limit.
    a.Follow(5000, 32);
    EXPECT_EQ(a.dPos, 672);
    a.dPos = 700;
    a.Clamp();
    EXPECT_EQ(a.dPos, 672);
    a.dPos = 400;
    a.Clamp();
    EXPECT_EQ(a.dPos, 400);
    EXPECT_EQ(a.bAtLimit, 0);
}

TEST(ScrollAxis, AutoScrollSpeedIsTenthsOfADotPerFrame)
{
    cScrollAxis a = Horizontal(100);
    // 10 tenths is 1 dot a frame, and 4.0 spreads it over four Advance calls of 0.25 each.
    a.SetAuto(true, 10, 4.0);
    EXPECT_DOUBLE_EQ(a.dSpeed, 0.25);
    a.dPos = 400;
    for (int i = 0; i < 4; ++i) a.Advance();
    EXPECT_DOUBLE_EQ(a.dPos, 401);
    a.SetAuto(false, 10, 4.0);
    EXPECT_EQ(a.dSpeed, 0);
}

TEST(ScrollAxis, FollowKeepsTheBoxCentred)
{
    cScrollAxis a = Horizontal(100);
    a.Follow(1000, 32);
    // Box centre 1016 minus half the screen (320) gives 696.
    EXPECT_EQ(a.dPos, 1000 - (320 - 16));
    a.Follow(100, 32);
    EXPECT_EQ(a.dPos, 320);
    cScrollAxis narrow = Horizontal(10);
    narrow.Follow(600, 32);  // nMax - 640 lies below nMin here
    EXPECT_EQ(narrow.dPos, 320);
}

TEST(ScrollAxis, OnScreenTouchesCountAtTheLeftAndTopButNotPastTheScreen)
{
    cScrollAxis x = Horizontal(100), y;
    y.Setup(1, 480, 100);
    x.dPos = 320;
    y.dPos = 320;
    // With both positions at 320, the screen spans x 320..959 and y 320..799. A box touching 320
    // counts, one at 319.5 does not, x 960 lies past the screen and 959.5 lies inside it.
    EXPECT_TRUE(OnScreen(x, y, {300, 300, 320, 320}));
    EXPECT_FALSE(OnScreen(x, y, {300, 300, 319.5, 320}));
    EXPECT_FALSE(OnScreen(x, y, {960, 400, 1000, 410}));
    EXPECT_TRUE(OnScreen(x, y, {959.5, 799, 1000, 900}));
}

}  // namespace
}  // namespace ulv
