// Character effects on the screen: the kinds that compute pixels (the
// rotations, half transparency, growth, the blur that tints at 8 bits) and
// the blend pair of an invincible character that flashes in its colour.
#include "stage/draw/StageDraw.h"

#include "data/CharaEntry.h"
#include "data/Database.h"
#include "data/SystemData.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"
#include "stage/StageFixture.h"

#include "gfx/GfxTestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::At5;
using test::Pal5;
using test::PalRgb;
using test::ScreenAt;

// The hero's picture: its left half colour 60, its right half 61.
constexpr int kLeft = 60, kRight = 61, kUnder = 16;

struct CharaEffectDraw : ::testing::TestWithParam<test::RuleMode> {
    cDatabase db;
    cEdStage stage = test::SmallStage(40, 20);
    cStageWorld world;
    cStageDraw draw;
    DDSURFACEDATA chara;

    void SetUp() override
    {
        test::StartDisplay(GetParam());
        // A sheet the Direct3D rules draw as textured copies (so that a
        // blend pair tints it).
        DDCreateSurfaceFromBitmap(&chara, test::PalettePicture(64, 32, [](int x, int) { return x < 16 ? kLeft : kRight; }),
                                  "Chara", 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0);
        draw.Pictures().chara[0] = &chara;
        draw.Pictures().charaMirror[0] = &chara;
        cEdChara hero;
        hero.nOperator = 0;
        hero.nGroup = 0;
        hero.nImageNo = 1;
        hero.nPosX = 10;
        hero.nPosY = 8;
        stage.vPutChara.push_back(hero);
        world.SetStage(stage);
        world.PlaceCharas(stage);
        cStageDrawSetup s;
        s.stage = &stage;
        s.db = &db;
        s.loadFiles = false;
        ASSERT_TRUE(draw.Setup(s, world));
    }
    void TearDown() override
    {
        SystemData() = cSystemData{};
        DDRelease();
    }
    cHero& Hero() { return *world.Hero(); }
    // Starts an effect of `kind` on the hero and draws `frames` frames.
    void Run(int kind, std::initializer_list<int> params, int frames = 1)
    {
        cDbCharaEffect e;
        e.nKind = kind;
        int i = 0;
        for (int p : params) e.nParam[i++] = p;
        db.vCharaEffect = {cDbCharaEffect{}, e};
        Hero().look.effect.Start(1, &db.vCharaEffect[1], EFFECT_FORWARD, false);
        for (int f = 0; f < frames; ++f) {
            draw.Step(world);
            draw.Render(Display().backBuffer, world, {});
        }
    }
    int X() { return Hero().look.nImgX; }
    int Y() { return Hero().look.nImgY; }
};

TEST_P(CharaEffectDraw, RotationBTurnsThePictureAboutItsCentre)
{
    Run(CEFF_ROTATE_B, {10, 180, 180});
    EXPECT_EQ(At5(X() + 2, Y() + 10), Pal5(kRight)) << "half a turn: the right half on the left";
    EXPECT_EQ(At5(X() + 29, Y() + 10), Pal5(kLeft));
}

TEST_P(CharaEffectDraw, RotationAOfAQuarterTurnPutsTheLeftHalfOnTop)
{
    Run(CEFF_ROTATE_A, {10, 90, 90});
    EXPECT_EQ(At5(X() + 16, Y() + 3), Pal5(kLeft)) << "turned clockwise";
    EXPECT_EQ(At5(X() + 16, Y() + 28), Pal5(kRight));
}

TEST_P(CharaEffectDraw, RotationAOfAPictureStoredAtTwiceTheSizeFillsTheCharacter)
{
    // A dedicated picture of 2 x 2 blocks drawn on a character of size 1:
    // scaling is needed, and the turned picture still covers the character.
    auto big = std::make_unique<DDSURFACEDATA>();
    DDCreateSurfaceFromBitmap(big.get(), test::PalettePicture(64, 64, [](int x, int) { return x < 32 ? kLeft : kRight; }),
                              "Dedicated", 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0);
    draw.Pictures().dedicated.resize(2);
    draw.Pictures().dedicatedMirror.resize(2);
    draw.Pictures().dedicatedSize = {1, 2};
    draw.Pictures().dedicated[1] = std::move(big);
    Hero().look.nImageKind = IMG_DEDICATED;
    Hero().look.nImageNo = 1;
    Run(CEFF_ROTATE_A, {10, 90, 90});
    EXPECT_EQ(At5(X() + 16, Y() + 3), Pal5(kLeft)) << "turned clockwise, as large as the character";
    EXPECT_EQ(At5(X() + 16, Y() + 28), Pal5(kRight));
}

TEST_P(CharaEffectDraw, HalfTransparencyShowsWhatLiesUnderInEveryMode)
{
    Run(CEFF_HALF, {10, 9999});
    const uint32_t shown = At5(X() + 5, Y() + 5);
    EXPECT_NE(shown, Pal5(kLeft));
    EXPECT_NE(shown, Pal5(kUnder));
}

TEST_P(CharaEffectDraw, GrowthOf48To48DrawsThePicture16DotsLarger)
{
    Run(CEFF_GROW, {10, 48, 48});
    EXPECT_EQ(At5(X() - 8, Y() - 8), Pal5(kLeft));
    EXPECT_EQ(At5(X() + 39, Y() + 39), Pal5(kRight));
    EXPECT_EQ(At5(X() - 9, Y()), Pal5(kUnder));
    EXPECT_EQ(At5(X() + 40, Y()), Pal5(kUnder));
}

TEST_P(CharaEffectDraw, BlurSmoothsTheEdgeOrTintsTowardsColour31At8Bits)
{
    Run(CEFF_BLUR, {10, 2, 2});
    if (GetParam().bpp == 8) {
        EXPECT_NE(At5(X() + 2, Y() + 5), Pal5(kLeft)) << "tinted";
        return;
    }
    EXPECT_EQ(At5(X() + 2, Y() + 5), Pal5(kLeft)) << "far from the edge";
    EXPECT_NE(At5(X() + 16, Y() + 5), Pal5(kRight)) << "the edge is blurred";
    EXPECT_NE(At5(X() + 16, Y() + 5), Pal5(kLeft));
}

TEST_P(CharaEffectDraw, AnInvincibleHeroFlashesInItsColourUnderDirect3D)
{
    SystemData().bFlashColorD3D = 1;
    Hero().look.nFlashColour = 200;
    // Frames 4..7 of every eight flash.
    Hero().nInvincible = 5;
    Run(CEFF_TINT, {10, 1, 1, 16});
    const bool d3d = GetParam().backEnd == BACKEND_DIRECT3D;
    EXPECT_EQ(BlendPairOf(Hero()).bOn != 0, d3d);
    Hero().look.effect.Stop();
    Hero().look.shot = {};
    draw.Render(Display().backBuffer, world, {});
    EXPECT_EQ(At5(X() + 5, Y() + 5), Pal5(d3d ? 200 : kLeft));
}

INSTANTIATE_TEST_SUITE_P(AllRuleModes, CharaEffectDraw, ::testing::ValuesIn(test::AllRuleModes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulv
