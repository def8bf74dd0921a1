// Combat through the real play step: a hero who shoots an enemy down on a
// button, an enemy whose shots kill the hero, a sword stroke, summons, and
// the same hashes for the same input.
#include "data/Database.h"
#include "data/ParamBlocks.h"
#include "stage/world/BlockMap.h"
#include "stage/PlayFixture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ulv
