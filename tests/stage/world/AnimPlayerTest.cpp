// The animation player: frame times, the control codes −1 (hold), −2
// (loop), −3 (switch), −4 (end), the no-break flag, and what an empty list
// or an animation without frames gives.
#include "stage/world/AnimPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ulv {
namespace {

// Frames as (pattern, time, no-break).
cDbAnime Anime(std::vector<std::array<int32_t, 3>> frames)
{
    // Clears whatever frames a default cDbAnime holds, so the animation has exactly the frames
    // given, in their order.
    cDbAnime a;
    a.vFrame.clear();
    for (const auto& f : frames) {
        cDbAnimeFrame fr;
        fr.nPattern = f[0];
        fr.nTime = f[1];
        fr.bNoBreak = f[2];
        a.vFrame.push_back(fr);
    }
    return a;
}

// One scenario: the rule text printed on failure, the animation list, the animation to start and
// the patterns Step must return in turn.
struct StepCase {
    const char* rule;
    std::vector<cDbAnime> list;
    int start;
    std::vector<int32_t> patterns;  // what Step gives, frame after frame
};

TEST(AnimPlayer, StepFollowsFrameTimesAndControlCodes)
{
    // Traced for the first case: setting the animation already shows pattern 1 (time 2), so Step
    // returns 1 once, then 2 once, then 3 twice; back at frame 0, pattern 1 gets both of its
    // steps.
    const std::vector<StepCase> cases = {
        {"frames show for their time, and the last frame runs on to frame 0",
         {Anime({{1, 2, 0}, {2, 1, 0}, {3, 2, 0}})},
         0,
         {1, 2, 3, 3, 1, 1, 2}},
        {"-1 holds the last real frame", {Anime({{1, 1, 0}, {2, 1, 0}, {-1, 1, 0}})}, 0, {2, 2, 2, 2}},
        {"-2 goes back to frame 0", {Anime({{5, 1, 0}, {6, 1, 0}, {-2, 1, 0}})}, 0, {6, 5, 6, 5}},
        {"-3 switches to the animation in its time field",
         {Anime({{1, 1, 0}, {-3, 1, 0}}), Anime({{7, 2, 0}, {8, 1, 0}})},
         0,
         {7, 7, 8, 7}},
        {"-4 ends the animation and stays there", {Anime({{1, 1, 0}, {2, 1, 0}, {-4, 1, 0}})}, 0, {2, -4, -4, -4}},
        {"a time of 0 still moves one frame per step", {Anime({{1, 0, 0}, {2, 0, 0}})}, 0, {2, 1, 2}},
        {"no animations give 0", {}, 0, {0, 0}},
        {"an animation without frames gives 0", {Anime({})}, 0, {0, 0, 0}},
        {"a switch to an animation outside the list stays put and shows 0",
         {Anime({{4, 1, 0}, {-3, 9, 0}})},
         0,
         {0, 0, 0}},
        {"a chain of switches that never reaches a picture gives up",
         {Anime({{-3, 1, 0}}), Anime({{-3, 0, 0}})},
         0,
         {0, 0}},
    };
    // Each case gets a fresh player, so nothing carries over from the case before.
    for (const StepCase& c : cases) {
        cAnimPlayer p;
        p.SetList(c.list);
        // The start is forced, so a no-break first frame cannot refuse it.
        p.SetAnime(c.start, true);
        std::vector<int32_t> got;
        // Step runs exactly as many times as patterns are expected, and each call's return value
        // is recorded.
        for (size_t i = 0; i < c.patterns.size(); ++i) got.push_back(p.Step());
        EXPECT_EQ(got, c.patterns) << c.rule;
        EXPECT_EQ(p.Pattern(), got.back()) << c.rule << ": Pattern shows the frame Step reached";
    }
}

TEST(AnimPlayer, NoBreakFramesRefuseASwitchUnlessForced)
{
    // Animation 0 opens with a no-break frame lasting three steps; animation 1 is the one a switch
    // would go to.
    const std::vector<cDbAnime> list = {Anime({{1, 3, 1}, {2, 1, 0}}), Anime({{9, 1, 0}})};
    cAnimPlayer p;
    p.SetList(list);
    // Right after SetList the player is on animation 0, frame 0, so the no-break flag already
    // applies.
    EXPECT_FALSE(p.SetAnime(1, false)) << "frame 0 is no-break";
    EXPECT_FALSE(p.ChangeAnime(1, false));
    EXPECT_EQ(p.Anime(), 0);
    EXPECT_TRUE(p.ChangeAnime(0, false)) << "the animation already playing is not a switch";
    EXPECT_TRUE(p.SetAnime(1, true)) << "forced";
    EXPECT_EQ(p.Pattern(), 9);

    p.SetAnime(0, true);
    // Three steps use up the three-step frame, which leaves the player on frame 1, where the flag
    // is clear.
    for (int i = 0; i < 3; ++i) p.Step();
    EXPECT_EQ(p.Frame(), 1);
    EXPECT_TRUE(p.SetAnime(1, false)) << "frame 1 may be left";
}

TEST(AnimPlayer, SetAnimeRestartsButChangeAnimeKeepsTheRunningAnimation)
{
    const std::vector<cDbAnime> list = {Anime({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}})};
    cAnimPlayer p;
    p.SetList(list);
    // Two steps over frames of time 1 reach frame 2, the last one; the comparison that follows
    // shows ChangeAnime keeps that frame while SetAnime resets it.
    p.Step();
    p.Step();
    EXPECT_EQ(p.Frame(), 2);
    EXPECT_TRUE(p.ChangeAnime(0, true));
    EXPECT_EQ(p.Frame(), 2);
    EXPECT_TRUE(p.SetAnime(0, true));
    EXPECT_EQ(p.Frame(), 0);
    EXPECT_EQ(p.Counter(), 0);
    // Rejected indexes leave the running animation as it was.
    EXPECT_FALSE(p.SetAnime(-1, true)) << "outside the list";
    EXPECT_FALSE(p.SetAnime(1, true));
    EXPECT_EQ(p.Anime(), 0);
}

TEST(AnimPlayer, AdvanceLandsWhereAsManyStepsLand)
{
    // Each list exercises one way the last frame behaves, as its note says.
    const std::vector<cDbAnime> lists[] = {
        {Anime({{1, 2, 0}, {2, 1, 0}, {3, 3, 0}})},                       // runs on to frame 0
        {Anime({{1, 1, 0}, {2, 2, 0}, {-1, 1, 0}})},                      // holds
        {Anime({{5, 1, 0}, {6, 2, 0}, {-2, 1, 0}})},                      // loops
        {Anime({{1, 1, 0}, {-3, 1, 0}}), Anime({{7, 2, 0}, {8, 1, 0}})},  // switches
        {Anime({{1, 2, 0}, {-4, 1, 0}})},                                 // ends
    };
    for (size_t i = 0; i < std::size(lists); ++i) {
        // Counts from 0 to 12 take every list around several times, so Advance(n) is checked
        // against n single steps at each count.
        for (int n = 0; n <= 12; ++n) {
            cAnimPlayer stepped, advanced;
            stepped.SetList(lists[i]);
            advanced.SetList(lists[i]);
            for (int k = 0; k < n; ++k) stepped.Step();
            advanced.Advance(n);
            EXPECT_EQ(advanced.Pattern(), stepped.Pattern()) << i << " after " << n;
        }
    }
    cAnimPlayer held;
    held.SetList(lists[1]);
    // Steps 2 and later already sit on the held pattern 2, so even this huge count must give 2.
    held.Advance(1'000'000'000);
    EXPECT_EQ(held.Pattern(), 2) << "a held picture is reached without walking the rest";
}

}  // namespace
}  // namespace ulv
