// The stage drawing: the order of composition (layers, Z passes, front
// blocks), the time display, gauges, the sight mask, death animations, the
// logic pass against the render pass, and pictures that are missing.
#include "stage/draw/StageDraw.h"

#include "platform/TextCodec.h"
#include "core/Report.h"
#include "data/CharaEntry.h"
#include "data/Database.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"
#include "stage/StageFixture.h"

#include "TestUtil.h"
#include "gfx/GfxTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace ulv {
namespace {

using test::PalettePicture;
using test::PalRgb;
using test::ScreenAt;
using test::SmallStage;

// Palette colours of the pictures built below.
constexpr int kBlockColour = 40;
// Colour of block image 2, the right half (x 32 to 63) of the block picture built in StartIn.
constexpr int kBlock2Colour = 44;
constexpr int kHeroColour = 60;      // image 1, pattern 0, facing left
constexpr int kHeroColour2 = 63;     // image 1, pattern 1
constexpr int kHeroTurned = 66;      // image 1 facing right
constexpr int kOtherColour = 70;     // image 2
// Colour of image 2 facing right: the lower rows of the mirrored character picture, pattern 0.
constexpr int kOtherTurned = 76;
constexpr int kDigitColour = 100;    // digit d is 100 + d
// Colour of filled backgrounds and of the background tile, so a pixel of it shows the backdrop
// through a hole or gap.
constexpr int kBackColour = 200;
// Colour the HP test counts on the row 8 pixels above a character's picture; each pixel of it
// found there is one dot of the gauge.
constexpr int kHpColour = 90;

// A 40 by 20 stage with the hero placed at column 20, row 10. Build makes the world and the
// drawing, and Frame runs one logic pass and then one render pass.
struct StageDrawTest : ::testing::Test {
    cDatabase db;
    cEdStage stage = SmallStage(40, 20);
    cStageWorld world;
    cStageDraw draw;
    // The drawing holds only pointers to these surfaces, so they must stay alive while the drawing
    // is used.
    DDSURFACEDATA blocks, chara, charaTurned, word, mark;

    void SetUp() override
    {
        // The default mode is DirectDraw at 32 bits. Tests that loop over every rule mode call
        // StartIn again, which rebuilds each surface in that mode.
        StartIn({BACKEND_DIRECTDRAW, 32, "dd32"});
        // Operator 0 is given group 0 by Chara, and Hero() reads this entry back as the hero.
        stage.vPutChara.push_back(Chara(0, 20, 10, 1));
    }
    // The display in a rule mode and the pictures in its format.
    void StartIn(const test::RuleMode& mode)
    {
        // The display starts before the surfaces are made, so the pictures are created for the
        // mode just started.
        test::StartDisplay(mode);
        // Block images 1 and 2; character images 1 and 2 (a row each, two
        // patterns); digits in the word picture; one mark.
        DDCreateSurfaceFromBitmap(&blocks, PalettePicture(64, 32, [](int x, int) { return x < 32 ? kBlockColour : kBlock2Colour; }),
                                  "Block", 1, 1, 1, 0, 0, 0);
        // Rows 0 to 31 are image 1 (the hero) and rows 32 to 63 are image 2. The right half adds
        // 3, so pattern 1 of the hero is colour 63.
        DDCreateSurfaceFromBitmap(&chara, PalettePicture(64, 64, [](int x, int y) {
                                      return (y < 32 ? kHeroColour : kOtherColour) + (x >= 32 ? 3 : 0);
                                  }),
                                  "Chara", 1, 1, 1, 0, 0, 0);
        // Same layout as the character picture, but with the colours of the turned images, so a
        // mirrored draw can be told apart.
        DDCreateSurfaceFromBitmap(&charaTurned, PalettePicture(64, 64, [](int x, int y) {
                                      return (y < 32 ? kHeroTurned : kOtherTurned) + (x >= 32 ? 3 : 0);
                                  }),
                                  "CharaTurned", 1, 1, 1, 0, 0, 0);
        // From row kWordDigitsY down, each digit is 32 pixels wide and coloured 100 plus the
        // digit. For example, x 128 to 159 is digit 4, colour 104. Rows above are colour 1.
        DDCreateSurfaceFromBitmap(&word, PalettePicture(320, 192, [](int x, int y) {
                                      return y >= kWordDigitsY ? kDigitColour + x / 32 : 1;
                                  }),
                                  "Word", 1, 1, 1, 0, 0, 0);
        // One plain mark picture in colour 120.
        DDCreateSurfaceFromBitmap(&mark, PalettePicture(480, 32, [](int, int) { return 120; }), "Mark", 1, 1, 1, 0, 0,
                                  0);
        // Pointers are set after the surfaces exist. Build passes loadFiles false, so Setup draws
        // with these pictures instead of loading files.
        cStagePictures& p = draw.Pictures();
        p.block = &blocks;
        p.chara[0] = &chara;
        p.charaMirror[0] = &charaTurned;
        p.word = &word;
        p.mark = &mark;
    }
    void TearDown() override { DDRelease(); }

    // Builds a placed character. Operator 0 gets group 0 and any other operator gets group 1. Z
    // defaults to 3 and direction 0 faces left, matching kHeroColour.
    static cEdChara Chara(int op, int x, int y, int image, int z = 3)
    {
        cEdChara e;
        e.nOperator = static_cast<uint8_t>(op);
        e.nGroup = op == 0 ? 0 : 1;
        e.nImageNo = static_cast<int16_t>(image);
        e.nPosX = static_cast<int16_t>(x);
        e.nPosY = static_cast<int16_t>(y);
        e.nZ = static_cast<uint8_t>(z);
        e.nDir = 0;
        return e;
    }

    // The world is given the stage before its characters are placed, and the drawing is set up
    // last from both. The ASSERT leaves only this helper, not the calling test.
    void Build()
    {
        world.SetStage(stage);
        world.PlaceCharas(stage);
        cStageDrawSetup s;
        s.stage = &stage;
        s.db = &db;
        s.loadFiles = false;
        ASSERT_TRUE(draw.Setup(s, world));
    }
    cHero& Hero() { return *world.Hero(); }
    // Logic pass first, then render into the back buffer. The frame record carries render-only
    // inputs such as the time left and the pause state.
    void Frame(cRenderFrame f = {})
    {
        draw.Step(world);
        draw.Render(Display().backBuffer, world, f);
    }
    // The screen centre of the hero's picture.
    int HeroCx() { return Hero().look.nImgX + Hero().look.nImgW / 2; }
    // The same centre taken vertically, from the picture's top and height.
    int HeroCy() { return Hero().look.nImgY + Hero().look.nImgH / 2; }
};

TEST_F(StageDrawTest, CharactersAreDrawnByZOrderOnlyInLayerMode)
{
    struct Case {
        const char* rule;
        int layerMode;
        int otherZ;
        int seen;  // colour at the hero's centre
    };
    // The hero keeps the default Z of 3 from Chara. Only the other character's Z changes between
    // cases.
    const Case cases[] = {
        {"without layer mode the hero comes first and the character covers it", 0, 2, kOtherColour},
        {"in layer mode the hero of Z 3 covers a character of Z 2", 1, 2, kHeroColour},
        {"in layer mode a character of Z 6 covers the hero", 1, 6, kOtherColour},
        {"a Z order beyond 7 is drawn in the last pass", 1, 200, kOtherColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        stage.bLayerMode = c.layerMode;
        // Drops the previous case's extra character so that only the hero remains before the new
        // one is added.
        stage.vPutChara.resize(1);
        stage.vPutChara.push_back(Chara(1, 20, 10, 2, c.otherZ));
        // A fresh world for each case, so placement and status start over.
        world = cStageWorld{};
        Build();
        // Sets the runtime Z status as well as the placed value. charas[0] is the non-hero
        // character, since the hero lives in heroes.
        world.charas[0].nStatus[STATUS_Z] = c.otherZ;
        Frame();
        EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(c.seen));
    }
}

TEST_F(StageDrawTest, BlocksOfDrawLayerOneCoverCharactersAndLayerZeroLiesBehind)
{
    for (int layer : {0, 1}) {
        // The block sits on the hero's own cell at column 20, row 10, so it and the hero overlap
        // at the sampled pixel.
        cEdBlock b = test::SolidBlock(20, 10, 0);
        b.nDrawLayer = static_cast<uint8_t>(layer);
        stage.vPutBlock = {b};
        world = cStageWorld{};
        Build();
        Frame();
        // Layer 1 draws over characters, so the block colour is seen. Layer 0 lies behind, so the
        // hero's colour is seen.
        EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(layer == 1 ? kBlockColour : kHeroColour)) << "layer " << layer;
    }
}

TEST_F(StageDrawTest, HiddenBlocksAndBlocksWhoseConditionsFailAreNotDrawn)
{
    cEdBlock hidden = test::SolidBlock(20, 10, 0);
    hidden.nDrawLayer = 1;
    hidden.bHidden = 1;
    cEdBlock absent = test::SolidBlock(21, 10, 0);
    absent.nDrawLayer = 1;
    // One condition on the block makes the drawing consult fnAppear for it.
    absent.vAppearCond.resize(1);
    stage.vPutBlock = {hidden, absent};
    Build();
    // Every condition check fails, so the block at column 21 never appears.
    world.map.fnAppear = [](const std::vector<cCond>&, int) { return false; };
    Frame();
    EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(kHeroColour));
    // One block (32 pixels) to the right is the conditional block's cell. Palette colour 16 is
    // what these tests read as empty, black screen.
    EXPECT_EQ(ScreenAt(HeroCx() + 32, HeroCy()), PalRgb(16));
}

TEST_F(StageDrawTest, TheTimeShowsAsThreeDigitsOnlyWhenTheStageHasATimeLimit)
{
    Build();
    cRenderFrame f;
    f.nTimeLeft = 47;
    Frame(f);
    // No limit: nothing in the digit strip from x 272 to 367 at row 40, even with a time given.
    for (int x = 272; x < 368; x += 8) EXPECT_EQ(ScreenAt(x, 40), PalRgb(16)) << "no time limit, x " << x;

    // Right-aligned in three digit places.
    stage.bTimeLimit = 1;
    Frame(f);
    // Digit places start at x 272, 304 and 336, each 32 wide, and are sampled at their centres.
    // For 47 the hundreds place stays empty.
    EXPECT_EQ(ScreenAt(272 + 16, 40), PalRgb(16));
    EXPECT_EQ(ScreenAt(304 + 16, 40), PalRgb(kDigitColour + 4));
    EXPECT_EQ(ScreenAt(336 + 16, 40), PalRgb(kDigitColour + 7));
    f.nTimeLeft = 105;
    Frame(f);
    // For 105 all three places are drawn, including the 0 in the middle.
    EXPECT_EQ(ScreenAt(272 + 16, 40), PalRgb(kDigitColour + 1));
    EXPECT_EQ(ScreenAt(304 + 16, 40), PalRgb(kDigitColour + 0));
    EXPECT_EQ(ScreenAt(336 + 16, 40), PalRgb(kDigitColour + 5));
}

TEST_F(StageDrawTest, AnHpGaugeAtHalfTheMaximumIsTwentyFiveDotsAndShowsFor120Frames)
{
    // This second character becomes charas[0] and is the one whose gauge is checked.
    stage.vPutChara.push_back(Chara(1, 24, 10, 2));
    Build();
    cChara& c = world.charas[0];
    Frame();
    // A frame with no change of HP leaves the gauge hidden.
    EXPECT_EQ(c.look.hp.nShow, 0) << "no change, no gauge";
    c.nHp = c.nMaxHp / 2;
    Frame();
    // Full length is 50 dots, so half the maximum gives 25. GaugeLength(15, 10) later shows that
    // HP above the maximum is capped at 50.
    EXPECT_EQ(c.look.hp.nLength, 25);
    // The change starts the display count at 120.
    EXPECT_EQ(c.look.hp.nShow, 120);
    auto countHp = [&] {
        int n = 0;
        // Scans the whole 640-pixel row 8 pixels above the picture and counts gauge-coloured
        // pixels.
        for (int x = 0; x < 640; ++x) n += ScreenAt(x, c.look.nImgY - 8) == PalRgb(kHpColour);
        return n;
    };
    EXPECT_EQ(countHp(), 25);
    // Steps alone, without rendering, count the display down by one each: 120 becomes 60 after 60
    // steps.
    for (int i = 0; i < 60; ++i) draw.Step(world);
    EXPECT_EQ(c.look.hp.dPending, 0) << "the loss has drained after 60 frames";
    EXPECT_EQ(c.look.hp.nShow, 60);
    for (int i = 0; i < 60; ++i) draw.Step(world);
    EXPECT_EQ(c.look.hp.nShow, 0) << "shown for 120 frames";

    // A maximum of 0 gives an empty gauge.
    c.nMaxHp = 0;
    Frame();
    EXPECT_EQ(c.look.hp.nLength, 0);
    EXPECT_EQ(GaugeLength(5, 0), 0);
    EXPECT_EQ(GaugeLength(15, 10), 50);
    EXPECT_EQ(GaugeLength(-3, 10), 0);
}

struct SightCase {
    const char* rule;
    int shape, range, dir;
    int holeOffset;  // centre of the hole less the hero's centre, -1000: no hole
};

TEST_F(StageDrawTest, TheSightMaskLeavesAHoleAroundOrAheadOfTheHero)
{
    // Range 4 gives a radius of 64 (4 times 16). Holes placed ahead are offset 48 to the side the
    // hero faces, while shape 1 is centred on the hero.
    const SightCase cases[] = {
        {"a circle ahead, facing right", 2, 4, 1, 48},
        {"a circle ahead, facing left", 2, 4, 0, -48},
        {"a circle round the hero", 1, 4, 1, 0},
        {"a square ahead, facing right", 4, 4, 1, 48},
    };
    // A filled background makes the hole show kBackColour, while the mask shows colour 16.
    cEdBackground fill;
    fill.bFill = 1;
    fill.nFillColor = kBackColour;
    stage.vBackground = {fill};
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.rule);
        stage.vPutChara[0].nSightShape = static_cast<uint8_t>(c.shape);
        stage.vPutChara[0].nSight = static_cast<uint8_t>(c.range);
        world = cStageWorld{};
        Build();
        // Direction 1 faces right and 0 faces left, which moves a hole placed ahead.
        Hero().nDir = c.dir;
        Frame();
        const int cx = HeroCx() + c.holeOffset, cy = HeroCy();
        // left plus radius is the hole's centre x, checked against the hero's centre plus the
        // offset.
        const cSightWindow w = draw.SightWindow(world);
        EXPECT_EQ(w.left + w.radius - HeroCx(), c.holeOffset);
        EXPECT_EQ(w.radius, 64);
        // The hole is 2a high: rows cy - 64 .. cy + 63.
        EXPECT_EQ(ScreenAt(cx, cy - 64), PalRgb(kBackColour));
        EXPECT_EQ(ScreenAt(cx, cy + 63), PalRgb(kBackColour));
        // The rows just outside the hole's height are masked.
        EXPECT_EQ(ScreenAt(cx, cy - 65), PalRgb(16));
        EXPECT_EQ(ScreenAt(cx, cy + 64), PalRgb(16));
        // 70 pixels across is beyond the radius of 64 on either side.
        EXPECT_EQ(ScreenAt(cx + 70, cy), PalRgb(16));
        EXPECT_EQ(ScreenAt(cx - 70, cy), PalRgb(16));
        // Shapes 1 and 2 are circles and shape 4 is a square.
        const bool circle = c.shape <= 2;
        // The point 55 across and 55 up lies about 77.8 from the centre: outside a circle of
        // radius 64, but inside a square of half-width 64.
        EXPECT_EQ(ScreenAt(cx + 55, cy - 55), PalRgb(circle ? 16 : kBackColour)) << "the corner of the hole";
    }
}

TEST_F(StageDrawTest, SightRangeZeroBlacksOutTheScreenAndShapeZeroDrawsNoMask)
{
    cEdBackground fill;
    fill.bFill = 1;
    fill.nFillColor = kBackColour;
    stage.vBackground = {fill};
    // Range 0 for no mask (shape 0) and for two masking shapes.
    for (int shape : {0, 1, 3}) {
        stage.vPutChara[0].nSightShape = static_cast<uint8_t>(shape);
        stage.vPutChara[0].nSight = 0;
        world = cStageWorld{};
        Build();
        Frame();
        int black = 0;
        // The composed frame is 640 by 480, one pixel per entry. Only the low 24 bits (the colour)
        // are compared.
        const std::vector<uint32_t>& screen = DDComposeFrame();
        // Samples every 7th pixel: 69 rows (0 to 476) by 92 columns (0 to 637), 6348 samples in
        // all.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 7) black += (screen[size_t(y) * 640 + size_t(x)] & 0xFFFFFF) == PalRgb(16);
        // With shape 0 the fill shows everywhere, so no sample is black. Any masking shape with
        // range 0 blacks out every sample.
        if (shape == 0)
            EXPECT_EQ(black, 0) << "shape 0";
        else
            EXPECT_EQ(black, (480 / 7 + 1) * (640 / 7 + 1)) << "shape " << shape;
    }
}

TEST_F(StageDrawTest, TheSightRangeIsClampedToFortyHalfBlocks)
{
    stage.vPutChara[0].nSightShape = 1;
    // 255 half-blocks are clamped to 40, giving a radius of 640 pixels.
    stage.vPutChara[0].nSight = 255;
    Build();
    EXPECT_EQ(draw.SightRadius(), 40 * 16);
    // A negative sight status, rebuilt from the status, gives a radius of 0.
    Hero().nStatus[STATUS_SIGHT] = -5;
    draw.RebuildSight(world);
    EXPECT_EQ(draw.SightRadius(), 0);
}

TEST_F(StageDrawTest, CharactersFaceByTheirDirectionAndPlayTheirAnimation)
{
    cDbAnimeSet set;
    auto frame = [](int32_t pattern, int32_t time) {
        cDbAnimeFrame f;
        f.nPattern = pattern;
        f.nTime = time;
        return f;
    };
    // Standing shows pattern 0 for 2 frames, then pattern 1 for 2 frames. Moving shows only
    // pattern 1.
    set.vAnime[ACT_STAND].vFrame = {frame(0, 2), frame(1, 2)};
    set.vAnime[ACT_MOVE].vFrame = {frame(1, 1)};
    db.vAnimeSet = {set};
    Build();
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        Frame();
        seen.push_back(ScreenAt(HeroCx(), HeroCy()));
    }
    // Over four frames the hero shows pattern 0, pattern 1 twice, then pattern 0 again.
    EXPECT_EQ(seen, (std::vector<uint32_t>{PalRgb(kHeroColour), PalRgb(kHeroColour2), PalRgb(kHeroColour2),
                                           PalRgb(kHeroColour)}));
    Hero().nDir = 1;
    // Facing right and moving: the next frame picks ACT_MOVE, and the mirrored picture shows
    // pattern 1, colour 66 plus 3.
    Hero().vx = 1;
    Frame();
    EXPECT_EQ(Hero().look.anim.Anime(), ACT_MOVE);
    EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(kHeroTurned + 3));
}

TEST_F(StageDrawTest, OnlyDrawnCharactersStepTheirAnimationButHiddenOnesRunTheirEffect)
{
    cDbAnimeSet set;
    // The default standing animation keeps its first frame, now held for 10 frames, so no pattern
    // change hides the counter.
    set.vAnime[ACT_STAND].vFrame[0].nTime = 10;
    db.vAnimeSet = {set};
    cDbCharaEffect none, blink;
    blink.nKind = CEFF_BLINK;
    blink.nParam[0] = 10;
    blink.nParam[1] = 2;
    db.vCharaEffect = {none, blink};
    // At column 38, row 2, this character is far from the view centred on the hero.
    stage.vPutChara.push_back(Chara(1, 38, 2, 2));  // far off the screen
    Build();
    cChara& far = world.charas[0];
    // Effect 1 is the blink at index 1, started on the character off screen and then on the hidden
    // hero.
    far.look.effect.Start(1, &db.vCharaEffect[1], EFFECT_FORWARD, false);
    Hero().look.bHidden = 1;
    Hero().look.effect.Start(1, &db.vCharaEffect[1], EFFECT_FORWARD, false);
    for (int i = 0; i < 5; ++i) Frame();
    // A counter and frame index both still at 0 mean the animation never stepped.
    EXPECT_EQ(far.look.anim.Counter() + far.look.anim.Frame(), 0) << "off the screen: not drawn, not stepped";
    EXPECT_DOUBLE_EQ(far.look.effect.tl.dValue, 0);
    EXPECT_EQ(Hero().look.anim.Counter() + Hero().look.anim.Frame(), 0) << "hidden: not stepped";
    // The hidden hero's effect timeline keeps running even though its animation is frozen.
    EXPECT_NEAR(Hero().look.effect.tl.dValue, 5.0 / 6, 1e-9) << "hidden: its effect runs on";
    EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(16)) << "hidden: not drawn";
    Hero().look.bHidden = 0;
    Frame();
    // After one visible frame the counter has moved by exactly one.
    EXPECT_EQ(Hero().look.anim.Counter(), 1) << "shown again: stepped";
}

TEST_F(StageDrawTest, DeathAnimationsEndAndRemoveTheDeadOnlyInTheLogicPass)
{
    cDbCharaEffect none, blink, plain;
    blink.nKind = CEFF_BLINK;
    blink.nParam[0] = 1;  // a tenth of a second
    blink.nParam[1] = 2;
    plain.nKind = CEFF_NONE;
    db.vCharaEffect = {none, blink, plain};
    stage.vPutChara.push_back(Chara(1, 24, 10, 2));  // no death effect
    cEdChara blinking = Chara(1, 26, 10, 2);
    blinking.nDeathEffectNo = 1;
    stage.vPutChara.push_back(blinking);
    cEdChara kindZero = Chara(1, 28, 10, 2);
    kindZero.nDeathEffectNo = 2;  // an effect of kind 0 would never end
    stage.vPutChara.push_back(kindZero);
    Build();
    // Every character and the hero die before any pass, so all of their deaths start together.
    for (size_t i = 0; i < world.charas.Size(); ++i) world.charas[i].bDead = 1;
    Hero().bDead = 1;

    // Render alone, three times, must not advance or finish any death.
    for (int i = 0; i < 3; ++i) draw.Render(Display().backBuffer, world, {});
    EXPECT_FALSE(world.charas[0].bRemoved) << "drawing removes nothing";

    // The first logic step ends at once the deaths that have no effect to play.
    draw.Step(world);
    EXPECT_TRUE(world.charas[0].bRemoved) << "no death effect: over at once";
    EXPECT_TRUE(world.charas[2].bRemoved) << "a death effect of kind 0 counts as none";
    EXPECT_FALSE(world.charas[1].bRemoved);
    // frames counts the logic steps taken so far, starting with the one above. The cap of 100 ends
    // the loop if removal never comes.
    int frames = 1;
    while (!world.charas[1].bRemoved && frames < 100) {
        draw.Step(world);
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "six frames of the blink and the frame that passes its end";

    // The hero's death is over a second (60 frames) after its effect.
    int heroFrames = frames;
    while (!draw.HeroDeathFinished(world) && heroFrames < 200) {
        draw.Step(world);
        ++heroFrames;
    }
    EXPECT_EQ(heroFrames, 60);
    // HeroDeathFinished only reports completion and does not remove the hero.
    EXPECT_FALSE(Hero().bRemoved) << "the play scene handles the hero's death";
}

TEST_F(StageDrawTest, ACharacterSummonedAfterSetUpIsReadiedByTheLogicPass)
{
    cDbCharaEffect none, blink;
    blink.nKind = CEFF_BLINK;
    blink.nParam[0] = 5;
    blink.nParam[1] = 2;
    db.vCharaEffect = {none, blink};
    Build();
    cEdChara e = Chara(1, 22, 10, 2);
    e.nAppearEffectNo = 1;
    // Created and added after Setup, so only the next logic pass can prepare its look.
    auto c = std::make_unique<cChara>(world);
    // The position is given in pixels, built from the column and row times 32.
    c->Create(world.serials.Next(), e, 22 * 32 + 336, 10 * 32 + 336);
    cChara& summoned = world.charas.Add(std::move(c));
    Frame();
    // The appearance effect numbered in the placement data is started by that pass.
    EXPECT_EQ(summoned.look.effect.nEffect, 1) << "it appears through its appearance effect";
    EXPECT_EQ(summoned.look.shot.nKind, CEFF_BLINK);
    EXPECT_EQ(summoned.look.hp.nShow, 0) << "coming onto the stage is no change of HP";
}

TEST_F(StageDrawTest, EveryEffectKindDrawsOnPlainAndGiantCharactersInEveryMode)
{
    // Entry 0 stays a default effect, so each vector index equals its effect kind.
    db.vCharaEffect.assign(1, cDbCharaEffect{});
    for (int kind = 1; kind < CEFF_KINDS; ++kind) {
        cDbCharaEffect e;
        e.nKind = kind;
        // Every kind gets the same five parameters.
        const int params[5] = {10, 4, 28, 4, 2};
        for (int i = 0; i < 5; ++i) e.nParam[i] = params[i];
        db.vCharaEffect.push_back(e);
    }
    for (const test::RuleMode& m : test::AllRuleModes()) {
        SCOPED_TRACE(m.name);
        // Display and pictures are rebuilt in each rule mode before the world is rebuilt.
        StartIn(m);
        cEdChara giant = Chara(1, 24, 8, 2);
        // A giant character, so each effect kind is also drawn at a larger size.
        giant.nGiant = 2;
        stage.vPutChara.resize(1);
        stage.vPutChara.push_back(giant);
        world = cStageWorld{};
        Build();
        for (int kind = 1; kind < CEFF_KINDS; ++kind) {
            // The same effect kind is started on both the hero and the giant.
            for (cCharaBase* c : {static_cast<cCharaBase*>(&Hero()), static_cast<cCharaBase*>(&world.charas[0])})
                c->look.effect.Start(kind, &db.vCharaEffect[size_t(kind)], EFFECT_FORWARD, false);
            for (int i = 0; i < 3; ++i) Frame();
            // After three frames the hero's drawn effect kind matches the kind that was started.
            EXPECT_EQ(Hero().look.shot.nKind, kind);
        }
    }
}

// Everything the game can observe, and the drawing's own logic state.
std::vector<double> Observable(cStageWorld& w, const cStageDraw& d)
{
    // Collects every value into one vector, in a fixed order: heroes, characters, latched cells,
    // scroll, screen colour, background offsets. One comparison can then catch any change.
    std::vector<double> v;
    auto chara = [&](const cCharaBase& c) {
        const cLook& l = c.look;
        // Position, speed, HP, life state, animation, effect timeline, gauge, death counters and
        // picture place of one character.
        v.insert(v.end(), {c.dLeft, c.dTop, c.vx, c.vy, double(c.nHp), double(c.bRemoved), double(c.bDead),
                           double(l.anim.Anime()), double(l.anim.Frame()), double(l.anim.Counter()),
                           double(l.nPattern), double(l.effect.nEffect), l.effect.tl.dValue, l.effect.tl.dCount,
                           double(l.effect.k), double(l.effect.t), double(l.hp.nShow), l.hp.dPending,
                           double(l.nDeath), double(l.nDeathWait), double(l.nImgX), double(l.nImgY)});
    };
    for (auto& h : w.heroes) chara(*h);
    for (size_t i = 0; i < w.charas.Size(); ++i) chara(w.charas[i]);
    // Visits every map cell and records the latched flag of each cell that holds a block.
    for (int r = 0; r < w.map.Rows(); ++r)
        for (int c = 0; c < w.map.Columns(); ++c)
            if (const cBlockCell* cell = w.map.CellAt(c, r)) v.push_back(cell->bLatched);
    // Camera scroll positions and the screen colour's progress and strength.
    v.insert(v.end(), {w.sx.dPos, w.sy.dPos, double(d.screenColor.nProgress), double(d.screenColor.nAlpha)});
    for (const auto& b : d.backScroll) v.insert(v.end(), {b.dx, b.dy});
    return v;
}

TEST_F(StageDrawTest, RenderChangesNothingTheGameCanObserve)
{
    for (const test::RuleMode& m : test::AllRuleModes()) {
        SCOPED_TRACE(m.name);
        StartIn(m);
        // Appears once, on a condition, so its latch is part of the observed state.
        cEdBlock once = test::SolidBlock(21, 10, 0);
        once.vAppearCond.resize(1);
        once.bAppearOnce = 1;
        stage.vPutBlock = {once, test::SolidBlock(19, 11)};
        cEdBackground auto1;
        auto1.bAutoX = 1;
        auto1.dSpeedX = 3;
        stage.vBackground = {auto1};
        stage.vPutChara.resize(1);
        stage.vPutChara.push_back(Chara(1, 24, 10, 2));
        cDbCharaEffect none, blink;
        blink.nKind = CEFF_BLINK;
        blink.nParam[0] = 10;
        blink.nParam[1] = 2;
        db.vCharaEffect = {none, blink};
        world = cStageWorld{};
        Build();
        int appearCalls = 0;
        // Only every third check passes. Any extra check made by a render would change later
        // outcomes and the call count.
        world.map.fnAppear = [&](const std::vector<cCond>&, int) { return ++appearCalls % 3 == 0; };
        world.charas[0].look.effect.Start(1, &db.vCharaEffect[1], EFFECT_FORWARD, false);
        world.charas[0].nHp = 3;
        // A colour change spread over time, left partway through by the five steps below.
        draw.screenColor.Change(255, 0, 0, 50, false, 2, false, 0);
        // Logic steps only, to put the latch, effect, gauge, scroll and colour state partway
        // along.
        for (int i = 0; i < 5; ++i) draw.Step(world);

        const std::vector<double> before = Observable(world, draw);
        const int callsBefore = appearCalls;
        cRenderFrame f;
        f.nTimeLeft = 12;
        // Three renders with a time shown must leave the snapshot unchanged.
        for (int i = 0; i < 3; ++i) draw.Render(Display().backBuffer, world, f);
        EXPECT_EQ(Observable(world, draw), before);
        EXPECT_EQ(appearCalls, callsBefore) << "block conditions are decided in the logic pass";
    }
}

TEST_F(StageDrawTest, BackgroundsScrollByThemselvesAndWrapAtTheirSize)
{
    DDSURFACEDATA tile;
    DDCreateSurfaceFromBitmap(&tile, PalettePicture(64, 64, [](int, int) { return kBackColour; }), "Back", 1, 1, 1, 0,
                              0, 0);
    // An empty surface, used as a background layer without a picture.
    DDSURFACEDATA empty;
    cEdBackground moving;
    moving.bAutoX = 1;
    moving.dSpeedX = 10;
    moving.bAutoY = 1;
    moving.dSpeedY = -1;
    // Both layers scroll by themselves, 10 across and minus 1 down each frame.
    stage.vBackground = {moving, moving};
    Build();
    // Set after Build, so layer 0 scrolls over the 64 by 64 tile and layer 1 over nothing.
    draw.Pictures().background = {&tile, &empty};
    // Seven frames: 70 across wraps to 6 in a width of 64, and minus 7 down wraps to 57 in a
    // height of 64.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_DOUBLE_EQ(draw.backScroll[0].dx, 6) << "70 wraps to 6 in a picture 64 wide";
    EXPECT_DOUBLE_EQ(draw.backScroll[0].dy, 57);
    EXPECT_DOUBLE_EQ(draw.backScroll[1].dx, 0) << "a layer without a picture stays at 0";
    // The tile covers the screen corner.
    EXPECT_EQ(ScreenAt(5, 5), PalRgb(kBackColour));
}

TEST_F(StageDrawTest, NothingIsVisitedOutsideTheMapWhateverTheScroll)
{
    // A full row of blocks along row 19, so drawing has cells to visit at any scroll.
    for (int x = 0; x < 40; ++x) stage.vPutBlock.push_back(test::SolidBlock(x, 19));
    Build();
    // Far negative, huge and odd scroll positions. The test passes by finishing each frame.
    for (double pos : {-5000.0, 1e9, 123456.0}) {
        world.sx.dPos = pos;
        world.sy.dPos = pos;
        Frame();
    }
    SUCCEED();
}

TEST_F(StageDrawTest, PicturesEffectsAndTheStatusDrawAtTheirPlacesAndThePauseShowsOnlyTheBackgrounds)
{
    Build();
    std::vector<int> places;
    // The hook records each place the drawing offers, in the order they are reached.
    draw.fnDrawAt = [&](DDSURFACEDATA&, int place) { places.push_back(place); };
    Frame();
    // A normal frame reaches all five places in this order.
    EXPECT_EQ(places, (std::vector<int>{DRAW_AT_BACK_PICTURES, DRAW_AT_FRONT_PICTURES, DRAW_AT_EFFECTS,
                                        DRAW_AT_SCREEN_EFFECT, DRAW_AT_STATUS}));
    // The stage objects are still drawn when the hook is set.
    EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(kHeroColour));

    places.clear();
    cRenderFrame paused;
    paused.bPauseMenu = true;
    // A paused frame, front only: only the effect, screen-effect and status places are reached.
    paused.bPauseFrontOnly = true;
    draw.Render(Display().backBuffer, world, paused);
    EXPECT_EQ(places, (std::vector<int>{DRAW_AT_EFFECTS, DRAW_AT_SCREEN_EFFECT, DRAW_AT_STATUS}));
    EXPECT_EQ(ScreenAt(HeroCx(), HeroCy()), PalRgb(16)) << "the stage objects are not drawn";
}

TEST_F(StageDrawTest, AScreenColourCoversTheFrameAtItsStrength)
{
    Build();
    // A full-red screen colour, applied before a frame is drawn.
    draw.screenColor.Change(255, 0, 0, 100, false, 0, false, 0);
    Frame();
    EXPECT_EQ(draw.screenColor.nAlpha, 0);
    // The corner pixel comes out pure red.
    EXPECT_EQ(ScreenAt(3, 3), 0xFF0000u);
}

struct MissingPictures : ::testing::Test {
    test::TempDir dir;
    void SetUp() override
    {
        // The report goes to a file in a fresh temporary directory so that it can be read back.
        ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
        // This fixture uses the Direct3D 32-bit mode instead of DirectDraw.
        test::StartDisplay({BACKEND_DIRECT3D, 32, "d3d32"});
    }
    void TearDown() override
    {
        // An empty name closes the report before the display is released.
        ReportOpen("");
        DDRelease();
    }
};

TEST_F(MissingPictures, AreReportedOnceAndDrawnAsNothing)
{
    // Working in the empty temporary directory makes every relative picture path missing.
    test::ScopedCwd cwd(dir.Path());
    cDatabase db;
    cDbBmpCharaExc dedicated;
    dedicated.strFile = "bmp\\nothing.bmp";
    // Entry 0 is a default and entry 1 names the missing dedicated picture.
    db.vBmpCharaExc = {cDbBmpCharaExc{}, dedicated};
    cDbEffect effect;
    effect.strFile = "bmp\\fx.bmp";
    db.vEffect = {effect};
    cDbSwordType sword;
    sword.strFile = "bmp\\sword.bmp";
    db.vSwordType = {sword};
    cEdStage stage = SmallStage(30, 15);
    cEdBackground back;
    back.strImage = "bmp\\back\\gone.bmp";
    // Two layers share one missing file, yet the log expects one report.
    stage.vBackground = {back, back};
    cEdChara hero;
    hero.nOperator = 0;
    hero.nImageNo = 1;
    hero.nPosX = 5;
    hero.nPosY = 5;
    stage.vPutChara = {hero};
    cEdChara other = hero;
    other.nOperator = 1;
    other.nImageKind = IMG_DEDICATED;
    other.nImageNo = 1;
    stage.vPutChara.push_back(other);
    // Two characters share the same missing dedicated picture.
    stage.vPutChara.push_back(other);
    cStageWorld world;
    world.SetStage(stage);
    world.PlaceCharas(stage);
    cStageDraw draw;
    cStageDrawSetup s;
    s.stage = &stage;
    s.db = &db;
    // loadFiles keeps its default here, and the reports show that the files were sought.
    ASSERT_TRUE(draw.Setup(s, world));
    // Three frames must not repeat any report.
    for (int i = 0; i < 3; ++i) {
        draw.Step(world);
        draw.Render(Display().backBuffer, world, {});
    }
    const std::string log = test::ReadText(dir.Path() / "Report_Game.txt");
    // Counts the occurrences of a text in the log, searching again one character past each match.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    // Each missing file or picture appears exactly once, whatever the number of layers, characters
    // or frames.
    EXPECT_EQ(count("背景 bmp\\back\\gone.bmp 読み込み失敗！"), 1u) << log;
    EXPECT_EQ(count("専用bmp bmp\\nothing.bmp 読み込み失敗！"), 1u) << log;
    EXPECT_EQ(count("character: no picture for image kind 4 number 1"), 1u) << log;
    EXPECT_EQ(count("hero: no picture for image kind 1 number 1"), 1u) << log;
    EXPECT_EQ(count("エフェクト bmp\\fx.bmp 読み込み失敗！"), 1u) << log;
    EXPECT_EQ(count("ソード bmp\\sword.bmp 読み込み失敗！"), 1u) << log;

    // A second set-up (a retry) reports nothing again.
    ASSERT_TRUE(draw.Setup(s, world));
    // The log after the second Setup is byte for byte the log from before it.
    EXPECT_EQ(test::ReadText(dir.Path() / "Report_Game.txt"), log);
}

}  // namespace
}  // namespace ulv
