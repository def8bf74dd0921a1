/*
 * Checks the simulation's math helpers against the standard library. ToInt truncates toward zero
 * and turns every input outside the int32 range, NaN and infinity into INT32_MIN. The Sim
 * trigonometry stays within 1e-15 of std over several turns. SimAtan2 keeps its signed-zero and
 * axis cases, in radians and in degrees.
 */
#include "stage/world/SimMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ulv {
namespace {

TEST(SimMath, ToIntTruncatesAndGivesTheProcessorsIndefiniteValue)
{
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {-0.5, 0}, {2147483647.9, 2147483647}, {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {1e300, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInt(c.in), c.out) << c.in;
}

TEST(SimMath, TrigonometryMatchesTheLibraryClosely)
{
    // About 2920 samples spaced 0.0137 apart cover more than three turns each way, so large
    // arguments are exercised as well as small ones.
    for (double x = -20.0; x <= 20.0; x += 0.0137) {
        EXPECT_NEAR(SimSin(x), std::sin(x), 1e-15) << x;
        EXPECT_NEAR(SimCos(x), std::cos(x), 1e-15) << x;
        EXPECT_NEAR(SimAtan(x), std::atan(x), 1e-15) << x;
        EXPECT_NEAR(SimAtan2(x, 1.3 - x), std::atan2(x, 1.3 - x), 1e-15) << x;
    }
    for (int d = -720; d <= 720; d += 15) {
        // Whole turns are taken off in degrees first, where it is exact.
        double r = std::fmod(d, 360.0) * kPi / 180;
        EXPECT_NEAR(SimSinDeg(d), std::sin(r), 1e-15) << d;
        EXPECT_NEAR(SimCosDeg(d), std::cos(r), 1e-15) << d;
    }
}

TEST(SimMath, Atan2EdgesAndQuadrants)
{
    EXPECT_EQ(SimAtan2(0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(SimAtan2(0.0, -1.0), kPi);
    // A negative zero y with a negative x gives -pi, not pi.
    EXPECT_DOUBLE_EQ(SimAtan2(-0.0, -1.0), -kPi);
    EXPECT_DOUBLE_EQ(SimAtan2(1.0, 0.0), kPi / 2);
    EXPECT_DOUBLE_EQ(SimAtan2(-1.0, 0.0), -kPi / 2);
    EXPECT_DOUBLE_EQ(SimAtan2Deg(1.0, 1.0), 45.0);
    EXPECT_DOUBLE_EQ(SimAtan2Deg(-1.0, -1.0), -135.0);
    EXPECT_TRUE(std::isnan(SimSin(std::numeric_limits<double>::infinity())));
}

}  // namespace
}  // namespace ulv
