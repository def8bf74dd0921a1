// The screen colour: fading in over its duration, flashing, going back.
#include "stage/draw/ScreenColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace ulv {
namespace {

// Element i is the alpha after i + 1 calls to Advance, so the first entry shows where a change
// starts: 255 for a fade in, 0 for going back.
std::vector<int> Alphas(cScreenColor& sc, int frames)
{
    std::vector<int> a;
    for (int i = 0; i < frames; ++i) {
        sc.Advance();
        a.push_back(sc.nAlpha);
    }
    return a;
}

TEST(ScreenColor, FadesInOverItsDurationAndStaysAtFullStrength)
{
    cScreenColor sc;
    ASSERT_TRUE(sc.Change(0, 0, 255, 100, false, 1, false, 0));  // six frames
    // Alpha falls by 255/6 each frame, with halves rounded up: 212.5 shows as 213 and 127.5 as
    // 128.
    EXPECT_EQ(Alphas(sc, 8), (std::vector<int>{255, 213, 170, 128, 85, 43, 0, 0}));
    EXPECT_FALSE(sc.bRunning);
    EXPECT_TRUE(sc.bShown);

    cScreenColor half;
    half.Change(0, 0, 255, 50, false, 0, false, 0);
    half.Advance();
    // A strength of 50 out of 100 gives 127.5, which is truncated to 127.
    EXPECT_EQ(half.nAlpha, 255 - 127) << "no duration: at once";
}

TEST(ScreenColor, FlashesTheGivenNumberOfTimesAndGoesBack)
{
    cScreenColor sc;
    sc.Change(255, 255, 255, 100, false, 1, true, 2);
    // Each flash takes seven frames (six fading steps, then one frame at 255), so the two flashes
    // end at indices 6 and 13.
    const std::vector<int> a = Alphas(sc, 14);
    EXPECT_EQ(a[5], 43);
    EXPECT_EQ(a[6], 255) << "the end of a flash is drawn invisible and the next one starts";
    EXPECT_EQ(a[7], 255);
    EXPECT_EQ(a[12], 43);
    EXPECT_EQ(a[13], 255);
    EXPECT_FALSE(sc.bRunning);
    EXPECT_FALSE(sc.bShown);

    cScreenColor back;
    EXPECT_FALSE(back.Change(0, 0, 0, 0, true, 1, false, 0)) << "nothing to go back from";
    back.Change(255, 0, 0, 100, false, 0, false, 0);
    back.Advance();
    ASSERT_EQ(back.nAlpha, 0);
    ASSERT_TRUE(back.Change(0, 0, 0, 0, true, 1, false, 0));
    // Going back climbs from 0 in steps of 255/6 with halves rounded down (42.5 becomes 42),
    // mirroring the fade in.
    EXPECT_EQ(Alphas(back, 7), (std::vector<int>{0, 42, 85, 127, 170, 212, 255}));
    EXPECT_FALSE(back.bShown);
}

}  // namespace
}  // namespace ulv
