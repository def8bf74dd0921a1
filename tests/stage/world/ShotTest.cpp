/*
 * Tests fire volleys through FireVolley on a small stage and check where each shot stands, which
 * way it flies, and how UpdateShot, MoveShotY and MoveShotX move it afterwards. ShotStage builds
 * the world with a computer-operated shooter and lets a test add characters or a hero. Its Fire
 * returns only the shots that a call appended, so one stage can fire several times and each check
 * sees only its own volley. The hit level passed to ShotStage (T in the tests) splits a frame's
 * speed into sub-steps: for example, speed 20 at T = 3 gives 2/3 dot a sub-step.
 */
#include "stage/world/Shot.h"

#include "core/Random.h"
#include "data/ParamBlocks.h"
#include "stage/world/SimMath.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;
using test::SolidBlock;

// A stage with a computer-operated shooter of group 1 whose 32 x 32 image
// covers (640, 480) .. (671, 511): image centre (656, 496); a 16 x 16 shot
// centred on it stands at (648, 488).
struct ShotStage {
    // Every helper fires into this world, and its shots list keeps the shots from earlier Fire
    // calls.
    cStageWorld w;
    // Owned by the fixture rather than added through AddChara; it takes the first serial drawn
    // after the stage is set.
    std::unique_ptr<cChara> shooter;

    // nHitLevel is set before SetStage so the world takes its sub-step count from it. The last
    // SmallStage argument becomes w.phys.g, which the falling test sees as 0.5 a sub-step.
    explicit ShotStage(int level = 1, cEdStage stage = SmallStage(60, 30, 1, 0))
    {
        stage.nHitLevel = level;
        w.SetStage(stage);
        shooter = MakeChara(w, 640, 480);
        shooter->nSerial = w.serials.Next();
    }

    // The serial is drawn before the character is added, so a test can put it in a shooter's
    // flows.nTarget slot.
    cChara& AddChara(double x, double y, uint32_t group)
    {
        auto c = MakeChara(w, x, y, 1, group);
        c->nSerial = w.serials.Next();
        return w.charas.Add(std::move(c));
    }

    // The hero goes to w.heroes, and the aiming tests reach it again through w.Hero().
    cHero& AddHero(double x, double y)
    {
        auto h = MakeChara<cHero>(w, x, y, 0, 0);
        h->nSerial = w.serials.Next();
        w.heroes.push_back(std::move(h));
        return *w.heroes.back();
    }

    // Counts the shots before firing and collects pointers to every entry appended after that
    // count.
    std::vector<cShot*> Fire(const cEdShot& cmd, int32_t inputDir = 0)
    {
        const size_t before = w.shots.Size();
        FireVolley(w, *shooter, cmd, inputDir);
        std::vector<cShot*> out;
        for (size_t i = before; i < w.shots.Size(); ++i) out.push_back(&w.shots[i]);
        return out;
    }

    // One sub-step of a shot as the play step runs it; true when it ends.
    bool Step(cShot& s)
    {
        if (UpdateShot(w, s)) return true;
        // Gravity acts only on a shot whose bFlying is cleared, as the falling kind is after its
        // distance or with bFlag5 from the start.
        if (!s.bFlying) s.vy += w.phys.g;
        MoveShotY(w, s);
        MoveShotX(w, s);
        return false;
    }
};

// Group 2 keeps the shots apart from the shooter's group 1. The default speed 10 is 1 dot a frame,
// so at T = 1 it is 1 dot a sub-step.
cEdShot Cmd(int formation, int count, int dir, int speed = 10)
{
    cEdShot c;
    c.nFormation = static_cast<uint8_t>(formation);
    c.nCount = static_cast<uint8_t>(count);
    c.nDir = static_cast<uint8_t>(dir);
    c.nSpeed = static_cast<int16_t>(speed);
    c.nGroup = 2;
    return c;
}

struct Place {
    double x, y;
};

// The size is asserted first so the loop never indexes past the shots that were fired.
void ExpectPlaces(const std::vector<cShot*>& shots, const std::vector<Place>& want, const char* what)
{
    ASSERT_EQ(shots.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(shots[i]->dLeft, want[i].x) << what << " shot " << i;
        EXPECT_DOUBLE_EQ(shots[i]->dTop, want[i].y) << what << " shot " << i;
    }
}

// The angle of a shot's own velocity, by the rule (-cos a, -sin a) x speed.
double AngleOf(const cShot& s) { return std::atan2(-s.vyOwn, -s.vxOwn) * 180 / kPi; }

TEST(ShotFormation, LineAStandsAcrossTheTravelCentredOnTheLaunchPoint)
{
    struct Case {
        int dir;
        int interval;
        std::vector<Place> places;
    } cases[] = {
        // Right (3): x = image right + 1, y = middle - 32, middle, middle + 32.
        {3, 1, {{672, 456}, {672, 488}, {672, 520}}},
        {2, 1, {{625, 456}, {625, 488}, {625, 520}}},
        {6, 1, {{616, 464}, {648, 464}, {680, 464}}},
        {7, 1, {{616, 512}, {648, 512}, {680, 512}}},
        // Diagonals: steps trunc(16 / sqrt 2) = 11 along the other diagonal.
        {10, 0, {{652, 459}, {663, 470}, {674, 481}}},
        {8, 0, {{619, 482}, {630, 471}, {641, 460}}},
    };
    // Each case gets a fresh stage so no earlier volley or serial carries over.
    for (const Case& c : cases) {
        ShotStage st;
        cEdShot cmd = Cmd(FORM_LINE_A, 3, c.dir);
        cmd.nForm[0] = static_cast<int16_t>(c.interval);
        ExpectPlaces(st.Fire(cmd), c.places, "direction code");
    }
}

TEST(ShotFormation, LineAWithLineTurnAndAnOffsetTurnsTheLineWithTheAngle)
{
    // Code 2 (0 degrees) turned by 90: the middle is the rotated launch
    // point above the image centre, the line lies across the upward travel.
    ShotStage st;
    cEdShot cmd = Cmd(FORM_LINE_A, 3, 2);
    cmd.nForm[0] = 1;
    cmd.nAngleOfs = 90;
    // With bFlag4 set, the three places turn with the 90-degree offset. Cleared again below, the
    // column stays on the left side while the shots still fly up at 1 dot a sub-step.
    cmd.bFlag4 = 1;
    const auto shots = st.Fire(cmd);
    ExpectPlaces(shots, {{680, 464}, {648, 464}, {616, 464}}, "turned line");
    for (const cShot* s : shots) {
        EXPECT_DOUBLE_EQ(s->vxOwn, 0);
        EXPECT_DOUBLE_EQ(s->vyOwn, -1);
    }
    cmd.bFlag4 = 0;
    ShotStage flat;
    const auto kept = flat.Fire(cmd);
    ExpectPlaces(kept, {{625, 456}, {625, 488}, {625, 520}}, "without the line-turn flag the line stays");
    EXPECT_DOUBLE_EQ(kept[0]->vyOwn, -1) << "but flies at the turned angle";
}

TEST(ShotFormation, LineBStandsOnTheShootersFeetLevel)
{
    struct Case {
        int dir;
        int facing;
        double x;
    } cases[] = {{2, 1, 625}, {3, 0, 672}, {6, 0, 625}, {6, 1, 672}, {9, 1, 625}, {11, 0, 672}};
    // From the table: code 6 puts the column on the facing side, while 9 with facing 1 and 11 with
    // facing 0 put it on the side opposite the facing.
    for (const Case& c : cases) {
        ShotStage st;
        st.shooter->nDir = c.facing;
        // Interval 0, 16 x 16: bottoms at image bottom, then 16 higher each.
        ExpectPlaces(st.Fire(Cmd(FORM_LINE_B, 3, c.dir)), {{c.x, 496}, {c.x, 480}, {c.x, 464}}, "column");
    }
}

TEST(ShotFormation, LightningFilesEnterFromTheScreenEdgeBehindTheirTravel)
{
    // The screen's top edge lands at y 400 and its right edge at 500 + 640, so a left-going file
    // starts at 1124, whose right side 1139 is the last dot on screen.
    ShotStage st;
    st.w.sx.dPos = 500;
    st.w.sy.dPos = 400;
    cEdShot cmd = Cmd(FORM_LIGHTNING, 4, 7);
    cmd.nFormRef = 2;  // the shooter itself: image centre (656, 496)
    cmd.nForm[0] = 2;
    cmd.nForm[1] = 1;
    ExpectPlaces(st.Fire(cmd), {{648, 400}, {648, 448}, {648, 496}, {648, 544}}, "down, one file");

    cmd.nCount = 2;
    cmd.nForm[1] = 3;  // three files 32 apart; each place along the file emits all files
    cmd.nForm[2] = 2;
    ExpectPlaces(st.Fire(cmd), {{616, 400}, {648, 400}, {680, 400}, {616, 448}, {648, 448}, {680, 448}},
                 "three files");

    cmd.nDir = 2;
    cmd.nForm[1] = 1;
    // Both shots lie on one file 48 apart; with bLightningSizeStep set the step shrinks to 16, the
    // shot's own size.
    ExpectPlaces(st.Fire(cmd), {{1124, 488}, {1076, 488}}, "left: from the right screen edge");

    st.w.set.bLightningSizeStep = 1;
    ExpectPlaces(st.Fire(cmd), {{1124, 488}, {1108, 488}}, "the shot's size alone as the step");
    st.w.set.bLightningSizeStep = 0;

    // Down-right: backwards up-left the diagonal meets the top edge first.
    cmd.nDir = 11;
    ExpectPlaces(st.Fire(cmd), {{560, 400}, {593, 433}}, "diagonal");

    // The slot holds nobody, so the volley fires nothing.
    cmd.nFormRef = 0;  // a target slot that holds nobody
    EXPECT_TRUE(st.Fire(cmd).empty());
}

// From the table: the spread angles are the base angle plus 30 x (i - (count - 1) / 2). Count 4
// gives -45, -15, 15 and 45; code 2 is 0 degrees because AngleOf uses (-cos, -sin).
TEST(ShotFormation, SpreadIsSymmetricAroundTheBaseAngle)
{
    struct Case {
        int count;
        std::vector<double> angles;
    } cases[] = {{4, {-45, -15, 15, 45}}, {3, {-30, 0, 30}}, {1, {0}}};
    for (const Case& c : cases) {
        ShotStage st;
        cEdShot cmd = Cmd(FORM_SPREAD, c.count, 2);
        cmd.nForm[0] = 30;
        const auto shots = st.Fire(cmd);
        ASSERT_EQ(shots.size(), c.angles.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_NEAR(AngleOf(*shots[i]), c.angles[i], 1e-9) << c.count;
            EXPECT_DOUBLE_EQ(shots[i]->dLeft, 625) << "all from the launch point";
        }
    }
}

TEST(ShotFormation, ExplosionAndSurroundSpaceTheirShotsEvenly)
{
    ShotStage st;
    const auto ring = st.Fire(Cmd(FORM_EXPLOSION, 8, 2));
    ASSERT_EQ(ring.size(), 8u);
    for (size_t j = 0; j < ring.size(); ++j) {
        EXPECT_DOUBLE_EQ(ring[j]->dLeft, 648);
        EXPECT_DOUBLE_EQ(ring[j]->dTop, 488);
        // j = 4 is 180 degrees, and later shots wrap below -180 to 180, hence the 360 taken off.
        const double want = j <= 4 ? 45.0 * j : 45.0 * j - 360;
        EXPECT_NEAR(AngleOf(*ring[j]), want, 1e-9) << j;
    }

    cEdShot cmd = Cmd(FORM_SURROUND, 4, 2);
    cmd.nFormRef = 2;
    cmd.nForm[0] = 2;  // 32 dots round the centre (648, 488), truncated after + 0.5
    const auto around = st.Fire(cmd);
    ExpectPlaces(around, {{680, 488}, {648, 520}, {617, 488}, {648, 457}}, "surround");
    // The shot placed right of the centre flies left and the one below flies up, each at 1 dot a
    // sub-step.
    EXPECT_DOUBLE_EQ(around[0]->vxOwn, -1) << "towards the centre";
    EXPECT_DOUBLE_EQ(around[1]->vyOwn, -1);
}

TEST(ShotFormation, ExplosionOrSurroundOfNoShotsFiresNothing)
{
    // A count of 0 yields an empty volley for both ring formations, even with a surround reference
    // set.
    for (int formation : {FORM_EXPLOSION, FORM_SURROUND}) {
        ShotStage st;
        cEdShot cmd = Cmd(formation, 0, 2);
        cmd.nFormRef = 2;
        EXPECT_TRUE(st.Fire(cmd).empty()) << formation;
    }
}

TEST(ShotVolley, ClonesRepeatTheFormationWithTheirIncrements)
{
    // Two clones make three shots. Speeds 20, 30 and 40 are 2, 3 and 4 dots a frame, divided by T
    // = 3 per sub-step. The tops step from 488 + 5 by -3 per clone.
    ShotStage st(3);  // T = 3
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);
    cmd.nClones = 2;
    cmd.nSpeedInc = 10;
    cmd.nOfsY = 5;
    cmd.nOfsYInc = -3;
    const auto shots = st.Fire(cmd);
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i]->nClone, i);
        EXPECT_NEAR(shots[i]->vxOwn * 3, 2 + i, 1e-12) << "base, base + 1, base + 2 dots per frame";
        EXPECT_DOUBLE_EQ(shots[i]->dTop, 488 + 5 - 3 * i);
    }
}

TEST(ShotVolley, DirectionChoicesFollowTheFacingAndTheInput)
{
    struct Case {
        int dir;
        int facing;
        int input;
        double vx, vy;
    } cases[] = {
        {0, 1, 0, 1, 0},   // forward
        {0, 0, 0, -1, 0},
        {1, 1, 0, -1, 0},  // backward
        {4, 1, 0, 0, 1},   // 前Y: down facing right
        {4, 0, 0, 0, -1},
        {5, 1, 0, 0, -1},  // 後Y
        {12, 1, 3, 0, -1}, // the input direction: up
        {12, 0, 0, -1, 0}, // no input: forward
    };
    // Code 12 takes the direction from FireVolley's input argument; here input 3 is up, and 0
    // falls back to forward.
    for (const Case& c : cases) {
        ShotStage st;
        st.shooter->nDir = c.facing;
        const auto shots = st.Fire(Cmd(FORM_LINE_A, 1, c.dir), c.input);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_DOUBLE_EQ(shots[0]->vxOwn, c.vx) << c.dir << "/" << c.facing;
        EXPECT_DOUBLE_EQ(shots[0]->vyOwn, c.vy) << c.dir << "/" << c.facing;
    }
}

TEST(ShotVolley, MirroredAngleAndAimWithoutTarget)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 2);
    cmd.nAngleOfs = 30;
    cmd.bMirrorAngle = 1;
    // AngleOf maps 330 to -30. Facing left (nDir 0), the offset is not mirrored and stays 30.
    EXPECT_NEAR(AngleOf(*st.Fire(cmd)[0]), -30, 1e-9) << "facing right: 360 - 30";
    st.shooter->nDir = 0;
    EXPECT_NEAR(AngleOf(*st.Fire(cmd)[0]), 30, 1e-9);

    cEdShot aimed = Cmd(FORM_LINE_A, 1, 2);
    aimed.bAim = 1;
    st.shooter->nDir = 1;
    EXPECT_DOUBLE_EQ(st.Fire(aimed)[0]->vxOwn, 1) << "no target: forward, to the right";
    // The target's left 617 plus 16 puts its image centre at x 633, the same x as the shot's
    // centre, so the aim is straight up.
    cChara& t = st.AddChara(617, 100, 3);  // image centre straight above the shot's (633, 496)
    st.shooter->flows.nTarget[1] = t.nSerial;
    aimed.nAimSlot = 1;
    EXPECT_NEAR(AngleOf(*st.Fire(aimed)[0]), 90, 1e-9) << "straight above: 90";
}

TEST(ShotVolley, SpreadDrawsExactlyOneRandomNumberPerClone)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_SPREAD, 5, 2);
    cmd.nClones = 2;
    cmd.nSpread = 10;
    // The fixed seed makes the draws repeatable. The second Fire below checks that nSpread 0
    // leaves the state untouched.
    GameRandom().Seed(1);
    const auto shots = st.Fire(cmd);
    cRandom expect;
    expect.Seed(1);
    // Three clones make three draws, one each, no matter how many shots a clone holds.
    for (int i = 0; i < 3; ++i) expect.Draw();
    EXPECT_EQ(GameRandom().State(), expect.State());
    // Seed 1 draws 41 first: -10 + 41 mod 21 = 10 degrees for clone 0.
    EXPECT_NEAR(AngleOf(*shots[2]), 10, 1e-9);

    cmd.nSpread = 0;
    const uint32_t before = GameRandom().State();
    st.Fire(cmd);
    EXPECT_EQ(GameRandom().State(), before) << "no spread, no draw";
}

TEST(ShotEmit, BoxRangeGroupSerialsAndTargetComeFromCommandAndStage)
{
    ShotStage st;
    st.w.hitCfg[38] = 8;   // computer-operated shooters
    st.w.hitCfg[39] = 0;   // out of range: the whole 16
    st.w.hitCfg[10] = 4;   // player-operated shooters
    st.w.hitCfg[11] = 12;
    st.shooter->flows.nTarget[2] = 77;
    cEdShot cmd = Cmd(FORM_LINE_A, 2, 3);
    cmd.nShotScale = 2;
    cmd.nAimSlot = 2;
    // Peek shows the next serial without using it: the first shot gets it and the second gets the
    // one after.
    const int32_t next = st.w.serials.Peek();
    const auto shots = st.Fire(cmd);
    const cShot& s = *shots[0];
    EXPECT_EQ(s.nSerial, next);
    EXPECT_EQ(shots[1]->nSerial, next + 1);
    // nShotScale 2 doubles the 16-dot shot.
    EXPECT_EQ(s.nWidth, 32);
    EXPECT_EQ(s.nGroup, 2);
    EXPECT_EQ(s.nTarget, 77);
    EXPECT_EQ(s.nShooter, st.shooter->nSerial);
    // The horizontal range is cut by 8 on each side (8..23 of 32 dots). The vertical range covers
    // all 32 rows, as the out-of-range value makes it.
    EXPECT_DOUBLE_EQ(s.rRange.left, s.dLeft + 8);
    EXPECT_DOUBLE_EQ(s.rRange.right, s.dLeft + 23);
    EXPECT_DOUBLE_EQ(s.rRange.top, s.dTop);
    EXPECT_DOUBLE_EQ(s.rRange.bottom, s.dTop + 31);

    st.shooter->nOperator = 0;
    // bShooterGroup takes the shooter's group 1 instead of the command's 2, and nOperator 0
    // switches to the player-operated range values.
    cmd.bShooterGroup = 1;
    cmd.nShotScale = 0;  // a stored 0 is scale 1
    const cShot& p = *st.Fire(cmd)[0];
    EXPECT_EQ(p.nGroup, 1);
    EXPECT_EQ(p.nWidth, 16);
    EXPECT_DOUBLE_EQ(p.rRange.left - p.dLeft, 6);
    EXPECT_DOUBLE_EQ(p.rRange.bottom - p.rRange.top, 11);
}

TEST(ShotEmit, AccelerationPointsAlongTheVelocityOrTheAngle)
{
    ShotStage st(2);  // T = 2
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 11, 20);
    cmd.bUseAccel = 1;
    cmd.nAccel = 4;  // 0.4 per frame: 0.2 per sub-step
    const cShot& d = *st.Fire(cmd)[0];
    // nAccel 4 is 0.4 a frame, or 0.2 a sub-step at T = 2. Down-right (11) splits it as 0.2·√0.5
    // on each axis.
    EXPECT_NEAR(d.ax, 0.2 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d.ay, 0.2 * std::sqrt(0.5), 1e-12);
    cmd.nDir = 2;
    cmd.nSpeed = 0;
    const cShot& z = *st.Fire(cmd)[0];
    // With no velocity, the acceleration follows the direction's angle; code 2 is left.
    EXPECT_DOUBLE_EQ(z.ax, -0.2) << "from standing: along its angle, left";
    EXPECT_DOUBLE_EQ(z.ay, 0);
    cmd.bUseAccel = 0;
    EXPECT_EQ(st.Fire(cmd)[0]->ax, 0) << "the switch off: no acceleration whatever the value";
}

TEST(ShotMove, RangeCountsSubStepsAndSlowsAShortRangeToOneFrame)
{
    struct Case {
        int level;
        int speed;
        int range;
        int moves;  // sub-steps it moves before it ends
        double speedPerStep;
        double distance;
    } cases[] = {
        {4, 50, 0, 4, 1.25, 5},  // range 0: T sub-steps
        {4, 200, 0, 4, 0, 0},    // range 0 and past its width in one frame: it stands for the frame
        {4, 200, 2, 4, 4, 16},   // 16 dots would take 3.2 sub-steps: slowed to 16 / 4
        {1, 10, 4, 48, 1, 48},   // 64 - 16 = 48 dots at 1 dot a sub-step
    };
    // Step returns true on the sub-step where the shot ends, so moves counts only the sub-steps
    // that moved it. The 1000 cap keeps a shot that never ends from hanging the test.
    for (const Case& c : cases) {
        ShotStage st(c.level);
        cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, c.speed);
        cmd.bUseRange = 1;
        cmd.nRange = static_cast<int16_t>(c.range);
        cShot& s = *st.Fire(cmd)[0];
        EXPECT_DOUBLE_EQ(s.vxOwn, c.speedPerStep) << c.range;
        const double x0 = s.dLeft;
        int moves = 0;
        while (!st.Step(s) && moves < 1000) ++moves;
        EXPECT_EQ(moves, c.moves) << c.range;
        EXPECT_NEAR(s.dLeft - x0, c.distance, 1e-9) << c.range;
    }
}

TEST(ShotMove, StopAtRangeKeepsOnlyTheBaseVelocity)
{
    ShotStage st;
    // 10 tenths over 1 sub-step is 1 dot a sub-step.
    st.w.sx.SetAuto(true, 10, 1);  // one dot a sub-step
    st.w.sx.dPos = 1000;
    st.w.sx.Clamp();
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 2, 30);
    cmd.bUseRange = 1;
    cmd.nRange = 2;
    cmd.bStopAtRange = 1;
    cmd.bWithScroll = 1;
    cmd.bUseAccel = 1;
    cmd.nAccel = 1;
    cShot& s = *st.Fire(cmd)[0];
    // Past its range, vxOwn and ax drop to zero while vx keeps the scroll's 1 dot, so the shot
    // neither ends nor moves on its own.
    for (int i = 0; i < 40; ++i) ASSERT_FALSE(st.Step(s)) << i;
    EXPECT_DOUBLE_EQ(s.vx, 1);
    EXPECT_EQ(s.vxOwn, 0);
    EXPECT_EQ(s.ax, 0);
}

TEST(ShotMove, LifeOfOneTenthSecondLastsSixTimesNSubSteps)
{
    for (int level : {1, 3, 10}) {
        ShotStage st(level);
        cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 0);
        cmd.bUseLife = 1;
        // Life 1 is a tenth of a second, 6 frames of N sub-steps each.
        cmd.nLife = 1;
        cShot& s = *st.Fire(cmd)[0];
        int moves = 0;
        while (!st.Step(s) && moves < 1000) ++moves;
        EXPECT_EQ(moves, 6 * st.w.phys.N) << level;
    }
}

TEST(ShotMove, AutoScrollCarriesShotsThatMoveWithIt)
{
    ShotStage st(2);
    // The scroll gives 1 dot a frame over 2 sub-steps (0.5 each). The shot's own speed 20 at T = 2
    // gives 1 a sub-step.
    st.w.sx.SetAuto(true, 10, 2);
    st.w.sx.dPos = 1000;
    st.w.sx.Clamp();
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);
    cmd.bWithScroll = 1;
    cShot& s = *st.Fire(cmd)[0];
    UpdateShot(st.w, s);
    EXPECT_DOUBLE_EQ(s.vx, 0.5 + 1);
    st.w.set.bScrollCarriesFlyingHero = 1;
    UpdateShot(st.w, s);
    EXPECT_DOUBLE_EQ(s.vx, 1) << "the scroll carries only a flying hero";
}

// Runs a homing shot of `kind` towards two characters of group 3, the
// nearer of which walks away; returns the shot's path.
std::vector<Place> HomingPath(int kind)
{
    ShotStage st;
    // The character a starts nearer the shot (centre y 316 against 716) but climbs 8 dots a
    // sub-step, so the character below becomes the nearer one partway through.
    cChara& a = st.AddChara(800, 300, 3);
    st.AddChara(800, 700, 3);
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);
    cmd.nMoveKind = static_cast<uint8_t>(kind);
    cmd.nMove[1] = 999;
    cmd.nMove[2] = 3;
    cShot& s = *st.Fire(cmd)[0];
    std::vector<Place> path;
    for (int i = 0; i < 60; ++i) {
        a.dTop -= 8;
        a.UpdateBoxY();
        st.Step(s);
        path.push_back({s.dLeft, s.dTop});
    }
    return path;
}

TEST(ShotMove, KindsFiveAndSevenHomeAlike)
{
    const std::vector<Place> five = HomingPath(SHOT_HOME_NEAREST);
    const std::vector<Place> seven = HomingPath(SHOT_HOME_NEAREST2);
    ASSERT_EQ(five.size(), seven.size());
    for (size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(five[i].x, seven[i].x) << i;
        EXPECT_EQ(five[i].y, seven[i].y) << i;
    }
    EXPECT_GT(five.back().y, 488) << "it ends up after the character that stayed below";
}

TEST(ShotMove, HomingTurnsAtOnceWithoutAccelerationAndCurvesWithIt)
{
    for (int accel : {0, 1}) {
        ShotStage st;
        cChara& t = st.AddChara(900, 488, 3);
        st.shooter->flows.nTarget[0] = t.nSerial;
        cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);
        cmd.nMoveKind = SHOT_HOME_TARGET;
        cmd.nMove[1] = 999;
        cmd.bUseAccel = static_cast<uint8_t>(accel);
        cmd.nAccel = 1;
        cShot& s = *st.Fire(cmd)[0];
        st.Step(s);
        // The target jumps far above: the desired velocity now points up-right.
        t.dTop = 100;
        t.UpdateBoxY();
        st.Step(s);
        // The target's image centre is (916, 116). The pre-step centre comes from the position
        // minus the velocity just applied, plus the 8-dot half of the shot.
        const double want = std::atan2(116 - s.CentreY(), 916 - s.CentreX());
        const double have = std::atan2(s.vyOwn, s.vxOwn);
        if (!accel) {
            EXPECT_NEAR(have, std::atan2(116 - (s.dTop - s.vy + 8), 916 - (s.dLeft - s.vx + 8)), 1e-9)
                << "takes the way to the target at once";
            // Speed 20 at T = 1 stays 2 dots a sub-step after turning.
            EXPECT_NEAR(std::hypot(s.vxOwn, s.vyOwn), 2, 1e-12);
        } else {
            EXPECT_GT(std::fabs(have - want), 0.5) << "still flying mostly right";
            EXPECT_LT(have, 0) << "but already bending up";
            EXPECT_NEAR(std::atan2(s.ay, s.ax), std::atan2(116 - (s.dTop - s.vy + 8), 916 - (s.dLeft - s.vx + 8)),
                        1e-9)
                << "its acceleration points at the target";
        }
    }
}

TEST(ShotMove, AimingKindsTurnOnceAfterTheirDistance)
{
    ShotStage st;
    // A hero added through AddHero is the one that w.Hero() returns, and SHOT_AIM_HERO aims at it.
    st.AddHero(648, 400);  // image centre (664, 416)
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);  // 2 dots a sub-step
    cmd.nMoveKind = SHOT_AIM_HERO;
    cmd.nMove[0] = 1;  // after 16 dots: 8 sub-steps
    cShot& s = *st.Fire(cmd)[0];
    for (int i = 0; i < 8; ++i) {
        st.Step(s);
        EXPECT_DOUBLE_EQ(s.vyOwn, 0) << i;
    }
    // The ninth sub-step turns the shot, whose centre 680 + 16 is then 696.
    st.Step(s);
    // From the centre (696, 496) after 16 dots, at speed 2 towards (664, 416).
    EXPECT_NEAR(s.vxOwn, 2 * -32 / std::hypot(32, 80), 1e-12);
    EXPECT_NEAR(s.vyOwn, 2 * -80 / std::hypot(32, 80), 1e-12);
    const double vx = s.vxOwn, vy = s.vyOwn;
    // Moving the hero after the turn must leave the velocity unchanged.
    st.w.Hero()->dLeft = 100;
    st.w.Hero()->UpdateBoxX();
    st.Step(s);
    EXPECT_EQ(s.vxOwn, vx) << "only once";
    EXPECT_EQ(s.vyOwn, vy);
}

TEST(ShotMove, TurningWithSpeedZeroOrOnTheTargetIsSafe)
{
    // Speed 0: "P1 x 16 / S" would never come; it turns at once, and its
    // acceleration takes it to the hero.
    ShotStage st;
    st.AddHero(648, 400);  // image centre (664, 416)
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 0);
    cmd.nMoveKind = SHOT_AIM_HERO;
    cmd.nMove[0] = 3;
    cmd.bUseAccel = 1;
    cmd.nAccel = 5;
    cShot& s = *st.Fire(cmd)[0];
    st.Step(s);
    // The shot has not moved, so its centre is still (680, 496) and the acceleration points at the
    // hero's centre.
    EXPECT_NEAR(std::atan2(s.ay, s.ax), std::atan2(416.0 - 496, 664.0 - 680), 1e-9);

    // A shot whose centre is the target's centre keeps its velocity.
    ShotStage on;
    on.AddHero(672 - 8, 488 - 8);  // image centre (680, 496): the shot's centre
    cEdShot aim = Cmd(FORM_LINE_A, 1, 3, 20);
    aim.nMoveKind = SHOT_AIM_HERO;
    cShot& a = *on.Fire(aim)[0];
    on.Step(a);
    // With nothing between the two centres, the shot keeps its 2 dots a sub-step to the right.
    EXPECT_DOUBLE_EQ(a.vxOwn, 2);
    EXPECT_DOUBLE_EQ(a.vyOwn, 0);
}

TEST(ShotMove, WaveSwingsAcrossTheTravel)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 10);  // right, 1 dot a sub-step
    cmd.nMoveKind = SHOT_WAVE;
    cmd.nMove[0] = 1;   // 16 dots
    cmd.nMove[1] = 10;  // 10 degrees a frame
    cShot& s = *st.Fire(cmd)[0];
    const double y0 = s.dTop, x0 = s.dLeft;
    for (int n = 0; n <= 18; ++n) {
        st.Step(s);
        // Perpendicular to the right is up: the centre swings 16 sin(10 n) up.
        EXPECT_NEAR(s.dTop - y0, -16 * std::sin(10.0 * n * kPi / 180), 1e-9) << n;
    }
    // Nineteen sub-steps at 1 dot each.
    EXPECT_NEAR(s.dLeft - x0, 19, 1e-9) << "along the travel it keeps its speed";

    // Speed 0 would divide by zero: the shot flies straight instead.
    cmd.nMove[1] = 0;
    cShot& flat = *st.Fire(cmd)[0];
    for (int n = 0; n < 10; ++n) st.Step(flat);
    EXPECT_DOUBLE_EQ(flat.dTop, y0);
    EXPECT_DOUBLE_EQ(flat.dLeft, x0 + 10);
}

TEST(ShotMove, WaveNeverTurnsTheShotBackAlongItsTravel)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 11, 10);  // down-right, 0.71 a sub-step on each axis
    cmd.nMoveKind = SHOT_WAVE;
    // An amplitude of 64 dots at 40 degrees a frame swings harder than the travel speed, yet no
    // velocity component turns negative.
    cmd.nMove[0] = 4;
    cmd.nMove[1] = 40;
    cShot& s = *st.Fire(cmd)[0];
    for (int n = 0; n < 40; ++n) {
        st.Step(s);
        EXPECT_GE(s.vxOwn, 0) << n;
        EXPECT_GE(s.vyOwn, 0) << n;
    }
}

TEST(ShotMove, FallingKindDropsAfterItsDistance)
{
    ShotStage st(1, SmallStage(60, 30, 1, 0.5));
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 3, 20);
    cmd.nMoveKind = SHOT_FALL;
    cmd.nMove[0] = 1;  // 16 dots: 8 sub-steps
    cShot& s = *st.Fire(cmd)[0];
    const double y0 = s.dTop;
    for (int i = 0; i < 8; ++i) st.Step(s);
    EXPECT_DOUBLE_EQ(s.dTop, y0);
    EXPECT_EQ(s.bFlying, 1u);
    // bFlying clears on the ninth sub-step and gravity 0.5 is added before the move. The next
    // sub-step adds 1.0, for 1.5 in all.
    st.Step(s);
    EXPECT_EQ(s.bFlying, 0u);
    EXPECT_DOUBLE_EQ(s.dTop, y0 + 0.5);
    st.Step(s);
    EXPECT_DOUBLE_EQ(s.dTop, y0 + 1.5) << "gravity adds up under it";

    cEdShot heavy = Cmd(FORM_LINE_A, 1, 3, 20);
    heavy.bFlag5 = 1;  // under gravity from the start
    cShot& h = *st.Fire(heavy)[0];
    st.Step(h);
    st.Step(h);
    // Falling from the first sub-step, it drops 0.5 then 1.0.
    EXPECT_DOUBLE_EQ(h.dTop, y0 + 1.5);
}

TEST(ShotMove, SpeedIsLimitedAndTheMapHoldsTheShot)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_LINE_A, 1, 2, 200);  // 20 dots a frame, Vmax 6
    cShot& s = *st.Fire(cmd)[0];
    s.dLeft = 4;
    s.UpdateBoxX();
    // Speed 200 is 20 dots a frame, limited to 6. From x 4 the move is cut at 0, and the 16-dot
    // shot's right side lands on 15.
    st.Step(s);
    EXPECT_DOUBLE_EQ(s.vx, -6);
    EXPECT_DOUBLE_EQ(s.dLeft, 0) << "a shot does not leave the map";
    EXPECT_DOUBLE_EQ(s.dRight, 15);
    s.dLeft = st.w.sx.nExtent - 10;
    s.UpdateBoxX();
    s.vxOwn = 6;
    st.Step(s);
    EXPECT_DOUBLE_EQ(s.dRight, st.w.sx.nExtent - 1);
}

TEST(ShotMove, BlocksStopShotsAtTheirCornersOrEveryThirtyTwoDots)
{
    cEdStage stage = SmallStage(60, 30, 1, 0);
    stage.vPutBlock = {SolidBlock(10, 10)};  // cell (20, 20): dots 640..671
    ShotStage st(1, stage);
    cShot s;
    s.nGroup = 2;
    auto put = [&](double x, double y, int scale) {
        s.nScale = scale;
        s.nWidth = s.nHeight = 16 * scale;
        s.dLeft = x;
        s.dTop = y;
        s.UpdateBoxX();
        s.UpdateBoxY();
    };
    // The right side 645 lies in column 20; at 620 the right side 635 stays in column 19.
    put(630, 650, 1);  // right corners in the block's column
    EXPECT_TRUE(ShotHitsBlock(st.w, s));
    put(620, 650, 1);
    EXPECT_FALSE(ShotHitsBlock(st.w, s));
    // 48 wide from 630: corners in columns 19 and 21; only the probe at
    // 32 dots finds the block in column 20.
    put(630, 640, 3);
    EXPECT_TRUE(ShotHitsBlock(st.w, s));
    s.p.bBlockPass = 1;
    EXPECT_FALSE(ShotHitsBlock(st.w, s));
    s.p.bBlockPass = 0;
    // The pass group matches the shot's group 2.
    st.w.map.CellAt(20, 20)->nPassGroup = 2;
    EXPECT_FALSE(ShotHitsBlock(st.w, s)) << "the block lets its group pass";
}

TEST(ShotAim, TheAimLeadsATargetMovingWithTheAutoScroll)
{
    ShotStage st;
    st.w.sx.SetAuto(true, 20, 1);  // 2 dots a frame to the right
    st.w.sx.dPos = 1000;
    st.w.sx.Clamp();
    cChara& t = st.AddChara(800, 300, 3);
    t.bScrollSync = 1;
    t.bFlying = 1;
    const double px = 656, py = 496;
    // The target's image centre is (816, 316) and it moves 2 dots a frame with the scroll, so the
    // aim point lies 2 dots further right for every frame the shot needs at speed 5.
    const cAimVector v = AimVector(st.w, false, t, px, py, 5, 1);
    const double len = std::hypot(v.dx, v.dy);
    const double time = len / v.speed;
    EXPECT_NEAR(px + v.dx, 816 + 2 * time, 1e-6) << "meets the target where it will be";
    EXPECT_NEAR(py + v.dy, 316, 1e-6);
    EXPECT_NEAR(v.speed, 5, 1e-9);

    // true means the shot moves with the scroll, so the aim goes straight at 816 - 656 = 160.
    const cAimVector same = AimVector(st.w, true, t, px, py, 5, 1);
    EXPECT_DOUBLE_EQ(same.dx, 160) << "a shot moving with the scroll aims straight";

    // Faster than the shot and moving away: no meeting, aim straight.
    st.w.sx.SetAuto(true, 200, 1);
    // At 20 dots a frame the target outruns a speed-5 shot, so the aim falls back to straight:
    // (160, -180).
    const cAimVector away = AimVector(st.w, false, t, px, py, 5, 1);
    EXPECT_DOUBLE_EQ(away.dx, 160);
    EXPECT_DOUBLE_EQ(away.dy, -180);
    EXPECT_DOUBLE_EQ(away.speed, 5);
}

TEST(ShotVolley, NoMoreThanTheCapOfLiveShots)
{
    ShotStage st;
    cEdShot cmd = Cmd(FORM_EXPLOSION, 255, 2);
    // 255 shots x (20 + 1) clones.
    cmd.nClones = 20;  // 5355 shots asked for
    st.Fire(cmd);
    EXPECT_EQ(st.w.shots.Size(), static_cast<size_t>(kMaxLiveShots));
    EXPECT_TRUE(st.w.bShotCapReported);
    EXPECT_TRUE(st.Fire(cmd).empty());
    // Removed shots stay in the list until a Sweep, yet Fire yields 10 more, so the cap counts
    // only shots not removed.
    for (int i = 0; i < 10; ++i) st.w.shots.Remove(st.w.shots[static_cast<size_t>(i)]);
    EXPECT_EQ(st.Fire(cmd).size(), 10u) << "removed shots free their places";
}

}  // namespace
}  // namespace ulv
