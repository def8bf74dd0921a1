// Hit judgement, damage and death on a running stage: the hit ranges of
// the characters, HP changes with their gauge, knock-back from an impact
// after the target's resistance, the invincibility that follows a hit, and
// Judge, which every sub-step compares shots with characters, characters of
// different groups with each other and shots with shots. What a hit sets
// off in the flows, the sounds and the deaths goes through cCombatHost,
// which the play scene implements.
#pragma once

#include "stage/world/Chara.h"
#include "stage/world/Shot.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ulv {

struct cStageWorld;

// Hit triggers offered to a character's flows.
enum : int {
    TRIG_DAMAGED = 1,       // ダメージを受けた時
    TRIG_IMPACTED = 2,      // 衝撃を受けた時
    TRIG_DIED = 3,          // 死亡した時
    TRIG_TOUCH_CHARA = 4,   // キャラに当たった時
    TRIG_SHOT_HIT = 7,      // ショットに当たった時
    TRIG_ATK_DAMAGE = 18,   // アタックでダメージを与えた時
    TRIG_ATK_IMPACT = 19,   // アタックで衝撃を与えた時
    TRIG_ATK_HIT = 20,      // アタックを当てた時
};

constexpr int kGroups = 8;
constexpr int kSeHit = 7;         // system sound of a hit
constexpr int kSeCharaDies = 9;   // system sound of a computer character's death

// What judgement needs from the play scene.
class cCombatHost {
public:
    virtual ~cCombatHost() = default;
    // Offers a trigger to a character's flows with the object that caused
    // it; attack triggers carry the attack's flow ID (0: any flow).
    virtual void FireHit(cCharaBase& c, int trigger, cCharaBase* object, int attackFlowId) = 0;
    virtual void PlayHitSound(int sound) = 0;
    // A character's death (the hero's too): 0 go on, 1 the stage ends, 2 the
    // hero dies.
    virtual int KillChara(cCharaBase& c) = 0;
    // An effect of the database shown with its centre at (x, y), stage dots.
    virtual void ShowHitEffect(int /*effect*/, double /*x*/, double /*y*/) {}
    // The effect of an item (source 1 common, 2 stage palette) given to the
    // hero: 0 go on, 1 the stage ends, 2 the hero dies.
    virtual int GiveItemToHero(int /*src*/, int /*no*/) { return 0; }
};

// The stage settings judgement follows.
struct cJudgeSettings {
    int32_t nInvinciblePlayer = 0;    // frames of invincibility after a hit
    int32_t nInvincibleComputer = 0;
    int32_t nMemoPlayer = 0;          // frames before the same attacker may hit again
    int32_t nMemoComputer = 0;
    int32_t bJudgeOnScreen = 0;
    int32_t bPowerlessShotTouch = 0;  // project: a powerless shot still hits
    int32_t bImmediateReact = 0;      // project: damage triggers after each body attack
};

// Adds delta to HP within [0, maximum HP]; not forced, a non-positive delta
// does nothing to an invincible character. True when HP became 0.
bool ChangeHP(cCharaBase& c, int64_t delta, bool force, bool showGauge);
// Knock-back of an impact after the target's resistance, capped at 20 half
// blocks; a zero direction pushes away from the attacker's facing side.
void ApplyImpact(cCharaBase& c, int impact, double dx, double dy, int facing);
void StartInvincible(cCharaBase& c, int32_t attacker, const cJudgeSettings& js, int32_t subSteps);
bool CanBeHitBy(const cCharaBase& c, int32_t attacker);
// Counts the invincibility and the attacker memory down by one sub-step.
void CountDownInvincible(cCharaBase& c);

// Every pairing of one sub-step. `attackStep`: shots are judged against
// characters in this sub-step. Returns 0, 1 (the stage ends) or 2 (the hero
// dies).
int Judge(cStageWorld& w, cCombatHost& host, const cJudgeSettings& js, bool attackStep);

}  // namespace ulv
