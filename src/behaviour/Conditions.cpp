// Condition lists: comparisons of variables, statuses, states and distances.
#include "behaviour/Behaviour.h"

#include "core/Report.h"

#include <algorithm>
#include <cstdlib>

namespace ulv {

namespace {

// Evaluates flow conditions. CheckFlowConds gates a flow on its list and CheckCondList combines
// the list. CheckCond picks the comparison by kind, reading variables, statuses, states or
// distances, and nearly every kind ends in CompareValues. Who turns a who number into a character
// through the host's target slots, and ReadStatus reads a status or system value through it. When
// a character can't be resolved, or a value, kind, shape or operator is unknown, the condition is
// false, not an error.
enum CondKind : int {
    COND_COMMON = 1,
    COND_STAGE = 2,
    COND_CHARAVAR = 3,
    COND_STATUS = 4,
    COND_STATE = 5,
    COND_STATE3 = 6,
    COND_DISTANCE = 7,
};

// A who number of 5 selects the system values instead of a character.
constexpr int kWhoSystem = 5;

struct Range {
    int64_t lo, hi;
};

// The range a status keeps when a percentage is taken of it.
Range StatusRange(bool system, int what)
{
    // Indexed by status number. Entry 0, the character variable, and any number outside the table
    // take the whole variable range.
    static const Range chara[15] = {{kVarMin, kVarMax}, {0, 999999}, {0, 999999}, {0, 999999}, {0, 999999},
                                    {0, 99},            {0, 7},      {0, 119},    {0, 40},     {0, 999999},
                                    {0, 20},            {0, 999999}, {0, 20},     {0, 200},    {0, 999999}};
    static const Range sys[5] = {{0, 999}, {-480, 480}, {-480, 480}, {0, 999999}, {0, 99}};
    if (system) return what >= 0 && what < 5 ? sys[what] : Range{kVarMin, kVarMax};
    return what >= 0 && what < 15 ? chara[what] : Range{kVarMin, kVarMax};
}

bool Overlap(const cBox& a, const cBox& b)
{
    // Strict comparisons because right and bottom are exclusive: boxes that only share an edge
    // (a.right == b.left == 10) do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Ops 0..5 compare. Op 6 tests that r divides l and op 7 that it doesn't, using |l|; l = -9, r = 3
// gives 9 % 3 == 0, so op 6 is true. A zero divisor makes op 6 true and op 7 false. Unknown ops
// are false.
bool CompareValues(int64_t l, int64_t r, int op)
{
    switch (op) {
    case 0: return l == r;
    case 1: return l != r;
    case 2: return l >= r;
    case 3: return l <= r;
    case 4: return l > r;
    case 5: return l < r;
    case 6: return r == 0 || std::llabs(l) % r == 0;
    case 7: return r != 0 && std::llabs(l) % r != 0;
    default: return false;
    }
}

// Rounds half away from zero: a = 3, f = 50 gives p = 150, (150 + 50) / 100 = 2, and a = -3 gives
// -2.
int64_t PercentOf(int64_t a, int64_t f)
{
    // |a|, |f| < 2^31: the product fits.
    int64_t p = a * f;
    int64_t q = (std::llabs(p) + 50) / 100;
    return p < 0 ? -q : q;
}

// 0 is the subject and 1..kTargetSlots are target slots holding serial numbers. An empty slot, a
// serial the host can't find, or any other number gives nullptr.
cFlowChara* cBehaviour::Who(cFlowChara& subject, int who)
{
    if (who == 0) return &subject;
    if (who >= 1 && who <= kTargetSlots) {
        int32_t serial = subject.FlowSet().nTarget[static_cast<size_t>(who - 1)];
        return serial == kNoTarget ? nullptr : m_host.FindChara(serial);
    }
    return nullptr;
}

// False when there is nothing to read, and the caller then makes the condition false; out is
// written only on success.
bool cBehaviour::ReadStatus(cFlowChara& subject, int who, int what, int varIndex, int64_t& out)
{
    if (who == kWhoSystem) {
        std::optional<int32_t> v = m_host.SystemValue(what);
        if (!v) return false;
        out = *v;
        return true;
    }
    cFlowChara* c = Who(subject, who);
    if (!c || what < 0 || what > STATUS_SCORE) return false;
    if (what == STATUS_VAR) {
        out = c->Vars().Get(varIndex);
        return true;
    }
    // The sight range belongs to player-operated characters only.
    if (what == STATUS_SIGHT && c->Operator() != 0) return false;
    out = c->Status(what);
    return true;
}

// Mode 0 needs every condition and any other mode needs one. An empty list is therefore true in
// mode 0 and false otherwise.
bool cBehaviour::CheckCondList(const std::vector<cCond>& conds, int mode, cFlowChara& subject)
{
    if (mode == 0) {
        for (const cCond& c : conds)
            if (!CheckCond(c, subject)) return false;
        return true;
    }
    for (const cCond& c : conds)
        if (CheckCond(c, subject)) return true;
    return false;
}

bool cBehaviour::CheckFlowConds(cFlowChara& c, cFlowState& st)
{
    const cFlow& f = *st.pFlow;
    // An empty list always passes. A latching flow that passed once skips its list while
    // bCondLatched stays set.
    if (f.vCond.empty() || (f.bCondLatch && st.bCondLatched)) return true;
    if (!CheckCondList(f.vCond, f.nCondMode, c)) return false;
    st.bCondLatched = 1;
    return true;
}

bool cBehaviour::CheckCond(const cCond& k, cFlowChara& subject)
{
    switch (k.nCondKind) {
    case COND_COMMON: return CompareValues(m_vars.Common(k.nIndex), k.nValue, k.nOp);
    case COND_STAGE: return CompareValues(m_vars.Stage(k.nIndex), k.nValue, k.nOp);
    case COND_CHARAVAR: return CompareValues(subject.Vars().Get(k.nIndex), k.nValue, k.nOp);
    case COND_STATUS: {
        int64_t right = 0;
        // Right side: 0 the constant, 1 a draw from the stage's random sequence, 2 another status,
        // 3 a variable. An unknown kind is false.
        switch (k.nRightKind) {
        case 0: right = k.nValue; break;
        case 1: right = m_host.Random().Between(k.nRandMin, k.nRandMax); break;
        case 2:
            if (!ReadStatus(subject, k.nRightWho, k.nRightWhat, k.nRightIndex, right)) return false;
            break;
        case 3: right = m_vars.Get(k.nRightVarKind, k.nRightIndex); break;
        default: return false;
        }
        int64_t left = 0;
        if (k.nLeftKind == 1) {
            left = m_vars.Get(k.nVarKind, k.nIndex);
            // With a variable on the left, a percentage only clamps the right side into the
            // variable range; no percentage is taken.
            if (k.bPercent) right = std::clamp<int64_t>(right, kVarMin, kVarMax);
        } else {
            if (!ReadStatus(subject, k.nWho, k.nWhat, k.nIndex, left)) return false;
            if (k.bPercent) {
                // A percentage of the status's maximum: HP of maximum HP, SP of
                // maximum SP; statuses without a maximum give 0.
                int64_t maximum = 0;
                cFlowChara* who = k.nWho == kWhoSystem ? nullptr : Who(subject, k.nWho);
                if (who && k.nWhat == STATUS_HP) maximum = who->Status(STATUS_MAXHP);
                if (who && k.nWhat == STATUS_SP) maximum = who->Status(STATUS_MAXSP);
                // Clamping keeps PercentOf's product within 64 bits. With right = 50 and maximum
                // HP 999: 49950 rounds to 500, which HP's range 0..999999 keeps.
                right = std::clamp<int64_t>(right, INT32_MIN, INT32_MAX);
                Range range = StatusRange(k.nWho == kWhoSystem, k.nWhat);
                right = std::clamp(PercentOf(right, maximum), range.lo, range.hi);
            }
        }
        return CompareValues(left, right, k.nOp);
    }
    case COND_STATE: {
        int64_t left = 0;
        if (k.nWho == kWhoSystem) {
            // Only axes 0 and 1 exist.
            if (k.nWhat > 1) return false;
            left = m_host.AutoScroll(k.nWhat);
        } else {
            cFlowChara* who = Who(subject, k.nWho);
            if (!who || k.nWhat == 0 || k.nWhat > 6) return false;  // 0 "消滅" is never true
            left = who->StateValue(k.nWhat);
        }
        return CompareValues(left, k.nIndex, k.nOp);
    }
    case COND_STATE3: {
        cFlowChara* who = Who(subject, k.nWho);
        bool state = false;
        // State 4 is alive, and the subject itself always counts as alive. An empty slot gives
        // state false here, so op 1 is true.
        if (k.nWhat == 4) {
            state = k.nWho == 0 || (who && !who->Dead());
        } else {
            if (!who) return false;
            switch (k.nWhat) {
            case 0: state = who->Facing() == 0; break;
            case 1: state = who->Facing() == 1; break;
            case 2: state = who->Standing(); break;
            case 3: state = who->OnScreen(); break;
            default: return false;
            }
        }
        // Op 0 tests the state, op 1 its negation; other ops are false.
        if (k.nOp == 0) return state;
        if (k.nOp == 1) return !state;
        return false;
    }
    case COND_DISTANCE: return CheckDistance(k, subject);
    default: return false;
    }
}

// Inside when the other's box overlaps a band of the distance beside the
// subject's box (the band includes the subject's own box and spans it on the
// other axis), or, for the circle, when the centres are that close.
bool cBehaviour::CheckDistance(const cCond& k, cFlowChara& subject)
{
    // Unlike Who, who 0 means the hero here, not the subject.
    cFlowChara* other = k.nWho == 0 ? m_host.Hero() : Who(subject, k.nWho);
    if (!other) return false;
    // nValue counts sixteens and nRightIndex adds units: 2 and 5 give d = 37.
    const int64_t d = int64_t{k.nValue} * 16 + k.nRightIndex;
    const cBox s = subject.Box();
    const cBox o = other->Box();
    const bool faceRight = subject.Facing() == 1;
    bool inside = false;
    if (k.nShape == 6) {
        // Doubled coordinates keep half-dot centres exact.
        int64_t dx = (int64_t{o.left} + o.right) - (int64_t{s.left} + s.right);
        int64_t dy = (int64_t{o.top} + o.bottom) - (int64_t{s.top} + s.bottom);
        // Everything is doubled, so the radius is compared as 4·d². Boxes 0..10 and 20..30 give dx
        // = 40, and with d = 20, 1600 <= 1600 is inside. A negative d is never inside.
        inside = d >= 0 && dx * dx + dy * dy <= 4 * d * d;
    } else if (k.nShape <= 5) {
        // Keeps a band edge within int32 when d is large.
        auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        cBox band = s;
        bool horizontal = k.nShape <= 2;
        bool before = true, after = true;  // left/up side, right/down side
        // Shapes 0..2 are horizontal and 3..5 vertical. 0 and 3 widen both sides, 1 and 4 only the
        // facing side, 2 and 5 only the other. On the vertical shapes, facing right picks the down
        // side.
        if (k.nShape == 1 || k.nShape == 4) before = !faceRight, after = faceRight;
        if (k.nShape == 2 || k.nShape == 5) before = faceRight, after = !faceRight;
        if (horizontal) {
            if (before) band.left = clamp32(s.left - d);
            if (after) band.right = clamp32(s.right + d);
        } else {
            if (before) band.top = clamp32(s.top - d);
            if (after) band.bottom = clamp32(s.bottom + d);
        }
        inside = Overlap(band, o);
    } else {
        // Shapes above 6 are false whatever the operator.
        return false;
    }
    if (k.nOp == 0) return inside;
    if (k.nOp == 1) return !inside;
    return false;
}

}  // namespace ulv
