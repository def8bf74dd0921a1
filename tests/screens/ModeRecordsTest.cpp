// What finishing a stage changes in the play record: the story's cleared
// flags, best scores and second playthrough, the challenge's cleared
// stages, best scores and opened stages.
#include "data/PlayRecord.h"
#include "data/WorldMap.h"
#include "screens/ModeRecords.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

// Each case sets up one stage's best score, the summed best and the opened count, then clears the
// stage in a chain of three stages and checks all four values.
TEST(ChallengeClear, BestScoresOnlyGrowAndTheOpenedStagesNeverShrink)
{
    struct Case {
        const char* name;
        // The stage number is 1-based. The "before" fields seed the record, and best, sum and open
        // are the values expected afterwards.
        int32_t stage, total, bestBefore, sumBefore, openBefore;
        int32_t best, sum, open;
    } cases[] = {
        {"first clear of stage 1", 1, 300, 0, 0, 1, 300, 300, 2},
        {"a better total adds the difference", 2, 500, 200, 900, 2, 500, 1200, 3},
        {"a lower total changes neither best", 2, 100, 200, 900, 3, 200, 900, 3},
        {"an equal total changes nothing", 2, 200, 200, 900, 3, 200, 900, 3},
        {"an early stage again keeps later stages open", 1, 10, 0, 0, 3, 10, 10, 3},
        {"the last stage opens no stage beyond the chain", 3, 10, 0, 0, 3, 10, 10, 3},
        {"an opened count beyond the chain is pulled back", 1, 0, 0, 0, 40, 0, 0, 3},
        {"the summed best saturates", 3, 1000, 0, INT32_MAX - 10, 1, 1000, INT32_MAX, 3},
    };
    // SCOPED_TRACE labels every failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPlayRecord rec;
        rec.vPair.resize(3);
        // vPair is indexed by stage minus one.
        rec.vPair[static_cast<size_t>(c.stage - 1)].nBestScore = c.bestBefore;
        rec.nBestSum = c.sumBefore;
        rec.nChallengeOpen = c.openBefore;
        MarkChallengeCleared(rec, c.stage, c.total, 3);
        // Every case marks the stage cleared, even when its best score is left unchanged.
        EXPECT_EQ(rec.vPair[static_cast<size_t>(c.stage - 1)].nCleared, 1);
        EXPECT_EQ(rec.vPair[static_cast<size_t>(c.stage - 1)].nBestScore, c.best);
        EXPECT_EQ(rec.nBestSum, c.sum);
        EXPECT_EQ(rec.nChallengeOpen, c.open);
    }
}

TEST(ChallengeClear, AStageNumberOutsideTheChainChangesNothing)
{
    cPlayRecord rec;
    rec.vPair.resize(3);
    rec.nChallengeOpen = 2;
    // Stages 0, -1 and 4 lie outside 1..3, so no pair is touched and neither total moves.
    for (int32_t stage : {0, -1, 4}) MarkChallengeCleared(rec, stage, 999, 3);
    EXPECT_EQ(rec.nBestSum, 0);
    EXPECT_EQ(rec.nChallengeOpen, 2);
    for (const cRecPair& p : rec.vPair) EXPECT_EQ(p.nCleared, 0);
}

TEST(StoryClear, MarksTheStageAndKeepsItsBestScore)
{
    cPlayRecord rec;
    rec.vStageCleared.assign(1, 1);
    // The flags grow to 1000 entries and are indexed by the stage number itself, so 1000 falls
    // beyond them.
    MarkStoryStageCleared(rec, 12);
    ASSERT_EQ(rec.vStageCleared.size(), 1000u);
    EXPECT_EQ(rec.vStageCleared[12], 1);
    MarkStoryStageCleared(rec, 1000);  // beyond the flags: reported, nothing changes
    MarkStoryStageCleared(rec, -3);
    EXPECT_EQ(rec.vStageCleared.size(), 1000u);

    // A key with no kept score reads as -1.
    EXPECT_EQ(StoryBestScore(rec, "012_a"), -1);
    KeepStoryBestScore(rec, "012_a", 12, 400);
    KeepStoryBestScore(rec, "012_a", 12, 300);
    KeepStoryBestScore(rec, "013_b", 13, 50);
    // Each key keeps its highest score: 400, then 300 is ignored, then 700. The sum is 700 + 50 =
    // 750, one kept best per key, and there are two results, one per key.
    KeepStoryBestScore(rec, "012_a", 12, 700);
    EXPECT_EQ(StoryBestScore(rec, "012_a"), 700);
    EXPECT_EQ(StoryBestScore(rec, "013_b"), 50);
    EXPECT_EQ(rec.nBestSum, 750);
    EXPECT_EQ(rec.vStageResult.size(), 2u);
}

TEST(StoryClear, TheSecondRoundClearsTheStagesAndReturnsToTheStart)
{
    cWorldMap map;
    map.nStartX = 3;
    map.nStartY = 4;
    cPlayRecord rec;
    rec.vStageCleared.assign(1000, 1);
    rec.nMapX = 10;
    rec.nMapY = 11;
    // All 1000 flags start set. Afterwards only the first flag remains set, and the map position
    // returns to the map's start.
    StartSecondRound(rec, map);
    EXPECT_EQ(Playthrough(rec), 1);
    EXPECT_EQ(rec.vStageCleared[0], 1);
    EXPECT_EQ(std::count(rec.vStageCleared.begin(), rec.vStageCleared.end(), 1), 1);
    EXPECT_EQ(rec.nMapX, 3);
    EXPECT_EQ(rec.nMapY, 4);
}

}  // namespace
}  // namespace ulv
