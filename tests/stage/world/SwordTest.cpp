// Sword strokes beside their wielder: frame times, the four places, the
// mirrored offsets, turning round and the end of the stroke.
#include "data/DatabaseRecords.h"
#include "data/ParamBlocks.h"
#include "stage/world/Shot.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;

// Builds one sword frame. The offsets default to zero and mirroring to off, so most cases give
// only the place, size and time.
cDbSwordFrame Frame(int place, int w, int h, int time, int ofsX = 0, int ofsY = 0, int mirrorX = 0)
{
    cDbSwordFrame f;
    f.nSwPlace = place;
    f.nSwWidth = w;
    f.nSwHeight = h;
    f.nSwTime = time;
    f.nSwOfsX = ofsX;
    f.nSwOfsY = ofsY;
    f.bSwMirrorX = mirrorX;
    return f;
}

class SwordWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.SetStage(SmallStage(40, 20, 2, 0.5));  // N = 2
        // Strokes read their types through this pointer, so Swing can replace the list before each
        // stroke.
        w.pSwords = &swords;
        auto c = MakeChara(w, 640, 480, 1, 1);
        c->nSerial = w.serials.Next();
        c->nDir = 1;
        wielder = &w.charas.Add(std::move(c));
    }

    // Makes sword type 0 from the given frames, starts a stroke of it for the wielder, and returns
    // the shot appended last.
    cShot& Swing(std::vector<cDbSwordFrame> frames)
    {
        swords.assign(1, cDbSwordType{});
        swords[0].vSwordFrame = std::move(frames);
        cEdShot cmd;
        cmd.nGraphic = 0;
        cmd.nGroup = 1;
        StartSword(w, *wielder, cmd);
        return w.shots[w.shots.Size() - 1];
    }

    // Sub-steps until the stroke ends (at most `limit`).
    int Lifetime(cShot& s, int limit = 1000)
    {
        // The count includes the call that ended the stroke, so a stroke ending on its first
        // update lives 1. Reaching the limit returns limit + 1.
        int n = 0;
        while (n < limit && !UpdateSword(w, s)) ++n;
        return n + 1;
    }

    cStageWorld w;
    std::vector<cDbSwordType> swords;
    cChara* wielder = nullptr;
};

TEST_F(SwordWorld, AFrameOfATenthOfASecondLastsThirteenSubStepsAtTwoPerFrame)
{
    cShot& s = Swing({Frame(0, 32, 16, 1)});
    EXPECT_FALSE(s.bMoving);
    EXPECT_EQ(Lifetime(s), 13);
}

TEST_F(SwordWorld, TheFourPlacesAroundTheWielder)
{
    // The wielder's image is (640, 480)..(671, 511); a stroke of 20 x 10.
    struct Case {
        int place, dir;
        double left, top;
        int facing;
    } cases[] = {
        {0, 1, 672, 491, 1},  // in front, facing right
        {0, 0, 620, 491, 0},  // in front, facing left
        {1, 1, 620, 491, 0},  // behind: the other way round
        {1, 0, 672, 491, 1},
        {2, 1, 646, 470, 1},  // above
        {3, 0, 646, 512, 0},  // below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.place << " dir " << c.dir);
        wielder->nDir = c.dir;
        cShot& s = Swing({Frame(c.place, 20, 10, 5)});
        // The first update places the stroke. The image is 32 x 32 at (640, 480). In front facing
        // right starts at 671 + 1 = 672, and facing left at 640 - 20 = 620. The vertical centre
        // gives top 480 + (32 - 10) / 2 = 491. Above gives top 480 - 10 = 470, with left 640 + (32
        // - 20) / 2 = 646.
        ASSERT_FALSE(UpdateSword(w, s));
        EXPECT_EQ(s.dLeft, c.left);
        EXPECT_EQ(s.dTop, c.top);
        EXPECT_EQ(s.nDir, c.facing);
        EXPECT_EQ(s.rRange.left, s.dLeft);
        EXPECT_EQ(s.rRange.right, s.dLeft + 19);
    }
}

TEST_F(SwordWorld, AMirroredOffsetIsSubtractedWhileTheWielderFacesRight)
{
    cShot& s = Swing({Frame(0, 20, 10, 5, 6, 0, 1)});
    UpdateSword(w, s);
    // Facing right, the mirrored offset 6 pulls the stroke back to 666. Facing left, it is added
    // to 620, giving 626.
    EXPECT_EQ(s.dLeft, 672 - 6);
    wielder->nDir = 0;
    UpdateSword(w, s);
    EXPECT_EQ(s.dLeft, 620 + 6) << "facing left both offsets are added";
}

TEST_F(SwordWorld, TurningRoundMovesTheStrokeToTheNewFront)
{
    cShot& s = Swing({Frame(0, 20, 10, 5)});
    UpdateSword(w, s);
    EXPECT_EQ(s.dLeft, 672);
    wielder->nDir = 0;
    UpdateSword(w, s);
    EXPECT_EQ(s.dLeft, 620);
}

TEST_F(SwordWorld, FramesFollowEachOtherWithTheirOwnSizes)
{
    cShot& s = Swing({Frame(0, 20, 10, 1), Frame(2, 8, 30, 1)});
    // A frame time of 1 lasts 13 updates, as in the first test. The index is then already 1, and
    // the next update applies the 8 x 30 size above the wielder.
    for (int i = 0; i < 13; ++i) ASSERT_FALSE(UpdateSword(w, s));
    EXPECT_EQ(s.nSwordFrame, 1);
    EXPECT_FALSE(UpdateSword(w, s));
    EXPECT_EQ(s.nWidth, 8);
    EXPECT_EQ(s.nHeight, 30);
    EXPECT_EQ(s.dTop, 480 - 30);
}

TEST_F(SwordWorld, AStrokeEndsWithoutItsWielderOrAFrameToShow)
{
    cShot& s = Swing({Frame(0, 20, 10, 5)});
    EXPECT_FALSE(UpdateSword(w, s));
    // A dead wielder ends the stroke on the next update. The flag is cleared so the later strokes
    // here have a live wielder.
    wielder->bDead = 1;
    EXPECT_TRUE(UpdateSword(w, s)) << "the wielder died";
    wielder->bDead = 0;

    EXPECT_TRUE(UpdateSword(w, Swing({}))) << "a sword type without frames";
    cShot& other = Swing({Frame(0, 20, 10, 5)});
    // Only type 0 exists, so 7 is out of range.
    other.nSwordType = 7;
    EXPECT_TRUE(UpdateSword(w, other)) << "a sword type outside the list";
}

TEST_F(SwordWorld, AStrokeIsScaledByTheCommand)
{
    swords.assign(1, cDbSwordType{});
    swords[0].vSwordFrame = {Frame(0, 20, 10, 5)};
    cEdShot cmd;
    // Scale 2 doubles the 20 x 10 frame to 40 x 20.
    cmd.nShotScale = 2;
    StartSword(w, *wielder, cmd);
    cShot& s = w.shots[w.shots.Size() - 1];
    UpdateSword(w, s);
    EXPECT_EQ(s.nWidth, 40);
    EXPECT_EQ(s.nHeight, 20);
}

}  // namespace
}  // namespace ulv
