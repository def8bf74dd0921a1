// The status commands on a running stage. Every value is computed in 64
// bits from int32 operands (a product of two fits) and then kept within the
// range of what it is written to, so no operation wraps.
#include "stage/exec/StatusExec.h"

#include "core/Report.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "behaviour/Behaviour.h"
#include "stage/world/Combat.h"
#include "stage/world/StageWorld.h"
#include "stage/draw/StageDraw.h"
#include "stage/exec/ExecHost.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// A who value of 5 selects the system values (time, the two scroll speeds, score and lives)
// instead of a character.
constexpr int kWhoSystem = 5;
// Frames the SP gauge stays shown after a change.
constexpr int32_t kGaugeShowFrames = 120;
// dDrain is the pending change divided by this; for example, 30 pending gives 0.5.
constexpr double kGaugeDrainFrames = 60;
// SP deltas are held to ±2^40 before they are added.
constexpr int64_t kDeltaLimit = int64_t{1} << 40;
// Value given to nCrushGrace when the scale changes.
constexpr int32_t kCrushGraceOnScale = 2;
// Largest giant scale; scales are held to 1..10.
constexpr int32_t kMaxScale = 10;

// Parameters of ステータスの操作.
enum : int {
    SP_WHAT = 0,         // 0 a status, 1 a variable
    // 0 selects the common variables, any other value the stage variables.
    SP_VAR_KIND = 1,
    SP_VAR_INDEX = 2,    // also the character variable of status 0
    // 0 is the executing character, 1..kTargetSlots its targets and 5 the system.
    SP_WHO = 3,
    SP_STATUS = 4,
    // Operation 0..6 passed to Operate.
    SP_OP = 5,
    // 0 a constant, 1 a random value between SP_RAND_LO and SP_RAND_HI, 2 a status, 3 a variable;
    // any other value makes the command do nothing.
    SP_SOURCE = 6,
    SP_CONSTANT = 7,
    SP_RAND_LO = 8,
    SP_RAND_HI = 9,
    SP_SRC_VAR_KIND = 10,
    SP_SRC_VAR_INDEX = 11,
    SP_SRC_WHO = 12,
    SP_SRC_STATUS = 13,
    // When nonzero, the operand first becomes PercentOf(operand, current value).
    SP_PERCENT = 14,
    // For HP and SP: 1 takes a percentage of the maximum, 2 of the current value; otherwise the
    // operand is used as given.
    SP_HPSP_MODE = 15,
    SP_GAUGE = 16,
    // When nonzero, a target whose nInvState is not 0 is skipped.
    SP_SKIP_INVINCIBLE = 17,
};

// Character states of ステータスの操作2.
enum : int {
    STATE_VANISH = 0,
    STATE_TRANSPARENT = 1,
    STATE_DIRFIXED = 2,
    STATE_FLYING = 3,
    STATE_INVINCIBLE = 4,
    STATE_GIANT = 5,
    STATE_SCROLLSYNC = 6,
};

// Null when the pointer is null or the flow character is not a stage character; dynamic_cast of a
// null pointer gives null.
cCharaBase* StageChara(cFlowChara* c) { return dynamic_cast<cCharaBase*>(c); }

// 0 the executing character, 1..4 its targets; nullptr when empty.
cCharaBase* Whose(cBehaviour& b, cCharaBase& me, int who)
{
    if (who == 0) return &me;
    // Slots beyond kTargetSlots, 5 (the system) included, give null here.
    if (who < 1 || who > kTargetSlots) return nullptr;
    const int32_t serial = me.flows.nTarget[static_cast<size_t>(who - 1)];
    // A target that FindChara does not find, or that is not a stage character, also gives null.
    return serial == kNoTarget ? nullptr : StageChara(b.Host().FindChara(serial));
}

int64_t Clamp(int64_t v, cValueRange r) { return std::clamp(v, r.lo, r.hi); }

// Operation 0..6 of the status command on int32-sized values. Division
// and remainder by 0 leave the value; an unknown operation too.
int64_t Operate(int64_t cur, int64_t v, int op)
{
    switch (op) {
    case 0: return v;
    case 1: return cur + v;
    case 2: return cur - v;
    case 3: return cur * v;
    // With cur 7 and v 2, op 4 gives 3 and op 5 gives 1; C++ division truncates, so cur -7 gives
    // -3 and -1.
    case 4: return v == 0 ? cur : cur / v;
    case 5: return v == 0 ? cur : cur % v;
    case 6: return PercentOf(cur, v);
    default: return cur;
    }
}

void ReportBadVariable(const char* what, long long index)
{
    Report("ステータスの操作: %s %lld does not exist: the command does nothing", what, index);
}

// Axis 0 picks sx and nScrollSpeedX; axis 1 picks sy and nScrollSpeedY.
cScrollAxis& Axis(cStageWorld& w, int axis) { return axis == 0 ? w.sx : w.sy; }
int32_t& StageScrollSpeed(int axis) { return axis == 0 ? CurrentStage().nScrollSpeedX : CurrentStage().nScrollSpeedY; }

}  // namespace

cValueRange StatusRangeOf(int what)
{
    // Indexed by the status number: entry 6 holds values to 0..7, so 9 is written as 7. Numbers
    // outside 0..14 get the full variable range.
    static constexpr cValueRange kChara[15] = {
        {kVarMin, kVarMax}, {0, 999999}, {0, 999999}, {0, 999999}, {0, 999999},
        {0, 99},            {0, 7},      {0, 119},    {0, 40},     {kVarMin, kVarMax},
        {-20, 20},          {0, 999999}, {0, 20},     {0, 200},    {kVarMin, kVarMax},
    };
    return what >= 0 && what < 15 ? kChara[what] : cValueRange{kVarMin, kVarMax};
}

cValueRange SystemRangeOf(int what)
{
    // The entries follow WriteSystem's order: time, the two scroll speeds, score and lives.
    static constexpr cValueRange kSystem[5] = {{0, 999}, {-480, 480}, {-480, 480}, {0, 999999}, {0, 99}};
    return what >= 0 && what < 5 ? kSystem[what] : cValueRange{kVarMin, kVarMax};
}

void ChangeSP(cCharaBase& c, int64_t delta, bool showGauge)
{
    const int64_t sp = c.nStatus[STATUS_SP];
    // A negative maximum counts as 0, so SP then ends at 0.
    const int64_t max = std::max<int64_t>(c.nStatus[STATUS_MAXSP], 0);
    delta = std::clamp(delta, -kDeltaLimit, kDeltaLimit);
    // A gain is cut to the room left below the maximum: SP 40, a maximum of 50 and a delta of 30
    // give 10.
    if (delta > 0) delta = std::min(delta, max - sp);
    const int32_t next = static_cast<int32_t>(std::clamp<int64_t>(sp + delta, 0, max));
    c.nStatus[STATUS_SP] = next;

    // As the HP gauge: the new length at once, the change draining away.
    cGauge& g = c.look.sp;
    const int32_t length = GaugeLength(next, max);
    // A zero delta, a zero maximum or a false showGauge updates the length without showing the
    // gauge.
    if (showGauge && delta != 0 && max > 0) {
        // The old length minus the new one is added to what is still pending, so changes in quick
        // succession add up, and the drain is recomputed from the total.
        g.dPending += g.nLength - length;
        g.dDrain = std::fabs(g.dPending) / kGaugeDrainFrames;
        g.nShow = kGaugeShowFrames;
    }
    // The length, the last value and the maximum are stored whether or not the gauge shows.
    g.nLength = length;
    g.nLastValue = next;
    g.nLastMax = static_cast<int32_t>(max);
}

// --- cStatusWriter

cStatusWriter::cStatusWriter(cBehaviour& b, cCharaBase& executing)
    : m_b(b), m_exec(executing), m_host(ExecHostOf(b))
{
}

void cStatusWriter::MarkDeathCheck()
{
    // Without a play scene no death check is marked.
    if (m_host) m_host->MarkDeathPending();
}

void cStatusWriter::WriteStatus(cFlowChara& fc, int what, int32_t value)
{
    cCharaBase* c = StageChara(&fc);
    // Only status numbers STATUS_HP..STATUS_SCORE are written, and only on stage characters.
    if (!c || what < STATUS_HP || what > STATUS_SCORE) return;
    switch (what) {
    case STATUS_HP:
        c->nHp = value;
        // The executing character's own death is left to its flows; another character with HP
        // below 1 marks a death check.
        if (c != &m_exec && value < 1) MarkDeathCheck();
        return;
    case STATUS_MAXHP:
        c->nMaxHp = c->nStatus[STATUS_MAXHP] = value;
        // With a maximum of at least 1, HP is held to 1..value, so an HP above the new maximum
        // drops to it.
        if (value >= 1) c->nHp = std::clamp(c->nHp, 1, value);
        return;
    case STATUS_MAXSP:
        c->nStatus[STATUS_MAXSP] = value;
        // SP is cut to the new maximum, or to 0 when that maximum is negative.
        c->nStatus[STATUS_SP] = std::clamp(c->nStatus[STATUS_SP], 0, std::max(value, 0));
        return;
    case STATUS_SIGHT:
        c->nStatus[STATUS_SIGHT] = value;
        // Only a player-operated character sees through a sight.
        if (c->nOperator == 0 && m_host) m_host->Draw().RebuildSight(c->World());
        return;
    case STATUS_STOPEASE: {
        c->nStatus[STATUS_STOPEASE] = value;
        const double n = c->World().phys.N;
        // The deceleration is value hundredths divided by N squared: value 50 with N 2 gives 0.5 /
        // 4 = 0.125.
        c->dDecel = value * 0.01 / (n * n);
        return;
    }
    default: c->nStatus[what] = value; return;
    }
}

int32_t cStatusWriter::ReadSystem(int what)
{
    // A system value that is not there reads as 0.
    const int32_t v = m_b.Host().SystemValue(what).value_or(0);
    // Unlimited lives read as 100 while the lives are shown, else as 0.
    if (what == 4 && v == kUnlimitedLives) return SystemData().bInfiniteLivesZero ? 0 : 100;
    return v;
}

void cStatusWriter::WriteSystem(int what, int32_t value)
{
    cStageWorld& w = m_exec.World();
    switch (what) {
    case 0:
        if (m_host) m_host->SetTimeLeft(value);
        return;
    case 1:
    case 2: {
        const int axis = what - 1;
        // The stage's stored speed changes, and the axis's auto scroll takes it on while keeping
        // its on or off state.
        StageScrollSpeed(axis) = value;
        cScrollAxis& a = Axis(w, axis);
        a.SetAuto(a.bAuto != 0, value, w.phys.T);
        return;
    }
    case 3:
        if (m_host) m_host->SetStageScore(value);
        return;
    case 4:
        // Unlimited lives are never overwritten.
        if (PlayRecord().nLives != kUnlimitedLives) PlayRecord().nLives = value;
        return;
    default: return;
    }
}

// --- ステータスの操作 (22)

namespace {

// The operand of the command; false when the command does nothing.
bool Operand(cBehaviour& b, cCharaBase& me, const cFlowCmd& cmd, cStatusWriter& w, int64_t& v)
{
    switch (cmd.Param(SP_SOURCE)) {
    case 0: v = cmd.Param(SP_CONSTANT); return true;
    case 1: v = b.Host().Random().Between(cmd.Param(SP_RAND_LO), cmd.Param(SP_RAND_HI)); return true;
    case 2: {
        const int what = cmd.Param(SP_SRC_STATUS);
        if (cmd.Param(SP_SRC_WHO) == kWhoSystem) {
            // Only system values 0..4 can be read.
            if (what < 0 || what > 4) return false;
            v = w.ReadSystem(what);
            return true;
        }
        cCharaBase* c = Whose(b, me, cmd.Param(SP_SRC_WHO));
        // A missing character, or a status outside STATUS_VAR..STATUS_SCORE, makes the command do
        // nothing.
        if (!c || what < STATUS_VAR || what > STATUS_SCORE) return false;
        // The sight range belongs to player-operated characters only.
        if (what == STATUS_SIGHT && c->nOperator != 0) return false;
        if (what == STATUS_VAR) {
            const int32_t n = cmd.Param(SP_SRC_VAR_INDEX);
            if (!cCharaVars::InRange(n)) {
                ReportBadVariable("character variable", n);
                return false;
            }
            v = c->vars.Get(n);
            return true;
        }
        v = c->Status(what);
        return true;
    }
    case 3: {
        const int kind = cmd.Param(SP_SRC_VAR_KIND), index = cmd.Param(SP_SRC_VAR_INDEX);
        if (!cVariables::InRange(kind, index)) {
            // The report names the common variables for kind 0 and the stage variables for any
            // other kind.
            ReportBadVariable(kind == 0 ? "common variable" : "stage variable", index);
            return false;
        }
        v = b.Vars().Get(kind, index);
        return true;
    }
    default: return false;
    }
}

void ChangeVariable(cBehaviour& b, const cFlowCmd& cmd, int64_t v)
{
    const int kind = cmd.Param(SP_VAR_KIND), index = cmd.Param(SP_VAR_INDEX);
    if (!cVariables::InRange(kind, index)) {
        ReportBadVariable(kind == 0 ? "common variable" : "stage variable", index);
        return;
    }
    cVariables& vars = b.Vars();
    const int64_t cur = vars.Get(kind, index);
    // With SP_PERCENT the operand becomes PercentOf(operand, current value) before the operation.
    if (cmd.Param(SP_PERCENT)) v = PercentOf(v, cur);
    const int64_t next = Operate(cur, v, cmd.Param(SP_OP));
    if (kind == 0) vars.SetCommon(index, next);
    else vars.SetStage(index, next);
}

// HP or SP: the operand, as given or as a percentage of the maximum or of
// the current value, then the change through ChangeHP or ChangeSP.
void ChangeHpSp(cCharaBase& me, cCharaBase& t, int what, const cFlowCmd& cmd, int64_t v, cStatusWriter& w)
{
    const bool hp = what == STATUS_HP;
    const int64_t cur = hp ? t.nHp : t.nStatus[STATUS_SP];
    const int64_t max = hp ? t.nMaxHp : t.nStatus[STATUS_MAXSP];
    if (cmd.Param(SP_HPSP_MODE) == 1) v = PercentOf(v, max);
    else if (cmd.Param(SP_HPSP_MODE) == 2) v = PercentOf(v, cur);
    // The operated value is held to the status range, and only the difference next - cur is handed
    // on.
    const int64_t next = Clamp(Operate(cur, v, cmd.Param(SP_OP)), StatusRangeOf(what));
    const bool gauge = cmd.Param(SP_GAUGE) != 0;
    if (!hp) {
        ChangeSP(t, next - cur, gauge);
        return;
    }
    ChangeHP(t, next - cur, true, gauge);
    // The executing character's own death follows from its flows' result.
    if (&t != &me && t.nHp <= 0) w.MarkDeathCheck();
}

int ExecStatus(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* me = StageChara(&fc);
    if (!me) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    cStatusWriter w(b, *me);
    int64_t v = 0;
    // The operand is read before SP_WHAT is checked, so a failed source also stops a variable
    // change.
    if (!Operand(b, *me, cmd, w, v)) return 0;
    if (cmd.Param(SP_WHAT) == 1) {
        ChangeVariable(b, cmd, v);
        return 0;
    }
    const int what = cmd.Param(SP_STATUS);
    const int op = cmd.Param(SP_OP);
    const bool percent = cmd.Param(SP_PERCENT) != 0;
    if (cmd.Param(SP_WHO) == kWhoSystem) {
        if (what < 0 || what > 4) return 0;
        const int64_t cur = w.ReadSystem(what);
        if (percent) v = PercentOf(v, cur);
        // For example, time 100, op 2 and v 150 give -50, which SystemRangeOf holds to 0.
        w.WriteSystem(what, static_cast<int32_t>(Clamp(Operate(cur, v, op), SystemRangeOf(what))));
        return 0;
    }
    cCharaBase* t = Whose(b, *me, cmd.Param(SP_WHO));
    if (!t || what < STATUS_VAR || what > STATUS_SCORE) return 0;
    // The invincibility skip applies only to character targets, not to variables or system values.
    if (cmd.Param(SP_SKIP_INVINCIBLE) && t->nInvState != 0) return 0;
    if (what == STATUS_HP || what == STATUS_SP) {
        ChangeHpSp(*me, *t, what, cmd, v, w);
        return 0;
    }
    if (what == STATUS_VAR) {
        const int32_t n = cmd.Param(SP_VAR_INDEX);
        if (!cCharaVars::InRange(n)) {
            ReportBadVariable("character variable", n);
            return 0;
        }
        const int64_t cur = t->vars.Get(n);
        // Here the percentage is of the variable's own value.
        if (percent) v = PercentOf(v, cur);
        t->vars.Set(n, Operate(cur, v, op));
        return 0;
    }
    const int64_t cur = t->Status(what);
    if (percent) v = PercentOf(v, cur);
    // Other statuses go through WriteStatus, so the death check, the sight rebuild and the
    // deceleration follow from it.
    w.WriteStatus(*t, what, static_cast<int32_t>(Clamp(Operate(cur, v, op), StatusRangeOf(what))));
    return 0;
}

// --- ステータスの操作2 (23)

void SetGiantScale(cCharaBase& t, int32_t value)
{
    // For example, 0 becomes 1 and 15 becomes 10; an unchanged scale returns before any grace is
    // set.
    const int32_t scale = std::clamp(value, 1, kMaxScale);
    const int32_t old = t.nScale;
    if (scale == old) return;
    // A character that grows may find itself inside walls for a moment.
    if (!SystemData().bNoGiantGrace) {
        t.nCrushGrace = kCrushGraceOnScale;
        // The hero keeps its former box to take back if the new one is crushed.
        if (t.IsHero()) static_cast<cHero&>(t).SaveBox();
    }
    // The third argument is true when the world's nScaleMode is 0.
    t.SetScale(scale, old, t.World().set.nScaleMode == 0);
}

int ExecStatus2(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* me = StageChara(&fc);
    if (!me) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    // With the system as who, state picks the scroll axis (0 or 1), and value turns its auto
    // scroll on or off at the stage's stored speed.
    const int state = cmd.Param(1);
    const int32_t value = cmd.Param(2);
    if (cmd.Param(0) == kWhoSystem) {
        if (state != 0 && state != 1) return 0;
        cStageWorld& w = me->World();
        Axis(w, state).SetAuto(value != 0, StageScrollSpeed(state), w.phys.T);
        return 0;
    }
    cCharaBase* t = Whose(b, *me, cmd.Param(0));
    if (!t) return 0;
    switch (state) {
    case STATE_VANISH:
        // The hero vanishes by dropping to 0 HP; any other character is marked removed.
        if (t->IsHero()) t->nHp = 0;
        else t->bRemoved = true;
        // As with HP, only another character's vanishing marks a death check.
        if (t != me) cStatusWriter(b, *me).MarkDeathCheck();
        break;
    // Transparency is held to 0..255.
    case STATE_TRANSPARENT: t->look.bTransparent = static_cast<uint8_t>(std::clamp(value, 0, 255)); break;
    case STATE_DIRFIXED: t->bDirFixed = value; break;
    case STATE_FLYING:
        // Player-operated characters (nOperator 0) keep their flying state.
        if (t->nOperator != 0) break;
        // As the entry's flying setting: 0 off, 1..3 on with block mode 0..2.
        t->bFlying = value != 0;
        // For example, value 1 gives block mode 0, and 3 or more gives mode 2.
        if (value > 0) t->nFlyBlockMode = static_cast<uint8_t>(std::min(value - 1, 2));
        break;
    // nInvState is held to 0..2.
    case STATE_INVINCIBLE: t->nInvState = std::clamp(value, 0, 2); break;
    case STATE_GIANT: SetGiantScale(*t, value); break;
    case STATE_SCROLLSYNC: t->bScrollSync = value != 0; break;
    default: break;
    }
    return 0;
}

}  // namespace

void RegisterStatusExecutors(cBehaviour& b)
{
    b.SetExecutor(CmdKind::Status, {ParamBlock::None, 0, ExecStatus});
    b.SetExecutor(CmdKind::Status2, {ParamBlock::None, 0, ExecStatus2});
    RegisterCodeExecutor(b);
}

}  // namespace ulv
