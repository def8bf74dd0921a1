// Combat through the real play step: a hero who shoots an enemy down on a
// button, an enemy whose shots kill the hero, a sword stroke, summons, and
// the same hashes for the same input.
#include "data/Database.h"
#include "data/ParamBlocks.h"
#include "stage/world/BlockMap.h"
#include "stage/PlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

constexpr int kButton2 = 2;  // the button word's bit of button 2
constexpr int kKeyButton2 = 12;  // button 2 in a key condition

// A shot command of one shot forward.
cFlowCmd ShotCmd(int power, int group, int time = 1)
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Shot);
    cmd.nTime = time;
    cmd.pShot = std::make_unique<cEdShot>();
    cEdShot& s = *cmd.pShot;
    s.nCount = 1;
    s.nGraphic = 1;
    s.nGroup = static_cast<uint8_t>(group);
    s.nSpeed = 60;
    s.bUseLife = 1;
    s.nLife = 30;
    s.nVanish = 1;
    s.nPower = power;
    return cmd;
}

// A flow that starts when button 2 is pressed.
cFlow OnButton2(cFlowCmd cmd)
{
    cFlow f;
    f.nTrigger = 0;
    cKeyCond k;
    k.bAnyHold = 1;
    k.vKey.assign(19, 0);
    k.vKey[kKeyButton2] = 1;
    f.vKeyCond.push_back(k);
    f.vCmd.push_back(std::move(cmd));
    return f;
}

cFlow Always(cFlowCmd cmd)
{
    cFlow f;
    f.nTrigger = 0;
    f.vCmd.push_back(std::move(cmd));
    return f;
}

cEdChara Enemy(int x, int y, int hp)
{
    cEdChara e;
    e.nImageNo = 2;
    e.nPosX = static_cast<int16_t>(x);
    e.nPosY = static_cast<int16_t>(y);
    e.nCarryItemNo = -1;
    e.nGroup = 1;
    e.nMaxHP = hp;
    e.nDir = 0;
    e.nScore = 100;
    e.nActRange = 3;
    return e;
}

cEdStage Arena() { return test::ArenaStage(); }

struct CombatPlay : test::PlaySceneFixture {
    // Plays `frames` frames pressing button 2 on the frames listed; the
    // hashes of the frames played.
    std::vector<uint64_t> Play(cPlayScene& scene, int frames, std::vector<int> pressOn)
    {
        std::vector<uint64_t> hashes;
        for (int f = 0; f < frames && scene.nState == PS_PLAY; ++f) {
            const bool press = std::find(pressOn.begin(), pressOn.end(), f) != pressOn.end();
            Input().Device(0).SetWords(0, press ? kButton2 : 0);
            scene.Frame();
            hashes.push_back(scene.StateHash());
        }
        Input().Device(0).SetWords(0, 0);
        return hashes;
    }
};

TEST_F(CombatPlay, TheHeroShootsAnEnemyDownAndScoresIt)
{
    cEdStage s = Arena();
    s.vPutChara[0].vFlow.push_back(OnButton2(ShotCmd(5, 0)));
    s.vPutChara.push_back(Enemy(8, 13, 8));
    auto scene = Start(s);
    ASSERT_EQ(scene->world.charas.Size(), 1u);
    const int32_t enemy = scene->world.charas[0].nSerial;

    Play(*scene, 10, {0});
    ASSERT_GE(scene->world.shots.Size(), 1u) << "button 2 fires";
    Play(*scene, 60, {});
    cChara* e = scene->world.charas.Find(enemy);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->nHp, 3) << "one shot of power 5 against defence 0";
    EXPECT_EQ(scene->world.shots.Size(), 0u) << "the shot ended on the hit";

    Play(*scene, 60, {0});
    EXPECT_EQ(scene->world.charas.Find(enemy), nullptr) << "a second shot kills it";
    EXPECT_EQ(scene->nStageScore, 100);
}

TEST_F(CombatPlay, AnEnemysShotsKillTheHeroThroughItsHp)
{
    cEdStage s = Arena();
    cEdChara shooter = Enemy(9, 13, 10);
    shooter.vFlow.push_back(Always(ShotCmd(2, 1, 10)));
    s.vPutChara.push_back(shooter);
    auto scene = Start(s);
    cHero& hero = *scene->world.Hero();
    for (int f = 0; f < 600 && !scene->bHeroDying; ++f) scene->Frame();
    EXPECT_TRUE(scene->bHeroDying);
    EXPECT_TRUE(hero.bDead);
    EXPECT_EQ(hero.nHp, 0);
}

TEST_F(CombatPlay, TheSameInputGivesTheSameHashes)
{
    cEdStage s = Arena();
    s.vPutChara[0].vFlow.push_back(OnButton2(ShotCmd(1, 0)));
    cEdChara shooter = Enemy(12, 13, 10);
    shooter.vFlow.push_back(Always(ShotCmd(1, 1, 10)));
    s.vPutChara.push_back(shooter);
    auto run = [&] {
        auto scene = Start(s);
        return Play(*scene, 240, {5, 40, 41, 90, 150});
    };
    const auto a = run();
    EXPECT_EQ(a, run());
}

// A summon command of one object of palette entry `entry` in front.
cFlowCmd SummonCmd(CmdKind kind, int palette, int entry, int time)
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(kind);
    cmd.nTime = time;
    cmd.pShot = std::make_unique<cEdShot>();
    cEdShot& s = *cmd.pShot;
    s.nCount = 1;
    s.nPalette = static_cast<uint8_t>(palette);
    s.nEntry = static_cast<int16_t>(entry);
    s.nGroup = 2;
    s.bCreditShooter = 1;
    s.bUseRange = 1;
    s.nRange = 5;
    return cmd;
}

TEST_F(CombatPlay, ASummonedCharacterStandsInFrontWithItsParentGroupAndLife)
{
    cEdStage s = Arena();
    s.vPalChara.resize(3);
    s.vPalChara[2] = Enemy(0, 0, 4);
    s.vPutChara[0].vFlow.push_back(OnButton2(SummonCmd(CmdKind::SummonChara, 1, 2, 1)));
    auto scene = Start(s);
    const cHero& hero = *scene->world.Hero();
    Play(*scene, 1, {0});
    ASSERT_EQ(scene->world.charas.Size(), 1u);
    const cChara& c = scene->world.charas[0];
    EXPECT_EQ(c.nGroup, 2u);
    EXPECT_EQ(c.summon.nParent, hero.nSerial);
    EXPECT_EQ(c.summon.bCredit, 1);
    EXPECT_EQ(c.dLeft, hero.dRight + 1) << "placed in front of the hero";
    EXPECT_EQ(c.act.nLifeTime, 5 * 6) << "half a second of life, counted from the next sub-step";
    Play(*scene, 40, {});
    EXPECT_EQ(scene->world.charas.Size(), 0u) << "its life ran out";
}

TEST_F(CombatPlay, NoCharacterIsSummonedIntoAWall)
{
    cEdStage s = Arena();
    s.vPalChara.resize(3);
    s.vPalChara[2] = Enemy(0, 0, 4);
    s.vPutBlock.push_back(SolidBlock(4, 13));  // the cell in front of the hero
    s.vPutChara[0].vFlow.push_back(OnButton2(SummonCmd(CmdKind::SummonChara, 1, 2, 1)));
    auto scene = Start(s);
    Play(*scene, 1, {0});
    EXPECT_EQ(scene->world.charas.Size(), 0u);
}

TEST_F(CombatPlay, ASummonOutsideThePaletteCreatesNothingAndStillLastsItsTime)
{
    cEdStage s = Arena();
    cEdChara& hero = s.vPutChara[0];
    cFlow f = OnButton2(SummonCmd(CmdKind::SummonChara, 1, 9, 2));
    hero.vFlow.push_back(std::move(f));
    auto scene = Start(s);
    Play(*scene, 1, {0});
    EXPECT_EQ(scene->world.charas.Size(), 0u);
    const cFlowState& st = scene->world.Hero()->flows.vState.back();
    EXPECT_TRUE(st.bRunning);
    Play(*scene, 10, {});
    EXPECT_TRUE(st.bRunning) << "two tenths of a second: 12 sub-steps";
    Play(*scene, 1, {});
    EXPECT_FALSE(st.bRunning);
}

TEST_F(CombatPlay, ABlockToggleRemovesTheBlockItFindsAndPlacesOneWhereNoneIs)
{
    cEdStage s = Arena();
    s.vPalBlock[1] = SolidBlock();
    // A block stands in front of the hero's feet row... and none above it.
    s.vPutBlock.push_back(SolidBlock(4, 13));
    cFlowCmd cmd = SummonCmd(CmdKind::SummonBlock, 1, 1, 1);
    cmd.pShot->nBlockMode = 2;
    cmd.pShot->nCount = 2;
    cmd.pShot->nFormation = 1;  // a column on the feet level
    s.vPutChara[0].vFlow.push_back(OnButton2(std::move(cmd)));
    auto scene = Start(s);
    cBlockMap& map = scene->world.map;
    auto present = [&](int col, int row) { return map.Present(*map.CellAt(col + 10, row + 10)); };
    ASSERT_TRUE(present(4, 13));
    ASSERT_FALSE(present(4, 12));
    Play(*scene, 1, {0});
    EXPECT_FALSE(present(4, 13));
    EXPECT_TRUE(present(4, 12));
}

// ステータスの操作: status `what` of `who` (0 self, 1.. its targets) set to `value`.
cFlowCmd StatusCmd(int who, int what, int value)
{
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Status);
    cmd.vParam.assign(18, 0);
    cmd.vParam[3] = who;
    cmd.vParam[4] = what;   // 1 HP, 14 the score for defeating it
    cmd.vParam[7] = value;  // set to a constant
    return cmd;
}

TEST_F(CombatPlay, AShotsImpactLosesTheResistanceBeforeTheCapOfTwenty)
{
    // 25 against a resistance of 3 leaves 22, capped at 20 half blocks
    // (not 20 - 3 = 17); a negative impact pulls the same way back.
    for (const int impact : {25, -25}) {
        SCOPED_TRACE(impact);
        cEdStage s = Arena();
        cFlowCmd shot = ShotCmd(0, 0);
        shot.pShot->nImpact = static_cast<int8_t>(impact);
        s.vPutChara[0].vFlow.push_back(OnButton2(std::move(shot)));
        cEdChara enemy = Enemy(8, 13, 8);
        enemy.nImpactResist = 3;
        s.vPutChara.push_back(enemy);
        auto scene = Start(s);
        const int32_t serial = scene->world.charas[0].nSerial;
        Play(*scene, 1, {0});
        cChara* e = scene->world.charas.Find(serial);
        for (int f = 0; f < 120 && e && e->kbx == 0; ++f) Play(*scene, 1, {});
        ASSERT_TRUE(e);
        // At level 1 a knock-back of c half blocks starts at (sqrt(1 + 128c) - 1) / 2.
        const double start = (std::sqrt(1 + 128.0 * 20) - 1) / 2;
        EXPECT_NEAR(e->kbx, impact > 0 ? start : -start, 1e-9);
    }
}

// The sounds a play scene is asked to play.
struct SoundSpy : cPlayScene {
    using cPlayScene::cPlayScene;
    std::vector<int> sounds;
    void PlaySound(int sound) override
    {
        sounds.push_back(sound);
        cPlayScene::PlaySound(sound);
    }
};

TEST_F(CombatPlay, ADeathCountsTheScoreItsDeathFlowLeavesAndCriesOut)
{
    // The hero targets the enemy and sets its HP to 0 (a death found after
    // the hero's flows); the enemy's death flow raises its score to 500.
    cEdStage s = Arena();
    cFlowCmd target;
    target.nKind = static_cast<int8_t>(CmdKind::SetTarget);
    target.vParam.assign(16, 0);
    target.vParam[1] = 2;  // the nearest
    target.vParam[2] = 1;  // of group 1
    target.vParam[4] = 1;  // on the screen or not
    cFlow f = OnButton2(std::move(target));
    f.vCmd.push_back(StatusCmd(1, 1, 0));
    s.vPutChara[0].vFlow.push_back(std::move(f));
    cEdChara enemy = Enemy(8, 13, 5);
    cFlow death;
    death.nTrigger = 3;  // 死亡した時
    death.vCmd.push_back(StatusCmd(0, 14, 500));
    enemy.vFlow.push_back(std::move(death));
    s.vPutChara.push_back(std::move(enemy));

    CurrentStage() = s;
    auto scene = std::make_unique<SoundSpy>(manager);
    for (int i = 0; i < 40 && scene->nState != PS_PLAY; ++i) scene->Frame();
    ASSERT_EQ(scene->nState, PS_PLAY);
    Play(*scene, 10, {0});
    EXPECT_EQ(scene->world.charas.Size(), 0u);
    EXPECT_EQ(scene->nStageScore, 500) << "the score as the death flow left it";
    EXPECT_EQ(std::count(scene->sounds.begin(), scene->sounds.end(), kSeCharaDies), 1);
}

TEST_F(CombatPlay, APlayerOperatedCharactersDeathIsTheHeros)
{
    cEdStage s = Arena();
    cEdChara buddy = Enemy(8, 13, 3);
    buddy.nOperator = 0;
    buddy.nGroup = 0;
    buddy.vFlow.push_back(Always(StatusCmd(0, 1, 0)));  // its own HP to 0
    s.vPutChara.push_back(std::move(buddy));
    auto scene = Start(s);
    Play(*scene, 3, {});
    EXPECT_TRUE(scene->bHeroDying);
    EXPECT_EQ(scene->nStageScore, 0) << "no score for it";
}

TEST_F(CombatPlay, VanishingTheShotsOnTheScreenLeavesThoseBeyondIt)
{
    // A stage of 60 columns: the screen shows columns 0..19. Two throwers
    // of group 1, one on the screen and one far beyond it.
    cEdStage s = Arena();
    s.nWidth = 60;
    for (int x = 20; x < 60; ++x) s.vPutBlock.push_back(test::SolidBlock(x, 14));
    cFlowCmd vanish;
    vanish.nKind = static_cast<int8_t>(CmdKind::Vanish);
    vanish.vParam = {1, 1, 0};  // ショット, group 1, on the screen
    s.vPutChara[0].vFlow.push_back(OnButton2(std::move(vanish)));
    for (const int x : {15, 40}) {
        cEdChara thrower = Enemy(x, 13, 10);
        thrower.vFlow.push_back(Always(ShotCmd(0, 1, 10)));
        s.vPutChara.push_back(std::move(thrower));
    }
    auto scene = Start(s);
    Play(*scene, 10, {});
    std::vector<int32_t> on, off;
    const double screenRight = scene->world.sx.dPos + 640;
    for (size_t i = 0; i < scene->world.shots.Size(); ++i) {
        const cShot& shot = scene->world.shots[i];
        (shot.dLeft < screenRight ? on : off).push_back(shot.nSerial);
    }
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    Play(*scene, 1, {0});
    auto alive = [&](int32_t serial) {
        for (size_t i = 0; i < scene->world.shots.Size(); ++i)
            if (scene->world.shots[i].nSerial == serial) return true;
        return false;
    };
    for (int32_t serial : on) EXPECT_FALSE(alive(serial));
    for (int32_t serial : off) EXPECT_TRUE(alive(serial)) << "beyond the screen: kept";
}

}  // namespace
}  // namespace ulv
