// What a hit does to one character: its HP change and the gauge that shows
// it, the knock-back of an impact, and the invincibility that keeps it from
// being hit again at once.
#include "stage/world/Combat.h"

#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr int32_t kMaxImpact = 20;
constexpr int32_t kGaugeShowFrames = 120;
constexpr double kGaugeDrainFrames = 60;
// Far beyond any HP: keeps a delta from bad data from overflowing the sum.
constexpr int64_t kDeltaLimit = int64_t{1} << 40;

// Frames of a stage setting as sub-steps, within int32.
int32_t SubStepsOf(int32_t frames, int32_t subSteps)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{frames} * subSteps, 0, INT32_MAX));
}

}  // namespace

bool ChangeHP(cCharaBase& c, int64_t delta, bool force, bool showGauge)
{
    // An invincible character (state 1 or 2) loses nothing but to a forced change.
    if (!force && delta <= 0 && c.nInvState != 0) return false;
    const int64_t hp = c.nHp;
    const int64_t max = std::max<int64_t>(c.nMaxHp, 0);
    delta = std::clamp(delta, -kDeltaLimit, kDeltaLimit);
    if (delta > 0) delta = std::min(delta, max - hp);
    const int32_t next = static_cast<int32_t>(std::clamp<int64_t>(hp + delta, 0, max));
    c.nHp = next;

    // The gauge takes the new length at once; the dots lost (or gained) drain
    // away over a second while it shows for two. Without showing, it only
    // follows silently, so the drawing does not show the change either.
    cGauge& g = c.look.hp;
    const int32_t length = GaugeLength(next, max);
    if (showGauge && delta != 0) {
        g.dPending += g.nLength - length;
        g.dDrain = std::fabs(g.dPending) / kGaugeDrainFrames;
        g.nShow = kGaugeShowFrames;
    }
    g.nLength = length;
    g.nLastValue = next;
    g.nLastMax = c.nMaxHp;
    return next == 0;
}

void ApplyImpact(cCharaBase& c, int impact, double dx, double dy, int facing)
{
    const int64_t resist = c.nStatus[STATUS_IMPACTRESIST];
    int64_t left = 0;
    if (impact > 0) left = impact - resist >= 0 ? std::min<int64_t>(impact - resist, kMaxImpact) : 0;
    else if (impact < 0) left = impact + resist <= 0 ? std::max<int64_t>(impact + resist, -kMaxImpact) : 0;
    if (left == 0) return;
    c.Knockback(static_cast<int>(left), dx, dy, facing);
}

// `attacker` -1: general invincibility only (a shot's hit remembers no one).
void StartInvincible(cCharaBase& c, int32_t attacker, const cJudgeSettings& js, int32_t subSteps)
{
    const bool player = c.nOperator == 0;
    c.nInvincible = SubStepsOf(player ? js.nInvinciblePlayer : js.nInvincibleComputer, subSteps);
    if (attacker < 0) return;
    // A memory of no time would never run out in the countdown's terms.
    const int32_t memo = SubStepsOf(player ? js.nMemoPlayer : js.nMemoComputer, subSteps);
    if (memo <= 0) return;
    for (cAttackerMemo& m : c.vAttackers) {
        if (m.nSerial == attacker) {
            m.nLeft = memo;
            return;
        }
    }
    c.vAttackers.push_back({attacker, memo});
}

bool CanBeHitBy(const cCharaBase& c, int32_t attacker)
{
    if (c.nInvincible > 0) return false;
    return std::none_of(c.vAttackers.begin(), c.vAttackers.end(),
                        [&](const cAttackerMemo& m) { return m.nSerial == attacker; });
}

void CountDownInvincible(cCharaBase& c)
{
    if (c.nInvincible > 0) --c.nInvincible;
    for (cAttackerMemo& m : c.vAttackers) --m.nLeft;
    std::erase_if(c.vAttackers, [](const cAttackerMemo& m) { return m.nLeft <= 0; });
}

}  // namespace ulv
