// A hero and a few computer characters run through a small stage for 600
// frames of scripted input; two runs give the same positions every frame.
#include "stage/Collision.h"
#include "stage/SimMath.h"
#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

struct Snapshot {
    std::vector<double> values;
    bool operator==(const Snapshot&) const = default;
};

cEdStage DemoStage()
{
    cEdStage s = SmallStage(30, 12, 3, 0.6);
    for (int x = 0; x < 30; ++x) s.vPutBlock.push_back(SolidBlock(x, 11));  // floor
    for (int y = 6; y < 11; ++y) {
        s.vPutBlock.push_back(SolidBlock(0, y));   // walls
        s.vPutBlock.push_back(SolidBlock(29, y));
    }
    s.vPutBlock.push_back(SolidBlock(8, 10));  // a step and a ledge
    s.vPutBlock.push_back(SolidBlock(9, 10));
    s.vPutBlock.push_back(SolidBlock(9, 9));
    cEdBlock spring = SolidBlock(15, 11);
    spring.nFootAction = FOOT_JUMP;
    spring.nFootParam = 3;
    s.vPutBlock.push_back(spring);
    s.vPutBlock.push_back(SolidBlock(20, 10, 2));  // deadly for the hero, a wall for the others

    cEdChara hero;
    hero.nOperator = 0;
    hero.nGroup = 0;
    hero.nImageNo = 1;
    hero.nPosX = 3;
    hero.nPosY = 10;
    s.vPutChara.push_back(hero);
    cEdChara walker;
    walker.nImageNo = 2;
    walker.nPosX = 12;
    walker.nPosY = 9;
    walker.nCharaOpt6 = 3;  // three members, one block apart
    walker.nCharaOpt7B = 40;
    s.vPutChara.push_back(walker);
    cEdChara flier = walker;
    flier.nCharaOpt6 = 1;
    flier.nFlying = 2;
    flier.nPosX = 22;
    flier.nPosY = 4;
    s.vPutChara.push_back(flier);
    return s;
}

void SubStep(cStageWorld& w, int frame, int sub, cRandom& rnd, std::vector<cJumpRecord>& jumps)
{
    cHero& h = *w.Hero();
    const bool right = (frame / 90) % 3 != 2;
    const bool jumpKey = frame % 45 < 12;
    auto resetContacts = [](cCharaBase& c) { c.bHitLeft = c.bHitRight = c.bHitTop = c.bHitBottom = 0; };

    resetContacts(h);
    h.bJumpDone = 0;
    h.vx = right ? 1.2 : -1.2;
    cJumpRecord jr;
    jr.nMode = 1;
    jr.dLaunch = h.LaunchSpeed(48);
    jr.nHold = 12 * w.phys.N;
    jr.bKeyHeld = jumpKey;
    jr.bLastSubStep = sub == w.phys.N - 1;
    h.Jump(jr);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        resetContacts(c);
        c.vx = c.nDir ? 0.8 : -0.8;
        if (c.bFlying) c.vy = SimSin(frame * 0.05) * 1.5;
        if (!c.bFlying && rnd.Between(0, 99) < 2) jumps[i] = cJumpRecord{.dLaunch = c.LaunchSpeed(40)};
        if (!jumps[i].bDone && jumps[i].dLaunch < 0) c.Jump(jumps[i]);
    }
    auto move = [&](cCharaBase& c) {
        c.ApplyGravity();
        c.MoveX();
        CollideX(c);
        c.MoveY();
        CollideY(c);
    };
    move(h);
    for (size_t i = 0; i < w.charas.Size(); ++i) move(w.charas[i]);
    CollideX2(h);
    CollideY2(h);
    BlockSpecial(h);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        CollideX2(c);
        CollideY2(c);
        if (c.bHitLeft) c.nDir = 1;
        if (c.bHitRight) c.nDir = 0;
        c.DecayKnockback();
    }
    h.DecayKnockback();
    if (frame == 200 && sub == 0 && w.charas.Size() > 0) w.charas[0].Knockback(4, -1, -1, 0);
    w.sx.Advance();
    w.sy.Advance();
}

std::vector<Snapshot> RunDemo()
{
    const cEdStage stage = DemoStage();
    cStageWorld w;
    w.SetStage(stage);
    w.PlaceCharas(stage);
    cRandom rnd;
    rnd.Seed(7);
    std::vector<cJumpRecord> jumps(w.charas.Size());
    std::vector<Snapshot> frames;
    for (int frame = 0; frame < 600; ++frame) {
        for (int sub = 0; sub < w.phys.N; ++sub) SubStep(w, frame, sub, rnd, jumps);
        Snapshot s;
        s.values = {w.Hero()->dLeft, w.Hero()->dTop, w.Hero()->vy, w.sx.dPos, w.sy.dPos,
                    static_cast<double>(rnd.State())};
        for (size_t i = 0; i < w.charas.Size(); ++i) {
            s.values.push_back(w.charas[i].dLeft);
            s.values.push_back(w.charas[i].dTop);
        }
        frames.push_back(std::move(s));
    }
    return frames;
}

TEST(Determinism, SixHundredScriptedFramesGiveTheSamePositionsTwice)
{
    const std::vector<Snapshot> a = RunDemo();
    const std::vector<Snapshot> b = RunDemo();
    ASSERT_EQ(a.size(), 600u);
    ASSERT_EQ(a.front().values.size(), 6u + 2 * 4) << "the hero, three group members and a flier";
    for (size_t f = 0; f < a.size(); ++f) ASSERT_EQ(a[f], b[f]) << "frame " << f;

    // The run is not standing still: the hero walked, jumped and landed.
    double minTop = 1e9, maxLeft = 0;
    for (const Snapshot& s : a) {
        minTop = std::min(minTop, s.values[1]);
        maxLeft = std::max(maxLeft, s.values[0]);
    }
    EXPECT_LT(minTop, a.front().values[1] - 20);
    EXPECT_GT(maxLeft, a.front().values[0] + 100);
}

}  // namespace
}  // namespace ulv
