// The play scene on small stages built in the test: the attack steps, the
// clocks, deaths, roll-backs and the determinism of the state hash.
#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "stage/world/BlockMap.h"
#include "stage/PlayFixture.h"
#include "stage/PlayScene.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

// Turns each entry into '1' when it is non-zero and '0' otherwise, so a whole sub-step mask
// compares as one readable string and a failure prints it as such.
std::string Bits(const std::vector<int32_t>& v)
{
    std::string s;
    for (int32_t b : v) s += b ? '1' : '0';
    return s;
}

// Each case pins how many of n sub-steps are marked for k. When 0 < k < n, exactly k of them are
// marked: 7, 3 gives 1010100 and 10, 3 gives 1001001000. When k is zero, negative or at least n,
// all n are marked: 4, 0 and 4, -2 give 1111, and 3, 5 gives 111. In every case the first sub-step
// is marked.
TEST(AttackSteps, MarkTheSubStepsThatJudgeAttacks)
{
    struct Case {
        int32_t n, k;
        const char* bits;
    };
    const Case cases[] = {
        {4, 3, "1110"},       {4, 0, "1111"},     {7, 3, "1010100"}, {10, 3, "1001001000"},
        {3, 5, "111"},        {4, -2, "1111"},    {1, 1, "1"},       {5, 2, "10100"},
        {6, 4, "110110"},
    };
    // The n and k are streamed after the check so that a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(Bits(BuildAttackSteps(c.n, c.k)), c.bits) << c.n << ", " << c.k;
}

// The number after the last dash and an _NNN version after it are both dropped along with the
// extension. A dash that no number follows stays, as in my-cave.
TEST(StageBaseName, DropsExtensionVersionAndNumber)
{
    EXPECT_EQ(StageBaseName("data\\stg4\\cave-3.stg4"), "data\\stg4\\cave");
    EXPECT_EQ(StageBaseName("data\\stg4\\cave-3_002.stg4"), "data\\stg4\\cave");
    EXPECT_EQ(StageBaseName("data\\stg4\\cave.stg4"), "data\\stg4\\cave");
    EXPECT_EQ(StageBaseName("data\\stg4\\my-cave.stg4"), "data\\stg4\\my-cave");
}

// A stage 20 x 15 with a floor on row 14 and the hero standing on it, with
// its entry's defaults (facing left, 10 HP).
cEdStage FloorStage()
{
    // Starts from the arena's hero, which faces right with 3 HP, and turns it left with 10 HP.
    cEdStage s = test::ArenaStage();
    s.vPutChara[0].nDir = 0;
    s.vPutChara[0].nMaxHP = 10;
    return s;
}

using PlayFixture = test::PlaySceneFixture;

// With a 3-second limit and 60 frames a second, the count after f frames reads 3 − f / 60 (integer
// division). After 179 frames it still reads 1, and frame 180 takes it to 0 and starts the hero's
// death.
TEST_F(PlayFixture, TimeLimitRunsOutAtFrame180ForThreeSeconds)
{
    cEdStage s = FloorStage();
    s.bTimeLimit = 1;
    s.nTimeLimit = 3;
    auto scene = Start(s);
    EXPECT_EQ(scene->nTimeLeft, 3);
    // The ASSERT stops at the first early death and names its frame.
    for (int f = 1; f < 180; ++f) {
        scene->Frame();
        ASSERT_FALSE(scene->bHeroDying) << "frame " << f;
    }
    EXPECT_EQ(scene->nTimeLeft, 1);
    scene->Frame();
    EXPECT_EQ(scene->nTimeLeft, 0);
    EXPECT_TRUE(scene->bHeroDying);
}

// With no limit the count is fixed at 999, and 200 frames are enough to show that it does not
// move.
TEST_F(PlayFixture, NoTimeLimitShows999AndNeverCounts)
{
    auto scene = Start(FloorStage());
    for (int f = 0; f < 200; ++f) scene->Frame();
    EXPECT_EQ(scene->nTimeLeft, 999);
    EXPECT_TRUE(scene->bNoTimeLimit);
    EXPECT_FALSE(scene->bHeroDying);
}

// Starting from 359998, one frame gives 359999 frames, which reads 599998, the value of 359999 ×
// 100 / 60 rounded down. Two frames would give 600000, which is held at 599999. After that the
// frame counter itself no longer moves.
TEST_F(PlayFixture, PlayTimeStopsAt599999)
{
    auto scene = Start(FloorStage());
    scene->nPlayFrames = 359998;
    scene->Frame();
    EXPECT_EQ(scene->nPlayTime, 599998);
    scene->Frame();
    EXPECT_EQ(scene->nPlayTime, 599999);
    const int32_t frames = scene->nPlayFrames;
    scene->Frame();
    EXPECT_EQ(scene->nPlayTime, 599999);
    EXPECT_EQ(scene->nPlayFrames, frames) << "counting stops at the cap";
}

// A 1-second limit makes the hero die on its own within the 200-frame loop below.
TEST_F(PlayFixture, LostLifeTakesOneAndRollsTheScoreBack)
{
    cEdStage s = FloorStage();
    s.bTimeLimit = 1;
    s.nTimeLimit = 1;
    SystemData().bContinue = 0;  // no retry menu: the stage starts again at once
    auto scene = Start(s);
    PlayRecord().nTotalScore = 500;
    // Records this moment, with its score of 500, as the stage's start, which a lost life rolls
    // back to.
    scene->SetStage(true, true);
    const int32_t lives = PlayRecord().nLives;
    EXPECT_EQ(lives, 3) << "the life in play was taken when the game started";
    PlayRecord().nTotalScore = 900;  // as if the stage had scored
    // The loop runs only while the scene is in play, so it stops at the frame where the lost life
    // sets the stage up again.
    for (int f = 0; f < 200 && scene->nState == PS_PLAY; ++f) scene->Frame();
    EXPECT_EQ(scene->nState, PS_CAPTION) << "the stage was set up again";
    EXPECT_EQ(PlayRecord().nLives, lives - 1);
    // The 400 points scored since the recorded start are dropped, and the 500 of the recorded
    // start remain.
    EXPECT_EQ(PlayRecord().nTotalScore, 500);
    EXPECT_EQ(scene->nTimeLeft, 1) << "the clock starts again";
}

TEST_F(PlayFixture, ALostLifePutsCommonVariablesBackOnlyWhenTheProjectAsks)
{
    // Both settings run in one test, so each pass resets the play record that the fixture's SetUp
    // only sets once.
    for (const int restore : {0, 1}) {
        SCOPED_TRACE(restore);
        PlayRecord() = cPlayRecord{};
        PlayRecord().nLives = 3;
        cEdStage s = FloorStage();
        s.bTimeLimit = 1;
        s.nTimeLimit = 1;
        SystemData().bContinue = 0;
        SystemData().bRestoreVarsStory = restore;
        auto scene = Start(s);
        scene->vars.SetCommon(5, 42);
        for (int f = 0; f < 200 && scene->nState == PS_PLAY; ++f) scene->Frame();
        ASSERT_EQ(scene->nState, PS_CAPTION);
        // Common variable 5 is set after the stage has started. It goes back to 0 only when
        // bRestoreVarsStory is set; otherwise it keeps 42 through the lost life.
        EXPECT_EQ(scene->vars.Common(5), restore ? 0 : 42);
    }
}

TEST_F(PlayFixture, NoLifeLeftIsGameOver)
{
    cEdStage s = FloorStage();
    s.bTimeLimit = 1;
    s.nTimeLimit = 1;
    // With no lives left, the time-out death must end in game over rather than in a new caption.
    PlayRecord().nLives = 0;  // the life in play is the last one
    auto scene = Start(s);
    for (int f = 0; f < 200 && scene->nState == PS_PLAY; ++f) scene->Frame();
    EXPECT_EQ(scene->nState, PS_GAME_OVER);
}

TEST_F(PlayFixture, LandingOnAFatalBlockKillsTheHero)
{
    cEdStage s = FloorStage();
    s.vPutBlock.clear();
    for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(SolidBlock(x, 14, 2));
    // Placed at row 8, well above the floor on row 14, the hero must fall and land before the
    // floor can act on it.
    s.vPutChara[0].nPosY = 8;
    auto scene = Start(s);
    // The loop stops at the first dying frame, or after 300 frames if death never comes.
    for (int f = 0; f < 300 && !scene->bHeroDying; ++f) scene->Frame();
    EXPECT_TRUE(scene->bHeroDying);
    EXPECT_TRUE(scene->world.Hero()->bDead);
}

TEST_F(PlayFixture, BlocksUnderTheStandingHeroActOnIt)
{
    // A spring under the hero's feet launches it; a block carrying the goal
    // item clears the stage once the hero stands on it.
    cEdStage s = FloorStage();
    // Only the floor block in column 3, the one under the hero, becomes a spring, with foot
    // parameter 4.
    for (cEdBlock& b : s.vPutBlock) {
        if (b.nPosX == 3) {
            b.nFootAction = FOOT_JUMP;
            b.nFootParam = 4;
        }
    }
    auto scene = Start(s);
    // Larger y is lower on the screen, so the smallest dTop seen over 60 frames is the highest
    // point the hero reached.
    double highest = scene->world.Hero()->dTop;
    for (int f = 0; f < 60; ++f) {
        scene->Frame();
        highest = std::min(highest, scene->world.Hero()->dTop);
    }
    // Positions carry a 10-tile margin at 32 dots a tile (as the start-position test shows), so
    // the bound works out to 23 × 32 − 24 = 712. The hero's top has to pass above it.
    EXPECT_LT(highest, (13 + 10) * 32 - 24) << "the spring launched the hero";

    cEdStage goal = FloorStage();
    cEdItem star;
    cFlowCmd clear;
    clear.bItemList = 1;
    clear.nKind = 2;
    // An item command of kind 2 with parameter 3, taken from the item list. It is the goal that
    // clears the stage.
    clear.vParam = {3};
    star.vCmd.push_back(std::move(clear));
    // The palettes were resized to 2 entries, so this push_back lands at index 2, the item number
    // each block below carries.
    goal.vPalItem.push_back(std::move(star));
    for (cEdBlock& b : goal.vPutBlock) {
        b.nItemSrc = 2;
        b.nItemNo = 2;
    }
    // A new scene replaces the first, and the fixture's Start runs it into play on the goal stage.
    scene = Start(goal);
    for (int f = 0; f < 30 && scene->nState == PS_PLAY; ++f) scene->Frame();
    EXPECT_EQ(scene->nState, PS_CLEAR);
}

TEST_F(PlayFixture, OnlyTheFirstDeathCheckThatAppliesCounts)
{
    // Inside a deadly block and standing on a deadly floor: the horizontal
    // check comes first.
    cEdStage s = FloorStage();
    s.vPutBlock.clear();
    for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(SolidBlock(x, 14, 2));
    // A second deadly block sits in the hero's own cell at column 3, row 13, so both the in-block
    // check and the floor check apply in the very first frame.
    s.vPutBlock.push_back(SolidBlock(3, 13, 2));
    auto scene = Start(s);
    const cHero& hero = *scene->world.Hero();
    scene->Frame();
    EXPECT_TRUE(scene->bHeroDying);
    EXPECT_EQ(hero.nDeadReason, 1);
}

// The fourth argument to SmallStage is the gravity; at 0.0 the hero cannot fall. The stage is 40
// rows high, so the screen has room to rise.
TEST_F(PlayFixture, TheRisingBottomEdgeKillsTheHeroInTheFrameItReachesItsFeet)
{
    // No gravity: only the screen's edge could move the hero.
    cEdStage s = test::SmallStage(20, 40, 1, 0.0);
    s.vPalBlock.resize(2);
    s.vPalChara.resize(2);
    s.vPalItem.resize(2);
    for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(test::SolidBlock(x, 39));
    cEdChara hero = FloorStage().vPutChara[0];
    hero.nPosY = 38;
    s.vPutChara.push_back(hero);
    s.nScrollKindY = 1;
    // A vertical scroll with a negative speed moves the screen up. Its bottom edge is sy.dPos +
    // 480, and it climbs toward the hero's feet.
    s.nScrollSpeedY = -40;  // the screen rises 4 dots a frame
    auto scene = Start(s);
    const cHero& h = *scene->world.Hero();
    // The feet are read once; without gravity the hero does not move unless the edge carries it.
    const double feet = h.dBottom;
    int reached = -1, died = -1;
    for (int f = 1; f <= 60 && died < 0; ++f) {
        scene->Frame();
        // The first frame in which the screen's bottom edge reaches the hero's feet.
        if (reached < 0 && scene->world.sy.dPos + 480 <= feet) reached = f;
        if (scene->bHeroDying) died = f;
    }
    ASSERT_GT(reached, 0);
    // Death must come in that same frame. A later death would mean the edge had pushed the hero up
    // before killing it.
    EXPECT_EQ(died, reached) << "not carried up by the edge";
    EXPECT_EQ(h.nDeadReason, 3);
}

// The first frame's fixture has already run; the device's history is filled here, before any scene
// exists.
TEST_F(PlayFixture, EachAttemptStartsWithAnEmptyKeyHistory)
{
    // Button 2 held through the end of an earlier attempt: a key condition
    // of the new one must not see it.
    cInputDevice& dev = Input().Device(0);
    // Button 2 is held (the second word is 2) while five frames of history are recorded.
    dev.SetWords(0, 2);
    for (int f = 0; f < 5; ++f) {
        dev.RecordHistory();
        dev.UpdateStateLists();
    }
    // One frame back, the history shows button 2 held, so the clearing checked below has something
    // to remove.
    ASSERT_EQ(dev.HeldAgo(1, 1), 2);
    dev.SetWords(0, 0);
    // Only starting the scene lies between the filled history and the checks, so the history must
    // be emptied by the start.
    auto scene = Start(FloorStage());
    EXPECT_EQ(dev.HeldAgo(1, 1), 0);
    EXPECT_EQ(dev.HeldAgo(1, 3), 0);
    EXPECT_FALSE(dev.KeyAt(12, 1).pressed) << "button 2's state list starts afresh";
}

// The plain start gives the reference position. The same stage is then started as a group of three
// with an offset of 8 and a rise of 4. Each case's dx shows the offset flipped only when the hero
// faces left and the mirror flag is set.
TEST_F(PlayFixture, TheHeroStandsAtItsFirstGroupMembersOffset)
{
    struct Case {
        int dir, mirror, dx;
    };
    const Case cases[] = {{1, 1, 8}, {0, 0, 8}, {0, 1, -8}};
    for (const Case& c : cases) {
        // The trace reads 11, 0 or 1: direction then mirror flag.
        SCOPED_TRACE(c.dir * 10 + c.mirror);
        cEdStage s = FloorStage();
        s.vPutChara[0].nDir = static_cast<uint8_t>(c.dir);
        auto plain = Start(s);
        const double left = plain->world.Hero()->dLeft, top = plain->world.Hero()->dTop;
        cEdChara& e = s.vPutChara[0];
        e.nCharaOpt6 = 3;  // a group of three: the hero is still one
        e.nCharaOpt7A = 8;
        e.nCharaOpt7B = 32;
        e.nCharaOpt7C = static_cast<uint8_t>(c.mirror);
        e.nCharaOpt8A = -4;
        auto scene = Start(s);
        EXPECT_EQ(scene->world.Hero()->dLeft, left + c.dx);
        EXPECT_EQ(scene->world.Hero()->dTop, top - 4);
        // No extra characters are made for the group's other members; the hero stays alone.
        EXPECT_EQ(scene->world.charas.Size(), 0u);
    }
}

// A flow that runs all the time: one command of `kind`.
cFlow AlwaysFlow(int kind, std::vector<int32_t> params = {})
{
    cFlow f;
    f.nTrigger = 0;
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(kind);
    cmd.nTime = 10;
    cmd.vParam = std::move(params);
    // Kind 3 is the one given a move, with speed 20. The hero of the next test walks with it.
    if (kind == 3) {
        cmd.pMove = std::make_unique<cEdMove>();
        cmd.pMove->nSpeed = 20;
    }
    f.vCmd.push_back(std::move(cmd));
    return f;
}

// In the first frame the second character runs command kind 17 with parameter 3, which clears the
// stage. Each pass of the loop builds its own stage and scene.
TEST_F(PlayFixture, BlockCharactersStepBeforeTheHeroAndTheOthersAfterIt)
{
    // A character clears the stage in its first step; the walking hero
    // moves in that sub-step only when the character steps after it.
    for (const bool block : {true, false}) {
        SCOPED_TRACE(block ? "block character" : "ordinary character");
        cEdStage s = FloorStage();
        s.vPutChara[0].vFlow.push_back(AlwaysFlow(3));
        cEdChara clearer;
        clearer.nImageNo = 2;
        clearer.nPosX = 10;
        clearer.nPosY = 13;
        clearer.nCarryItemNo = -1;
        clearer.bBlockChara = block ? 1 : 0;
        // Action range 3 is given to the second character.
        clearer.nActRange = 3;
        clearer.vFlow.push_back(AlwaysFlow(17, {3}));
        s.vPutChara.push_back(std::move(clearer));
        auto scene = Start(s);
        const double start = scene->world.Hero()->dLeft;
        scene->Frame();
        // A block character steps before the hero, so the clear comes before the hero can move. An
        // ordinary character steps after it: the hero has moved, and the clear shows one frame
        // later.
        if (block) {
            EXPECT_EQ(scene->nState, PS_CLEAR);
            EXPECT_EQ(scene->world.Hero()->dLeft, start);
        } else {
            EXPECT_EQ(scene->nState, PS_PLAY);
            EXPECT_NE(scene->world.Hero()->dLeft, start);
            scene->Frame();
            EXPECT_EQ(scene->nState, PS_CLEAR);
        }
    }
}

// The carry list is set so that only HP, max HP and the time limit go from one stage to the next.
TEST_F(PlayFixture, AClearedStageCarriesItsHeroIntoTheNext)
{
    cSystemData& sys = SystemData();
    sys.vCarry.assign(CARRY_COUNT, 0);
    // All three flags are set in a single chained assignment.
    sys.vCarry[CARRY_HP] = sys.vCarry[CARRY_MAX_HP] = sys.vCarry[CARRY_TIME_LIMIT] = 1;
    sys.bKeepStageHero = 0;

    cEdStage first = FloorStage();
    first.bCarryOut = 1;
    first.bTimeLimit = 1;
    first.nTimeLimit = 50;
    auto scene = Start(first);
    scene->world.Hero()->nHp = 4;
    scene->world.Hero()->nStatus[STATUS_MAXHP] = 12;
    // Number 0 with no name ends the stage as cleared. The following frame carries out its
    // effects.
    scene->RequestStageEnd(0, "");
    scene->Frame();
    ASSERT_EQ(scene->nState, PS_CLEAR);
    EXPECT_TRUE(PlayRecord().bCarried);

    cEdStage next = FloorStage();
    next.bCarryIn = 1;
    next.bTimeLimit = 1;
    next.nTimeLimit = 300;
    scene = Start(next);
    EXPECT_EQ(scene->world.Hero()->nHp, 4);
    EXPECT_EQ(scene->world.Hero()->nStatus[STATUS_MAXHP], 12);
    // The 50 carried seconds replace the next stage's own 300, because the first stage ran for
    // less than a second.
    EXPECT_EQ(scene->nTimeLeft, 50);

    // A game that carried nothing in applies nothing.
    PlayRecord() = cPlayRecord{};
    scene = Start(next);
    // With no carry recorded, the entry's 10 HP and the stage's own 300 seconds apply.
    EXPECT_EQ(scene->world.Hero()->nHp, FloorStage().vPutChara[0].nMaxHP);
    EXPECT_EQ(scene->nTimeLeft, 300);
}

// A start position recorded by the last clear overrides the stage's own hero placement.
TEST_F(PlayFixture, TheStartPositionOfTheLastClearPlacesTheHero)
{
    PlayRecord().bStartPos = 1;
    PlayRecord().nStartX = 7;
    PlayRecord().nStartY = 999;  // below the map: kept on its last row
    PlayRecord().nStartDir = 1;
    auto scene = Start(FloorStage());
    const cHero& hero = *scene->world.Hero();
    // Column 7 with the 10-tile margin gives 17 × 32 = 544.
    EXPECT_EQ(hero.dLeft, (7 + 10) * 32);
    EXPECT_EQ(hero.nDir, 1);
    // Row 999 is pulled back onto the map, so the hero's top lies no lower than row 14's position,
    // 24 × 32 = 768.
    EXPECT_LE(hero.dTop, (14 + 10) * 32);
}

// The total score starts at 0 from SetUp, so after the clear it equals the 120 of the stage.
TEST_F(PlayFixture, StageEndRequestClearsTheStageAndAddsTheScore)
{
    auto scene = Start(FloorStage());
    scene->Frame();
    scene->nStageScore = 120;
    scene->RequestStageEnd(0, "");
    scene->Frame();
    EXPECT_EQ(scene->nState, PS_CLEAR);
    EXPECT_EQ(PlayRecord().nTotalScore, 120);
    // Stage number 0 does not lead to a next stage.
    EXPECT_FALSE(scene->bToNextStage) << "number 0 is the end of the world, not a next stage";
}

// Retry must restore the lives and score saved at the stage's start, not the values in the record
// at the time.
TEST_F(PlayFixture, RetryFromThePauseMenuRestoresLivesAndScore)
{
    auto scene = Start(FloorStage());
    PlayRecord().nTotalScore = 70;
    // Saves the start state with a score of 70 and whatever lives the start left.
    scene->SetStage(true, true);  // the stage's start with this score
    const int32_t lives = PlayRecord().nLives;
    PlayRecord().nLives = 9;
    PlayRecord().nTotalScore = 999;
    // The kind is changed after Start, so only the pause menu built by OpenPause sees free play.
    manager.nPlayKind = PLAY_FREE;  // free play always offers the retry
    scene->OpenPause();
    ASSERT_EQ(scene->nState, PS_PAUSE);
    EXPECT_TRUE(scene->vPauseEntry[2].bEnabled);
    EXPECT_FALSE(scene->vPauseEntry[3].bEnabled) << "the map entry is for story play only";
    cInputDevice& dev = Input().Device(0);
    // A frame with no key first, so the down and the button 1 that follow each count as new
    // presses.
    dev.SetWords(0, 0);
    scene->Frame();
    dev.SetWords(kDirDown, 0);
    scene->Frame();
    dev.SetWords(0, 1);
    scene->Frame();
    dev.SetWords(0, 0);
    EXPECT_EQ(scene->nState, PS_CAPTION);
    EXPECT_EQ(PlayRecord().nLives, lives);
    // The retry took the stage back to its caption with the saved 70, not the 999 set afterward.
    EXPECT_EQ(PlayRecord().nTotalScore, 70);
}

// Button 2 cancels the pause; the empty frame before it makes it a new press.
TEST_F(PlayFixture, CancelResumesWhereThePauseBegan)
{
    auto scene = Start(FloorStage());
    scene->OpenPause();
    cInputDevice& dev = Input().Device(0);
    // Clears any key left from the fixture, so the next frame's button 2 counts as a fresh press.
    dev.SetWords(0, 0);
    scene->Frame();
    dev.SetWords(0, 2);
    scene->Frame();
    dev.SetWords(0, 0);
    EXPECT_EQ(scene->nState, PS_PLAY);
}

// 150 play frames stay within the 5-second (300-frame) limit, so no run ends in a death before its
// hashes are taken.
TEST_F(PlayFixture, APauseChangesNoHash)
{
    cEdStage s = FloorStage();
    s.bTimeLimit = 1;
    s.nTimeLimit = 5;
    auto run = [&](int pauseFrames) {
        auto scene = Start(s);
        std::vector<uint64_t> hashes;
        cInputDevice& dev = Input().Device(0);
        // Hashes are collected until 150 play frames are in. The pause is opened once, when 60
        // have been taken.
        while (hashes.size() < 150) {
            if (hashes.size() == 60 && pauseFrames > 0) {
                scene->OpenPause();
                for (int f = 0; f < pauseFrames; ++f) scene->Frame();
                // Button 2 cancels the pause. Setting pauseFrames to 0 keeps the pause from
                // opening a second time.
                dev.SetWords(0, 2);  // cancel: back to play
                scene->Frame();
                dev.SetWords(0, 0);
                pauseFrames = 0;
            }
            // The state is read before the frame, so only frames that begin in play add a hash,
            // and the frame that cancels the pause adds none.
            const bool playing = scene->nState == PS_PLAY;
            scene->Frame();
            if (playing) hashes.push_back(scene->StateHash());
        }
        return hashes;
    };
    const auto straight = run(0);
    EXPECT_EQ(run(1), straight);
    // A run with a 1-frame pause and a run with a 200-frame pause must both give the same 150
    // hashes as the run without one.
    EXPECT_EQ(run(200), straight) << "a pause longer than the time left stops the clock too";
}

// Both runs use the fixture's fixed seed 5 and no input, so any difference in their hashes would
// come from the scene itself.
TEST_F(PlayFixture, SameSeedAndInputGiveTheSameHashes)
{
    cEdStage s = FloorStage();
    cEdChara walker;
    walker.nImageNo = 2;
    walker.nPosX = 10;
    walker.nPosY = 13;
    walker.nCarryItemNo = -1;
    // The walker gets group option 6 = 2 and option 7B = 40, so more than the hero is stepped and
    // hashed.
    walker.nCharaOpt6 = 2;
    walker.nCharaOpt7B = 40;
    s.vPutChara.push_back(walker);
    auto run = [&] {
        auto scene = Start(s);
        std::vector<uint64_t> hashes;
        for (int f = 0; f < 120; ++f) {
            scene->Frame();
            hashes.push_back(scene->StateHash());
        }
        return hashes;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a, b);
    // If the first and last hashes matched, the equality above would show nothing, so they must
    // differ.
    EXPECT_NE(a.front(), a.back()) << "the clocks move";
}

// The stage and its flow are reused for both halves; only bNoGiantGrace changes between them.
TEST_F(PlayFixture, AHeroThatGrowsUnderACeilingTakesItsFormerBoxBack)
{
    // Twice its size does not fit under the ceiling: within the grace the
    // hero takes back the box it had, where it had it, and lives on.
    cEdStage s = FloorStage();
    // Row 12 sits just above the hero's head on row 13, leaving no room to grow upward.
    for (int x = 0; x < 20; ++x) s.vPutBlock.push_back(test::SolidBlock(x, 12));  // right over its head
    s.vPutChara[0].vFlow.push_back(AlwaysFlow(23, {0, 5, 2}));  // 自分, 巨大化, 2
    auto scene = Start(s);
    const cHero& h = *scene->world.Hero();
    const double left = h.dLeft, top = h.dTop;
    // The box before any growth is saved, so the checks below can compare against it.
    const int32_t width = h.nWidth, height = h.nHeight;
    for (int f = 0; f < 30; ++f) scene->Frame();
    EXPECT_FALSE(scene->bHeroDying) << "the grace spared it and the former box fits";
    EXPECT_EQ(h.nScale, 1);
    EXPECT_EQ(h.nWidth, width);
    EXPECT_EQ(h.nHeight, height);
    EXPECT_EQ(h.dLeft, left);
    EXPECT_EQ(h.dTop, top);

    // Without the grace the same growth crushes it.
    SystemData().bNoGiantGrace = 1;
    auto crushed = Start(s);
    for (int f = 0; f < 30 && !crushed->bHeroDying; ++f) crushed->Frame();
    EXPECT_TRUE(crushed->bHeroDying);
}

}  // namespace
}  // namespace ulv
