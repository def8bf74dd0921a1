// The world map's rules: which entry a cell offers, where the icon may go,
// and what entering a stage from the map does to the play record.
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "input/InputDevice.h"
#include "modes/ModeFlow.h"
#include "modes/WorldMapRules.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

// Builds a stage entry with the given map stage number that waits for confirm and names "s.stg4";
// each test changes only the fields it checks.
cMapEntry StageEntry(int stageNo)
{
    cMapEntry e;
    e.nKind = ENTRY_STAGE;
    e.nMapStageNo = stageNo;
    e.bNeedConfirm = 1;
    e.strStageFile = "s.stg4";
    return e;
}

TEST(MapEntry, EachComparisonOfTheVariableRequirement)
{
    struct Case {
        int cmp;
        int32_t var, value;
        bool holds;
    } cases[] = {
        {CMP_EQUAL, 5, 5, true},         {CMP_EQUAL, 5, 6, false},       {CMP_NOT_EQUAL, 5, 6, true},
        {CMP_NOT_EQUAL, 5, 5, false},    {CMP_AT_LEAST, 5, 5, true},     {CMP_AT_LEAST, 4, 5, false},
        {CMP_AT_MOST, 5, 5, true},       {CMP_AT_MOST, 6, 5, false},     {CMP_ABOVE, 6, 5, true},
        {CMP_ABOVE, 5, 5, false},        {CMP_BELOW, 4, 5, true},        {CMP_BELOW, 5, 5, false},
        {CMP_MULTIPLE, 12, 4, true},     {CMP_MULTIPLE, -12, 4, true},   {CMP_MULTIPLE, 13, 4, false},
        {CMP_MULTIPLE, 7, 0, true},      {CMP_MULTIPLE, 0, 0, true},     {CMP_NOT_MULTIPLE, 13, 4, true},
        {CMP_NOT_MULTIPLE, 12, -4, false}, {CMP_NOT_MULTIPLE, 7, 0, false}, {CMP_NOT_MULTIPLE, 0, 0, false},
        {CMP_MULTIPLE, INT32_MIN, -1, true}, {8, 1, 1, false},           {-1, 1, 1, false},
    };
    // Beyond the plain comparisons: any value counts as a multiple of 0 and never as not one, and
    // signs do not matter (-12 is a multiple of 4, 12 of -4). INT32_MIN with -1 must give true
    // even though INT32_MIN % -1 is undefined in C++, and codes 8 and -1, outside the known
    // comparisons, give false.
    for (const Case& c : cases)
        EXPECT_EQ(CompareMapVar(c.cmp, c.var, c.value), c.holds) << c.cmp << ": " << c.var << " ~ " << c.value;
}

TEST(MapEntry, UsableOnlyWhenTheStageTheVariableAndTheScoreAllHold)
{
    cPlayRecord rec;
    // Stages 0 and 3 are cleared, common variable 7 holds 20 and the summed best is 500.
    rec.vStageCleared.assign(10, 0);
    rec.vStageCleared[0] = rec.vStageCleared[3] = 1;
    rec.vCommonVar[7] = 20;
    rec.nBestSum = 500;
    struct Case {
        const char* name;
        int needStage, needVar, needValue, needCmp, needScore;
        bool usable;
    } cases[] = {
        {"no requirement", 0, 0, 0, 0, 0, true},
        {"a cleared stage", 3, 0, 0, 0, 0, true},
        {"a stage not cleared", 4, 0, 0, 0, 0, false},
        {"a stage beyond the flags", 5000, 0, 0, 0, 0, false},
        {"a negative stage asks for none", -2, 0, 0, 0, 0, true},
        {"the variable holds", 0, 7, 20, CMP_EQUAL, 0, true},
        {"the variable does not hold", 0, 7, 21, CMP_EQUAL, 0, false},
        {"a multiple of 0 always holds", 0, 7, 0, CMP_MULTIPLE, 0, true},
        {"not a multiple of 0 never holds", 0, 7, 0, CMP_NOT_MULTIPLE, 0, false},
        {"a variable number beyond 1000 asks for none", 0, 1001, 1, CMP_EQUAL, 0, true},
        {"the summed best reaches the score", 0, 0, 0, 0, 500, true},
        {"the summed best below the score", 0, 0, 0, 0, 501, false},
        {"everything but the score", 3, 7, 20, CMP_EQUAL, 600, false},
    };
    // Each case overwrites all five requirement fields of a fresh entry. A stage past the ten
    // flags counts as not cleared, while a negative stage or a variable number over 1000 counts as
    // no requirement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cMapEntry e = StageEntry(1);
        e.nNeedStage = c.needStage;
        e.nNeedVar = c.needVar;
        e.nNeedValue = c.needValue;
        e.nNeedCmp = c.needCmp;
        e.nNeedScore = c.needScore;
        EXPECT_EQ(EntryUsable(e, rec), c.usable);
    }
}

// A 4 x 3 map: chips 0 walkable, 1 blocked. Row 0 is walkable, row 1
// blocked except (0, 1), row 2 walkable.
struct SmallMap : ::testing::Test {
    cWorldMap map;
    cPlayRecord rec;
    void SetUp() override
    {
        map.nWidth = 4;
        map.nHeight = 3;
        map.nShift = 2;
        map.nStride = 4;
        map.vChip.resize(2);
        map.vChip[1].bBlocked = 1;
        // Row-major, four cells per row: cell (x, y) is at y * 4 + x, so (0, 1) is index 4, the
        // one walkable chip in row 1.
        map.vCell = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
        rec.vStageCleared.assign(10, 0);
        rec.vStageCleared[0] = 1;
    }
    // Adds a spot and returns a reference into vSpot; a later emplace_back may move the vector, so
    // each caller uses the reference before adding the next spot.
    cMapSpot& Spot(int x, int y)
    {
        map.vSpot.emplace_back();
        map.vSpot.back().nX = x;
        map.vSpot.back().nY = y;
        return map.vSpot.back();
    }
};

TEST_F(SmallMap, ACellOffersTheFirstUsableEntryOfItsList)
{
    cMapSpot& spot = Spot(1, 0);
    cMapEntry locked = StageEntry(2);
    locked.nNeedStage = 1;
    cMapEntry open = StageEntry(1);
    spot.vEntry = {locked, open};
    // The locked entry comes first in the list but needs stage 1, which is not cleared yet.
    ASSERT_NE(ChooseEntry(map, 1, 0, rec), nullptr);
    EXPECT_EQ(ChooseEntry(map, 1, 0, rec)->nMapStageNo, 1) << "the first entry is not usable yet";
    rec.vStageCleared[1] = 1;
    EXPECT_EQ(ChooseEntry(map, 1, 0, rec)->nMapStageNo, 2);
    // Without usable entries a cell is plain ground.
    map.vSpot[0].vEntry = {locked};
    rec.vStageCleared[1] = 0;
    // Only the locked entry is left, and (2, 2) has no spot at all: both give no entry.
    EXPECT_EQ(ChooseEntry(map, 1, 0, rec), nullptr);
    EXPECT_EQ(ChooseEntry(map, 2, 2, rec), nullptr);
}

TEST_F(SmallMap, TheIconMovesOneCellAndStopsAtEdgesBlockedChipsAndWalls)
{
    cMapEntry wall;
    wall.nKind = ENTRY_WALL;
    // The wall stands on walkable ground at (3, 0), so it alone blocks the step from (2, 0).
    Spot(3, 0).vEntry = {wall};
    cMapEntry bridge = StageEntry(1);
    Spot(1, 1).vEntry = {bridge};  // a stage on a blocked chip can be entered
    struct Case {
        const char* name;
        int x, y;
        uint16_t dir;
        int toX, toY, facing;
        bool moved;
    } cases[] = {
        {"right on walkable ground", 0, 0, kDirRight, 1, 0, 1, true},
        {"left at the map's edge", 0, 0, kDirLeft, 0, 0, 0, false},
        {"up at the map's edge", 1, 0, kDirUp, 1, 0, 1, false},
        {"down onto a blocked chip", 2, 0, kDirDown, 2, 0, 1, false},
        {"down onto a walkable chip in the blocked row", 0, 0, kDirDown, 0, 1, 1, true},
        {"down onto a blocked chip with a stage", 1, 0, kDirDown, 1, 1, 1, true},
        {"right onto a wall on walkable ground", 2, 0, kDirRight, 2, 0, 1, false},
        {"left before right", 1, 0, kDirLeft | kDirRight, 0, 0, 0, true},
        {"left before up", 1, 2, kDirLeft | kDirUp, 0, 2, 0, true},
        {"up before down", 0, 1, kDirUp | kDirDown, 0, 0, 1, true},
        {"nothing held", 1, 2, 0, 1, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts facing 1. Pressing left turns the icon to 0 even when the move is
        // refused, and the other directions leave the facing as it was. With several directions
        // held, left wins over right and up, and up wins over down.
        const cMapStep s = StepIcon(map, rec, c.x, c.y, 1, c.dir);
        EXPECT_EQ(s.x, c.toX);
        EXPECT_EQ(s.y, c.toY);
        EXPECT_EQ(s.facing, c.facing);
        EXPECT_EQ(s.moved, c.moved);
    }
}

TEST_F(SmallMap, StagesStartByThemselvesUntilClearedAndReenterOnlyWhenAllowed)
{
    cMapEntry e = StageEntry(2);
    e.bNeedConfirm = 0;
    // A stage entry without confirm starts by itself only while its flag is not cleared; once
    // cleared it can be entered again only with bReenter, an entry of another kind cannot be
    // entered, and a null entry does not start.
    EXPECT_TRUE(StartsByItself(&e, rec));
    EXPECT_TRUE(CanEnter(&e, rec));
    rec.vStageCleared[2] = 1;
    EXPECT_FALSE(StartsByItself(&e, rec));
    EXPECT_FALSE(CanEnter(&e, rec));
    e.bReenter = 1;
    EXPECT_TRUE(CanEnter(&e, rec));
    cMapEntry notStage = e;
    notStage.nKind = 1;
    EXPECT_FALSE(CanEnter(&notStage, rec));
    EXPECT_FALSE(StartsByItself(nullptr, rec));
}

TEST(MapStage, EnteringSetsTheStageNumbersStartAndLives)
{
    SystemData() = cSystemData{};
    cMapEntry e = StageEntry(7);
    e.bStartPos = 1;
    e.nStartX = 4;
    e.nStartY = 9;
    struct Case {
        const char* name;
        int infinite, mapLives, lives;
        int32_t livesInit, livesAfter;
    } cases[] = {
        {"unlimited lives", 1, 1, 3, kUnlimitedLives, kUnlimitedLives},
        {"lives carried on, with the one in play", 0, 1, 3, 4, 3},
        {"the story's initial lives", 0, 0, 3, 5, 4},
        {"a record with unlimited lives gets the initial ones", 0, 1, kUnlimitedLives, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the same values at every index, with 5 as the initial count. With
        // carried-on lives, 3 lives give nLivesInit 4 because the life in play is added back, and
        // nLives stays 3. Otherwise the start is 5 with one in play, leaving 4, and this also
        // replaces a carried unlimited count.
        SystemData().vLivesInfinite.assign(4, c.infinite);
        SystemData().vLivesInit.assign(4, 5);
        SystemData().bMapLivesInit = c.mapLives;
        cPlayRecord rec;
        rec.nLives = c.lives;
        rec.nStageNo = 4;
        EnterMapStage(rec, e, "data\\stg4\\s.stg4_840", 0);
        EXPECT_EQ(rec.nMapStageNo, 7);
        EXPECT_EQ(rec.nStageNo, 1);
        EXPECT_EQ(rec.bStartPos, 1);
        EXPECT_EQ(rec.nStartX, 4);
        EXPECT_EQ(rec.nStartY, 9);
        EXPECT_EQ(rec.nStartDir, 0);
        EXPECT_EQ(rec.nLivesInit, c.livesInit);
        EXPECT_EQ(rec.nLives, c.livesAfter);
    }
    // SystemData is global, so it is reset again for the tests that follow.
    SystemData() = cSystemData{};
}

TEST(MapStage, NamesTheStageAndItsKeyAndReadsTheWorldEnd)
{
    cMapEntry e = StageEntry(3);
    e.strStageFile = "w1\\c01-1.stg4";
    EXPECT_EQ(MapEntryStage(e), "data\\stg4\\w1\\c01-1.stg4");
    // The key is the map stage number in three digits, an underscore, and the file name without
    // folder or extension: 3 and w1\c01-1.stg4 give 003_c01-1.
    EXPECT_EQ(StoryStageKey(e), "003_c01-1");
    e.strStageFile.clear();
    EXPECT_EQ(MapEntryStage(e), "data\\stg4\\s03-1.stg4") << "an entry without a file plays the numbered stage";
    for (int end : {0, 1, 2}) {
        e.nEntryOpt6 = end;
        // Ends 0, 1 and 2 come back as they are; an option value such as 9 reads as no world end.
        EXPECT_EQ(WorldEndOf(e), end);
    }
    e.nEntryOpt6 = 9;
    EXPECT_EQ(WorldEndOf(e), WORLD_END_NONE);
}

}  // namespace
}  // namespace ulv
