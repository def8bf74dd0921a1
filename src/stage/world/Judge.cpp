// Judge: the hit judgement of one sub-step. Shots are judged against the
// characters of other groups, characters against the characters of other
// groups, and cancellable shots against the shots of other groups. Objects
// of the same group never touch; only taking-part characters and live
// shots are registered, per group, at the start of each call.
#include "stage/world/Combat.h"

#include "stage/world/StageWorld.h"

#include <algorithm>

namespace ulv {

namespace {

constexpr int64_t kMaxDamage = 999999;
constexpr int32_t kHeroIndex = -1;  // a registry entry that names the hero

// Who and what takes part in one call, by group: characters as indices into
// the character list (kHeroIndex: the hero), shots as indices into the
// shot list. Indices stay valid while flows add objects, since removals
// only mark until the caller sweeps.
struct cRegistry {
    std::array<std::vector<int32_t>, kGroups> charas;
    std::array<std::vector<size_t>, kGroups> shots;
};

size_t GroupOf(int64_t g) { return g >= 0 && g < kGroups ? static_cast<size_t>(g) : 0; }

class cJudge {
public:
    cJudge(cStageWorld& w, cCombatHost& host, const cJudgeSettings& js, cRegistry& reg)
        : m_w(w), m_host(host), m_js(js), m_reg(reg)
    {
    }

    int Run(bool attackStep);

private:
    cCharaBase* Chara(int32_t index)
    {
        if (index == kHeroIndex) return m_w.Hero();
        return static_cast<size_t>(index) < m_w.charas.Size() ? &m_w.charas[static_cast<size_t>(index)] : nullptr;
    }
    // The character with this serial, the hero included; nullptr once gone.
    cCharaBase* FindChara(int32_t serial)
    {
        cHero* hero = m_w.Hero();
        if (hero && hero->nSerial == serial && !hero->bRemoved) return hero;
        return serial >= 0 ? m_w.charas.Find(serial) : nullptr;
    }
    // The parent a character's hits count for, when it credits one that is
    // still there.
    cCharaBase* CreditedParent(const cCharaBase& c)
    {
        return c.summon.bCredit && c.summon.nParent >= 0 ? FindChara(c.summon.nParent) : nullptr;
    }
    bool TakesPart(const cCharaBase& c) const
    {
        return !c.bRemoved && c.bActive && !c.bDead && !c.bBlockChara && (!m_js.bJudgeOnScreen || c.bOnScreen);
    }
    void Register();
    int ShotsOnCharas();
    int ShotHits(cShot& s, cCharaBase& v);
    void SweepEndedShots();
    int CharasOnCharas();
    int CharasMeet(cCharaBase& a, cCharaBase& b);
    bool BodyAttack(cCharaBase& attacker, cCharaBase& victim);
    void DamageTriggers(cCharaBase& attacker, cCharaBase& victim);
    int Dies(cCharaBase& c);
    void ShotsOnShots();

    cStageWorld& m_w;
    cCombatHost& m_host;
    const cJudgeSettings& m_js;
    cRegistry& m_reg;
};

// The damage of an attack of `power` on a character of `defence`: positive
// power less the defence, never below 0; a power of 0 or less as it is (a
// negative one heals).
int64_t DamageOf(int64_t power, int64_t defence)
{
    return power > 0 ? std::clamp<int64_t>(power - defence, 0, kMaxDamage) : power;
}

// The centre of the overlap of two ranges, where a hit effect shows.
void ShowAtOverlap(cCombatHost& host, int effect, const cRange& a, const cRange& b)
{
    const double x = (std::max(a.left, b.left) + std::min(a.right, b.right)) / 2;
    const double y = (std::max(a.top, b.top) + std::min(a.bottom, b.bottom)) / 2;
    host.ShowHitEffect(effect, x, y);
}

void cJudge::Register()
{
    for (auto& list : m_reg.charas) list.clear();
    for (auto& list : m_reg.shots) list.clear();
    if (cHero* hero = m_w.Hero(); hero && TakesPart(*hero)) m_reg.charas[GroupOf(hero->nGroup)].push_back(kHeroIndex);
    for (size_t i = 0; i < m_w.charas.Size(); ++i) {
        const cChara& c = m_w.charas[i];
        if (TakesPart(c)) m_reg.charas[GroupOf(c.nGroup)].push_back(static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < m_w.shots.Size(); ++i) {
        const cShot& s = m_w.shots[i];
        if (!s.bRemoved && !s.bEnded) m_reg.shots[GroupOf(s.nGroup)].push_back(i);
    }
}

int cJudge::Run(bool attackStep)
{
    Register();
    if (attackStep) {
        if (const int r = ShotsOnCharas()) return r;
    }
    SweepEndedShots();
    if (const int r = CharasOnCharas()) return r;
    ShotsOnShots();
    return 0;
}

int cJudge::ShotsOnCharas()
{
    for (size_t j = 0; j < kGroups; ++j) {
        for (size_t i = 0; i < kGroups; ++i) {
            if (i == j || m_reg.charas[i].empty()) continue;
            for (size_t si : m_reg.shots[j]) {
                for (int32_t ci : m_reg.charas[i]) {
                    cShot& s = m_w.shots[si];
                    if (s.bEnded || s.bRemoved || (m_js.bJudgeOnScreen && !s.bOnScreen)) break;
                    cCharaBase* v = Chara(ci);
                    if (!v || !TakesPart(*v) || v->nInvState == 2) continue;
                    if (!v->rShot.Overlaps(s.rRange) || s.HasHit(v->nSerial)) continue;
                    if (const int r = ShotHits(s, *v)) return r;
                }
            }
        }
    }
    return 0;
}

int cJudge::ShotHits(cShot& s, cCharaBase& v)
{
    const cShotParams& p = s.p;
    const bool hasItem = p.nHitItemSrc != 0;
    const bool weighty = p.nPower != 0 || p.nImpact != 0 || hasItem;
    if (weighty && v.nInvincible > 0) return 0;
    const bool damaging = weighty || !m_js.bPowerlessShotTouch;
    cCharaBase* shooter = s.nShooter >= 0 ? FindChara(s.nShooter) : nullptr;
    cCharaBase* credited = p.bCreditShooter ? shooter : nullptr;

    m_host.FireHit(v, TRIG_SHOT_HIT, shooter, 0);
    if (credited) m_host.FireHit(*credited, TRIG_ATK_HIT, &v, p.nAttackFlowId);

    bool died = false;
    if (damaging) {
        died = ChangeHP(v, -DamageOf(p.nPower, v.nStatus[STATUS_DEFENCE]), false, true);
        if (p.nHitEffect != 0) ShowAtOverlap(m_host, p.nHitEffect, v.rShot, s.rRange);
        // A shot pushes the way it flies; a sword stroke, which does not fly,
        // the way it faces.
        if (s.bMoving) ApplyImpact(v, p.nImpact, s.vx, s.vy, s.nDir);
        else ApplyImpact(v, p.nImpact, 0, 0, s.nDir);
        if (p.nPower != 0) m_host.FireHit(v, TRIG_DAMAGED, shooter, 0);
        if (p.nImpact != 0) m_host.FireHit(v, TRIG_IMPACTED, shooter, 0);
        if (credited && p.nPower != 0) m_host.FireHit(*credited, TRIG_ATK_DAMAGE, &v, p.nAttackFlowId);
        if (credited && p.nImpact != 0) m_host.FireHit(*credited, TRIG_ATK_IMPACT, &v, p.nAttackFlowId);
    }

    if (died) {
        if (const int r = Dies(v)) return r;
    } else {
        m_host.PlayHitSound(kSeHit);
        if (weighty) StartInvincible(v, -1, m_js, m_w.phys.N);
    }

    // Each character is hit once by a shot. A flying shot stops at the first
    // unless it pierces that kind of character; a sword stroke goes on.
    // Block characters never take part here, so the shot's pierce setting
    // for them has nothing to act on.
    s.vHit.push_back(v.nSerial);
    if (s.bMoving && !(v.bBlockChara ? p.bPierceBlock : p.bPierceChara)) s.bEnded = true;

    if (hasItem) {
        const int r = m_host.GiveItemToHero(p.nHitItemSrc, p.nHitItemNo);
        if (r == 1 || r == 2) return r;
    }
    return 0;
}

int cJudge::Dies(cCharaBase& c)
{
    if (c.nOperator != 0) m_host.PlayHitSound(kSeCharaDies);
    const int r = m_host.KillChara(c);
    return r == 1 || r == 2 ? r : 0;
}

void cJudge::SweepEndedShots()
{
    for (size_t i = 0; i < m_w.shots.Size(); ++i) {
        cShot& s = m_w.shots[i];
        if (s.bEnded && !s.bRemoved) m_w.shots.Remove(s);
    }
}

int cJudge::CharasOnCharas()
{
    for (size_t i = 0; i < kGroups; ++i) {
        for (size_t j = i + 1; j < kGroups; ++j) {
            for (int32_t ai : m_reg.charas[i]) {
                for (int32_t bi : m_reg.charas[j]) {
                    cCharaBase* a = Chara(ai);
                    if (!a || !TakesPart(*a)) break;
                    cCharaBase* b = Chara(bi);
                    if (!b || !TakesPart(*b) || !a->rContact.Overlaps(b->rContact)) continue;
                    if (const int r = CharasMeet(*a, *b)) return r;
                }
            }
        }
    }
    return 0;
}

bool HasBodyAttack(const cCharaBase& c)
{
    return c.nStatus[STATUS_BODYPOWER] != 0 || c.nStatus[STATUS_BODYIMPACT] != 0;
}

int cJudge::CharasMeet(cCharaBase& a, cCharaBase& b)
{
    // Both are decided before either is hit, so a hit on one cannot shield
    // the other.
    const bool canA = CanBeHitBy(a, b.nSerial);
    const bool canB = CanBeHitBy(b, a.nSerial);
    auto touch = [&](cCharaBase& victim, cCharaBase& other) {
        cCharaBase* parent = CreditedParent(other);
        m_host.FireHit(victim, TRIG_TOUCH_CHARA, parent ? parent : &other, 0);
        if (parent) m_host.FireHit(*parent, TRIG_ATK_HIT, &victim, other.summon.nAttackFlowId);
    };
    if (canA) touch(a, b);
    if (canB) touch(b, a);

    const bool hurtA = canA && HasBodyAttack(b);
    const bool hurtB = canB && HasBodyAttack(a);
    bool diedA = false, diedB = false;
    if (hurtA) {
        diedA = BodyAttack(b, a);
        if (m_js.bImmediateReact) DamageTriggers(b, a);
    }
    if (hurtB) {
        diedB = BodyAttack(a, b);
        if (m_js.bImmediateReact) DamageTriggers(a, b);
    }
    if (!m_js.bImmediateReact) {
        if (hurtA) DamageTriggers(b, a);
        if (hurtB) DamageTriggers(a, b);
    }
    if (!hurtA && !hurtB) return 0;

    m_host.PlayHitSound(kSeHit);
    if (hurtA) {
        if (diedA) {
            if (const int r = Dies(a)) return r;
        } else {
            StartInvincible(a, b.nSerial, m_js, m_w.phys.N);
        }
    }
    if (hurtB) {
        if (diedB) {
            if (const int r = Dies(b)) return r;
        } else {
            StartInvincible(b, a.nSerial, m_js, m_w.phys.N);
        }
    }
    return 0;
}

// One character's body attack on another; true when the victim's HP fell
// to 0.
bool cJudge::BodyAttack(cCharaBase& attacker, cCharaBase& victim)
{
    const bool died =
        ChangeHP(victim, -DamageOf(attacker.nStatus[STATUS_BODYPOWER], victim.nStatus[STATUS_DEFENCE]), false, true);
    if (attacker.nHitEffect != 0) ShowAtOverlap(m_host, attacker.nHitEffect, attacker.rContact, victim.rContact);
    // A walker's fall speed pushes only when it comes down on the victim
    // faster than one frame of gravity; a flier's always does.
    const double fall = m_w.phys.N * m_w.phys.g;
    const double dy = attacker.bFlying || attacker.vy >= fall ? attacker.vy : 0;
    ApplyImpact(victim, attacker.nStatus[STATUS_BODYIMPACT], attacker.vx, dy, attacker.nDir);
    return died;
}

void cJudge::DamageTriggers(cCharaBase& attacker, cCharaBase& victim)
{
    cCharaBase* parent = CreditedParent(attacker);
    cCharaBase* object = parent ? parent : &attacker;
    const bool power = attacker.nStatus[STATUS_BODYPOWER] != 0;
    const bool impact = attacker.nStatus[STATUS_BODYIMPACT] != 0;
    if (power) m_host.FireHit(victim, TRIG_DAMAGED, object, 0);
    if (impact) m_host.FireHit(victim, TRIG_IMPACTED, object, 0);
    if (parent && power) m_host.FireHit(*parent, TRIG_ATK_DAMAGE, &victim, attacker.summon.nAttackFlowId);
    if (parent && impact) m_host.FireHit(*parent, TRIG_ATK_IMPACT, &victim, attacker.summon.nAttackFlowId);
}

void cJudge::ShotsOnShots()
{
    auto remove = [&](cShot& s) {
        s.bEnded = true;
        m_w.shots.Remove(s);
    };
    for (size_t j = 0; j < kGroups; ++j) {
        for (size_t k = j + 1; k < kGroups; ++k) {
            if (m_reg.shots[k].empty()) continue;
            for (size_t pi : m_reg.shots[j]) {
                for (size_t qi : m_reg.shots[k]) {
                    cShot& p = m_w.shots[pi];
                    if (p.bRemoved) break;
                    cShot& q = m_w.shots[qi];
                    if (q.bRemoved || !(p.p.bCancel || q.p.bCancel) || !p.rRange.Overlaps(q.rRange)) continue;
                    // The weaker of two cancellable shots gives way, both when
                    // equal; a shot that cannot be cancelled always stays.
                    if (p.p.bCancel && q.p.bCancel) {
                        const int32_t ps = p.p.nVanish, qs = q.p.nVanish;
                        if (ps <= qs) remove(p);
                        if (qs <= ps) remove(q);
                    } else {
                        remove(p.p.bCancel ? p : q);
                    }
                }
            }
        }
    }
}

}  // namespace

int Judge(cStageWorld& w, cCombatHost& host, const cJudgeSettings& js, bool attackStep)
{
    // The registry's lists keep their room from one sub-step to the next.
    thread_local cRegistry reg;
    return cJudge(w, host, js, reg).Run(attackStep);
}

}  // namespace ulv
