// Judge on a small stage: shots against characters, characters against
// characters and shots against shots, watched through a host that writes
// down every trigger, sound, death, effect and item it is handed.
#include "stage/world/Combat.h"

#include "stage/StageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ulv {
namespace {

using test::MakeChara;
using test::SmallStage;

// Events as short texts: "T7 on 2 by 1" (trigger 7 on serial 2, object 1;
// "-" none; " flow F" when the attack carries a flow ID), "se7", "kill2",
// "fx5", "item1/3".
class cFakeHost : public cCombatHost {
public:
    // One text per host call, in the order Judge made them; the tests compare whole sequences.
    std::vector<std::string> log;
    // KillChara returns this, and the tests expect Judge to return it once a death ends the
    // judging.
    int killResult = 0;
    // GiveItemToHero returns this; a non-zero value also ends Judge with that result.
    int itemResult = 0;

    void FireHit(cCharaBase& c, int trigger, cCharaBase* object, int flowId) override
    {
        std::string e = "T" + std::to_string(trigger) + " on " + std::to_string(c.nSerial) + " by " +
                        (object ? std::to_string(object->nSerial) : "-");
        if (flowId) e += " flow " + std::to_string(flowId);
        log.push_back(e);
    }
    void PlayHitSound(int sound) override { log.push_back("se" + std::to_string(sound)); }
    int KillChara(cCharaBase& c) override
    {
        log.push_back("kill" + std::to_string(c.nSerial));
        // The fake only marks the character dead; it does not remove it from the world.
        c.bDead = 1;
        return killResult;
    }
    void ShowHitEffect(int effect, double, double) override { log.push_back("fx" + std::to_string(effect)); }
    int GiveItemToHero(int src, int no) override
    {
        log.push_back("item" + std::to_string(src) + "/" + std::to_string(no));
        return itemResult;
    }

    bool Has(const std::string& e) const { return std::find(log.begin(), log.end(), e) != log.end(); }
    long Count(const std::string& e) const { return std::count(log.begin(), log.end(), e); }
};

class JudgeWorld : public ::testing::Test {
protected:
    // Resets the world with a fresh 40 x 20 stage. The tests call SetUp again by hand between
    // cases, but host.log is not reset by it and is cleared separately.
    void SetUp() override { w.SetStage(SmallStage(40, 20, 1, 0.5)); }

    // Serials come from the world's counter, so the expected logs count on the first character
    // added after SetUp being 0 and the next being 1.
    cChara& Add(double x, double y, uint32_t group, uint32_t op = 1)
    {
        auto c = MakeChara(w, x, y, op, group);
        c->nSerial = w.serials.Next();
        c->nHp = c->nMaxHp = 100;
        return w.charas.Add(std::move(c));
    }
    // A 16 x 16 shot with its top-left corner at (x, y), moving right.
    cShot& Shot(double x, double y, int32_t group, int32_t shooter = -1)
    {
        auto s = std::make_unique<cShot>();
        s->nSerial = w.serials.Next();
        s->nGroup = group;
        s->nShooter = shooter;
        s->vx = 1;
        s->rRange = {x, y, x + 15, y + 15};
        return w.shots.Add(std::move(s));
    }
    // Returns Judge's result. attackStep false judges a sub-step in which shots do not hit
    // characters.
    int Run(bool attackStep = true) { return Judge(w, host, js, attackStep); }

    cStageWorld w;
    cFakeHost host;
    cJudgeSettings js;
};

TEST_F(JudgeWorld, CharactersOfOneGroupNeverTouchOthersTouchBothWays)
{
    // Characters 10 dots apart overlap; group numbers decide whether they touch.
    cChara& a = Add(400, 300, 1);
    cChara& b = Add(410, 300, 1);
    Run();
    EXPECT_TRUE(host.log.empty()) << "same group";
    b.nGroup = 2;
    Run();
    // Without body power there is only the touch trigger 4 on each side, and no hit sound.
    EXPECT_EQ(host.log, (std::vector<std::string>{"T4 on 0 by 1", "T4 on 1 by 0"})) << "harmless: no sound either";
    host.log.clear();
    // One block character is enough to stop the touch, even between different groups.
    b.bBlockChara = 1;
    a.nGroup = 3;
    Run();
    EXPECT_TRUE(host.log.empty()) << "block characters do not take part";
}

struct BodyCase {
    const char* rule;
    int32_t power, defence, impact;
    int32_t wantHp;
    bool knocked;
};

// A body attack of B on A (A has 50 of 100 HP): the damage, the triggers
// and the knock-back.
TEST_F(JudgeWorld, BodyAttackDamagesHealsAndKnocksBack)
{
    // Damage is power minus defence, and nothing below zero: 30 - 5 takes 50 to 25, and 10 - 15
    // takes nothing. Negative power heals and is capped at the maximum HP: 50 + 80 stops at 100.
    const BodyCase cases[] = {
        {"power 10 vs defence 15: no damage, but triggers and knock-back", 10, 15, 4, 50, true},
        {"power 30 vs defence 5", 30, 5, 0, 25, false},
        {"power -10 heals 10", -10, 0, 0, 60, false},
        {"power -80 heals up to the maximum", -80, 3, 0, 100, false},
    };
    for (const BodyCase& k : cases) {
        // Called by hand so each case starts from a fresh world with serials 0 and 1.
        SetUp();
        host.log.clear();
        cChara& a = Add(400, 300, 1);
        cChara& b = Add(410, 300, 2);
        a.nHp = 50;
        a.nStatus[STATUS_DEFENCE] = k.defence;
        b.nStatus[STATUS_BODYPOWER] = k.power;
        b.nStatus[STATUS_BODYIMPACT] = k.impact;
        // B moves left, so an impact pushes A left (kbx < 0).
        b.vx = -2;
        EXPECT_EQ(Run(), 0) << k.rule;
        EXPECT_EQ(a.nHp, k.wantHp) << k.rule;
        EXPECT_TRUE(host.Has("T1 on 0 by 1")) << k.rule;
        EXPECT_EQ(host.Has("T2 on 0 by 1"), k.impact != 0) << k.rule;
        EXPECT_EQ(a.kbx < 0, k.knocked) << k.rule << ": pushed the way B moves";
        // Sound 7 plays once in every case, even when the hit heals or does no damage.
        EXPECT_EQ(host.Count("se7"), 1) << k.rule;
        EXPECT_EQ(b.nHp, 100) << k.rule << ": A has no body attack";
        EXPECT_FALSE(host.Has("T1 on 1 by 0")) << k.rule;
    }
}

TEST_F(JudgeWorld, AttackerMemoryLetsTheSameAttackerHitOnceAndAnotherAfterTheInvincibility)
{
    // Two frames of general invincibility, but six of memory for one attacker.
    js.nInvincibleComputer = 2;
    js.nMemoComputer = 6;
    cChara& v = Add(400, 300, 1);
    cChara& b = Add(410, 300, 2);
    b.nStatus[STATUS_BODYPOWER] = 10;
    Run();
    EXPECT_EQ(v.nHp, 90);
    // After three countdowns the invincibility is over, yet B's memory still blocks it.
    for (int frame = 0; frame < 3; ++frame) {
        CountDownInvincible(v);
        Run();
    }
    EXPECT_EQ(v.nHp, 90) << "the same attacker within its memory time";
    cChara& c = Add(390, 300, 3);
    // A new attacker hits once the invincibility is over: 90 - 5 = 85.
    c.nStatus[STATUS_BODYPOWER] = 5;
    Run();
    EXPECT_EQ(v.nHp, 85) << "another attacker once the general invincibility is over";
}

TEST_F(JudgeWorld, AWalkersFallCountsOnlyWhenItComesDownFasterThanGravity)
{
    struct Case {
        uint32_t flying;
        double vy;
        bool down;
    } cases[] = {{0, 0.2, false}, {0, 0.5, true}, {1, 0.2, true}};  // N x g = 0.5
    for (const Case& k : cases) {
        SetUp();
        cChara& a = Add(400, 300, 1);
        // B stands 10 dots above A with an impact, so its vertical speed decides whether the push
        // counts as downward.
        cChara& b = Add(400, 290, 2);
        b.nStatus[STATUS_BODYIMPACT] = 3;
        b.bFlying = k.flying;
        b.vy = k.vy;
        Run();
        EXPECT_EQ(a.kby > 0, k.down) << k.flying << " " << k.vy;
        // When the fall does not count, the push is sideways instead.
        if (!k.down) {
            EXPECT_GT(a.kbx, 0) << "a still attacker pushes the way it faces";
        }
    }
}

TEST_F(JudgeWorld, DamageTriggersFollowEachBodyAttackOnlyWhenReactingAtOnce)
{
    for (int immediate : {0, 1}) {
        SetUp();
        host.log.clear();
        js.bImmediateReact = immediate;
        cChara& a = Add(400, 300, 1);
        cChara& b = Add(410, 300, 2);
        a.nStatus[STATUS_BODYPOWER] = b.nStatus[STATUS_BODYPOWER] = 1;
        a.nHitEffect = 11;
        b.nHitEffect = 22;
        Run();
        // Immediate reaction puts each target's damage trigger right after the effect of the hit
        // on it. Otherwise both effects come first, then both triggers. Touches come first and
        // sound 7 comes last, once, in both orders.
        const std::vector<std::string> atOnce{"T4 on 0 by 1", "T4 on 1 by 0", "fx22", "T1 on 0 by 1", "fx11",
                                              "T1 on 1 by 0", "se7"};
        const std::vector<std::string> afterBoth{"T4 on 0 by 1", "T4 on 1 by 0", "fx22", "fx11",
                                                 "T1 on 0 by 1", "T1 on 1 by 0", "se7"};
        EXPECT_EQ(host.log, immediate ? atOnce : afterBoth) << immediate;
    }
}

TEST_F(JudgeWorld, ASummonedCharacterCreditsItsParent)
{
    cChara& parent = Add(100, 100, 2);
    cChara& a = Add(400, 300, 1);
    cChara& b = Add(410, 300, 2);
    // B credits the parent: the target sees the parent as its attacker, and the parent gets the
    // attack triggers with B's flow ID 3.
    b.summon.nParent = parent.nSerial;
    b.summon.bCredit = 1;
    b.summon.nAttackFlowId = 3;
    b.nStatus[STATUS_BODYPOWER] = 5;
    Run();
    const std::string p = std::to_string(parent.nSerial), sa = std::to_string(a.nSerial);
    EXPECT_TRUE(host.Has("T4 on " + sa + " by " + p));
    EXPECT_TRUE(host.Has("T20 on " + p + " by " + sa + " flow 3"));
    EXPECT_TRUE(host.Has("T1 on " + sa + " by " + p));
    EXPECT_TRUE(host.Has("T18 on " + p + " by " + sa + " flow 3"));
    EXPECT_FALSE(host.Has("T19 on " + p + " by " + sa + " flow 3")) << "no impact";

    host.log.clear();
    // With the parent gone from the list, the credit falls back to B itself.
    w.charas.Remove(parent);
    Run();
    EXPECT_TRUE(host.Has("T4 on " + sa + " by " + std::to_string(b.nSerial))) << "a parent that is gone: B itself";
    EXPECT_FALSE(host.Has("T20 on " + p + " by " + sa + " flow 3"));
}

TEST_F(JudgeWorld, ABodyAttackThatKillsEndsJudgeWithTheDeathsResult)
{
    cChara& a = Add(400, 300, 1);
    cChara& b = Add(410, 300, 2);
    a.nHp = 5;
    b.nStatus[STATUS_BODYPOWER] = 5;
    host.killResult = 1;
    // C and D would fight if judged; C's full HP shows judging stopped at A's death.
    cChara& c = Add(800, 300, 3);
    Add(810, 300, 4).nStatus[STATUS_BODYPOWER] = 1;
    EXPECT_EQ(Run(), 1);
    // Sound 9 comes before the kill call. Because of the stop, C and D show no touch triggers.
    EXPECT_EQ(host.log, (std::vector<std::string>{"T4 on 0 by 1", "T4 on 1 by 0", "T1 on 0 by 1", "se7", "se9", "kill0"}));
    EXPECT_EQ(c.nHp, 100) << "nothing after the stage ended";
    EXPECT_EQ(a.nInvincible, 0) << "the dead get no invincibility";
}

TEST_F(JudgeWorld, ShotsHitOnlyInAttackSubsteps)
{
    cChara& shooter = Add(100, 100, 1);
    cChara& v = Add(400, 300, 2);
    cShot& s = Shot(408, 308, 1, shooter.nSerial);
    // Power 30 against no defence leaves 70. Impact 2 adds trigger 2, and the credited shooter
    // gets triggers 20, 18 and 19 with flow 4.
    s.p.nPower = 30;
    s.p.nImpact = 2;
    s.p.bCreditShooter = 1;
    s.p.nAttackFlowId = 4;
    s.p.nHitEffect = 6;
    s.vx = 0;
    s.vy = -3;
    // A non-attack sub-step leaves the character untouched.
    EXPECT_EQ(Run(false), 0);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(Run(true), 0);
    const std::string sv = std::to_string(v.nSerial), sh = std::to_string(shooter.nSerial);
    EXPECT_EQ(host.log, (std::vector<std::string>{"T7 on " + sv + " by " + sh, "T20 on " + sh + " by " + sv + " flow 4",
                                                  "fx6", "T1 on " + sv + " by " + sh, "T2 on " + sv + " by " + sh,
                                                  "T18 on " + sh + " by " + sv + " flow 4",
                                                  "T19 on " + sh + " by " + sv + " flow 4", "se7"}));
    EXPECT_EQ(v.nHp, 70);
    // The push follows the shot's speed: vy -3 gives upward, and vx 0 gives no sideways push.
    EXPECT_LT(v.kby, 0) << "pushed the way the shot flies";
    EXPECT_EQ(v.kbx, 0);
    EXPECT_TRUE(s.bRemoved) << "a shot that does not pierce ends on its first hit";
    EXPECT_TRUE(v.vAttackers.empty()) << "a shot leaves no attacker memory";
}

struct ShotKindCase {
    const char* rule;
    bool moving;
    uint8_t pierce;
    bool goesOn;
};

TEST_F(JudgeWorld, PiercingShotsAndSwordStrokesHitEachCharacterOnce)
{
    const ShotKindCase cases[] = {
        {"a piercing shot goes on", true, 1, true},
        {"a sword stroke goes on", false, 0, true},
        {"a plain shot ends", true, 0, false},
    };
    for (const ShotKindCase& k : cases) {
        SetUp();
        host.log.clear();
        cChara& v = Add(400, 300, 2);
        cShot& s = Shot(408, 308, 1);
        s.bMoving = k.moving;
        s.p.bPierceChara = k.pierce;
        s.p.nPower = 1;
        // Power 1 takes 100 to 99. A sword stroke is a shot with bMoving false.
        s.nDir = 0;
        Run();
        EXPECT_EQ(v.nHp, 99) << k.rule;
        EXPECT_EQ(s.bRemoved, !k.goesOn) << k.rule;
        EXPECT_EQ(host.Count("se7"), 1) << k.rule;
        // Invincibility is cleared so that only the shot's own record of what it hit can block the
        // second hit; for the plain shot, which is already removed, the HP also stays at 99.
        v.nInvincible = 0;
        Run();
        EXPECT_EQ(v.nHp, 99) << k.rule << ": never the same character twice";
    }
}

TEST_F(JudgeWorld, WhoAShotPassesBy)
{
    cChara& v = Add(400, 300, 2);
    cShot& s = Shot(408, 308, 1);
    s.p.nPower = 5;
    s.p.bPierceChara = 1;
    // State 2 lets shots pass; state 1 takes the hit and its trigger but loses no HP.
    v.nInvState = 2;
    Run();
    EXPECT_TRUE(host.log.empty()) << "invincible state 2: shots pass through";
    v.nInvState = 1;
    Run();
    EXPECT_EQ(v.nHp, 100) << "state 1: hit but no HP lost";
    EXPECT_TRUE(host.Has("T7 on 0 by -"));
    v.nInvState = 0;
    v.nInvincible = 3;
    host.log.clear();
    Shot(408, 308, 1).p.nPower = 5;
    Run();
    // The shot added here has power, so general invincibility 3 makes it skip the character.
    EXPECT_TRUE(host.log.empty()) << "an attacking shot skips a generally invincible character";
    cShot& touch = Shot(408, 308, 1);
    touch.p.nHitEffect = 9;
    Run();
    // A shot without power is not stopped by invincibility. It still fires trigger 7, its effect
    // and the sound.
    EXPECT_EQ(host.log, (std::vector<std::string>{"T7 on 0 by -", "fx9", "se7"})) << "a powerless shot still touches";
    EXPECT_EQ(v.nInvincible, 3) << "and starts no invincibility";
    host.log.clear();
    js.bPowerlessShotTouch = 1;
    Shot(408, 308, 1).p.nHitEffect = 9;
    Run();
    // With bPowerlessShotTouch set, the same shot gives only the trigger and the sound.
    EXPECT_EQ(host.log, (std::vector<std::string>{"T7 on 0 by -", "se7"})) << "only a touch: no damage, no effect";
    host.log.clear();
    js.bJudgeOnScreen = 1;
    v.bOnScreen = 0;
    Shot(408, 308, 1).p.nPower = 5;
    v.nInvincible = 0;
    Run();
    // With judging kept to the screen, a character marked off screen is skipped.
    EXPECT_TRUE(host.log.empty()) << "off the screen when judgement keeps to the screen";
}

TEST_F(JudgeWorld, AShotsItemGoesToTheHeroAndAKillingShotEndsJudge)
{
    cChara& v = Add(400, 300, 2);
    cShot& s = Shot(408, 308, 1);
    s.p.nHitItemSrc = 2;
    s.p.nHitItemNo = 5;
    host.itemResult = 1;
    // A powerless shot with an item: the hero gets item 5 from source 2, and itemResult 1 ends
    // Judge with 1.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(host.log.back(), "item2/5");
    EXPECT_EQ(v.nHp, 100);

    SetUp();
    host.log.clear();
    // The hero goes into w.heroes, not w.charas, and takes serial 0 after the reset.
    auto hero = MakeChara<cHero>(w, 400, 300, 0, 0);
    hero->nSerial = w.serials.Next();
    hero->nHp = 3;
    w.heroes.push_back(std::move(hero));
    Shot(408, 308, 1).p.nPower = 3;
    host.killResult = 2;
    // Power 3 kills the 3-HP hero, and Judge returns the kill result 2.
    EXPECT_EQ(Run(), 2);
    EXPECT_TRUE(host.Has("kill0"));
    EXPECT_FALSE(host.Has("se9")) << "the hero's death has its own sound";
}

struct CancelCase {
    const char* rule;
    uint8_t cancelP;
    int32_t vanishP;
    uint8_t cancelQ;
    int32_t vanishQ;
    bool goneP, goneQ;
};

TEST_F(JudgeWorld, CancellableShotsGiveWayByStrength)
{
    // Strength is nVanish: the lower one vanishes, equal ones both vanish, and a shot that cannot
    // be cancelled stays whatever its strength.
    const CancelCase cases[] = {
        {"equal strengths: both vanish", 1, 3, 1, 3, true, true},
        {"the weaker vanishes", 1, 2, 1, 5, true, false},
        {"the weaker vanishes either way round", 1, 7, 1, 5, false, true},
        {"only the cancellable one vanishes", 0, 9, 1, 1, false, true},
        {"neither cancellable: both stay", 0, 1, 0, 1, false, false},
    };
    for (const CancelCase& k : cases) {
        SetUp();
        cShot& p = Shot(100, 100, 1);
        cShot& q = Shot(110, 100, 2);
        p.p.bCancel = k.cancelP;
        p.p.nVanish = k.vanishP;
        q.p.bCancel = k.cancelQ;
        q.p.nVanish = k.vanishQ;
        // Run(false): shots cancel each other in non-attack sub-steps too.
        Run(false);
        EXPECT_EQ(p.bRemoved, k.goneP) << k.rule;
        EXPECT_EQ(q.bRemoved, k.goneQ) << k.rule;
    }
    SetUp();
    cShot& p = Shot(100, 100, 1);
    cShot& q = Shot(110, 100, 1);
    p.p.bCancel = q.p.bCancel = 1;
    Run(false);
    EXPECT_FALSE(p.bRemoved || q.bRemoved) << "shots of one group never cancel";
}

TEST_F(JudgeWorld, EndedShotsAreRemovedEverySubstep)
{
    cShot& s = Shot(100, 100, 1);
    s.bEnded = true;
    Run(false);
    // Judge only marks the shot removed; Sweep takes it out of the list.
    EXPECT_TRUE(s.bRemoved);
    w.shots.Sweep();
    EXPECT_EQ(w.shots.Size(), 0u);
}

}  // namespace
}  // namespace ulv
