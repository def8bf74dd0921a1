// Arrangements (アレンジ): pending changes to one parameter of the next
// command of a kind, computed from a variable. The table names each
// arrangeable parameter by where it lives (a field of the movement or attack
// block, or an entry of the parameter list) and its limits.
#include "behaviour/Behaviour.h"

#include "core/Report.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace ulv {

namespace {

// Move and Shot pick the command's movement block (pMove) or attack block (pShot) and a named
// field in it; Param picks an entry of the command's own parameter list.
enum class Where : uint8_t { Move, Shot, Param };

// One arrangeable parameter. lo and hi are the inclusive limits the computed value is clamped to
// before it is written back.
struct ArrParam {
    Where where;
    const char* field;  // block field, or nullptr for a parameter
    int index;          // element of the field, or the parameter number
    int64_t lo, hi;
};

// A parameter's position in params is the number that a pending entry's element 1 chooses.
struct ArrKind {
    CmdKind kind;
    std::initializer_list<ArrParam> params;
};

// Used as an upper limit, it leaves the value bounded only by 0 and, when written, by what the
// block field can hold.
constexpr int64_t kOpen = INT32_MAX;  // formation and move-type parameters without a stated range

constexpr ArrParam M(const char* f, int64_t lo, int64_t hi) { return {Where::Move, f, 0, lo, hi}; }
// Only attack fields take an element index, so each of the three nForm and nMove elements is
// arranged separately.
constexpr ArrParam S(const char* f, int64_t lo, int64_t hi, int i = 0) { return {Where::Shot, f, i, lo, hi}; }
constexpr ArrParam P(int i, int64_t lo, int64_t hi) { return {Where::Param, nullptr, i, lo, hi}; }

// The order inside each list matters, because entry positions are the parameter numbers. For
// example, Shot parameter 2 is nForm element 0. Kinds with empty lists are found, but every
// parameter number is out of range, so their entries are skipped.
const ArrKind kArrangeable[] = {
    {CmdKind::Straight, {M("nTargetXBl", -640, 640), M("nTargetXDot", -640, 640), M("nTargetYBl", -640, 640),
                         M("nTargetYDot", -640, 640), M("nAngle", -7200, 7200), M("nAngleInc", -7200, 7200)}},
    {CmdKind::GroundTurn, {}},
    {CmdKind::Circle, {}},
    {CmdKind::Charge, {M("nTargetXBl", -640, 640), M("nTargetXDot", -640, 640), M("nTargetYBl", -640, 640),
                       M("nTargetYDot", -640, 640), M("nAngle", -7200, 7200), M("nAngleInc", -7200, 7200)}},
    {CmdKind::Homing, {M("nHoming", 0, 10), M("nHomingInc", 0, 10), M("nTargetXBl", -640, 640),
                       M("nTargetXDot", -640, 640), M("nTargetYBl", -640, 640), M("nTargetYDot", -640, 640)}},
    {CmdKind::AvoidOffScreen, {}},
    {CmdKind::Shot, {S("nGraphic", 1, 120), S("nZ", 0, 7), S("nForm", 0, kOpen, 0), S("nForm", 0, kOpen, 1),
                     S("nForm", 0, kOpen, 2), S("nCount", 1, 127), S("nClones", 0, 20), S("nAngleOfs", -7200, 7200),
                     S("nAngleOfsInc", -7200, 7200), S("nSpread", 0, 180), S("nOfsX", -640, 640),
                     S("nOfsXInc", -640, 640), S("nOfsY", -640, 640), S("nOfsYInc", -640, 640), S("nGroup", 0, 7),
                     S("nMove", 0, kOpen, 0), S("nMove", 0, kOpen, 1), S("nMove", 0, kOpen, 2),
                     S("nSpeed", -200, 200), S("nSpeedInc", -200, 200), S("nAccel", -200, 200),
                     S("nAccelInc", -200, 200), S("nRange", 0, 64), S("nRangeInc", -40, 40), S("nLife", 1, 999),
                     S("nLifeInc", -99, 99), S("nVanish", 1, 9), S("nPower", kVarMin, kVarMax),
                     S("nImpact", -20, 20)}},
    {CmdKind::Sword, {S("nGroup", 0, 7), S("nZ", 0, 7), S("nPower", kVarMin, kVarMax), S("nImpact", -20, 20)}},
    {CmdKind::SummonBlock, {S("nForm", 0, kOpen, 0), S("nForm", 0, kOpen, 1), S("nForm", 0, kOpen, 2),
                            S("nCount", 1, 127), S("nOfsX", -640, 640), S("nOfsY", -640, 640)}},
    {CmdKind::SummonChara, {S("nRange", 1, 9999), S("nGroup", 0, 7), S("nForm", 0, kOpen, 0),
                            S("nForm", 0, kOpen, 1), S("nForm", 0, kOpen, 2), S("nCount", 1, 127),
                            S("nOfsX", -640, 640), S("nOfsY", -640, 640)}},
    {CmdKind::SummonItem, {S("nRange", 1, 9999), S("nForm", 0, kOpen, 0), S("nForm", 0, kOpen, 1),
                           S("nForm", 0, kOpen, 2), S("nCount", 1, 127), S("nOfsX", -640, 640),
                           S("nOfsY", -640, 640)}},
    {CmdKind::StageClear, {P(1, 1, 99), P(6, 0, 999), P(7, 0, 999), P(3, 0, 999), P(4, 0, 999)}},
    {CmdKind::Message, {P(13, 0, 999), P(1, 0, 20), P(2, 0, 15), P(3, -999, 999), P(4, -999, 999)}},
    {CmdKind::Warp, {M("nDist", 0, 64), M("nDistInc", -40, 40), M("nTargetXBl", -640, 640),
                     M("nTargetYBl", -640, 640), M("nTargetXDot", -640, 640), M("nTargetYDot", -640, 640)}},
    {CmdKind::SetTarget, {P(2, 0, 7), P(10, 0, 99), P(13, kVarMin, kVarMax)}},
    {CmdKind::Status, {P(8, kVarMin, kVarMax), P(9, kVarMin, kVarMax)}},
    {CmdKind::Vanish, {P(1, 0, 7)}},
    {CmdKind::Graphic, {P(1, 1, 119), P(2, -999, 999)}},
    {CmdKind::Effect, {P(2, 0, 511), P(3, 0, 511), P(4, -999, 999), P(5, -999, 999), P(6, 1, 1000)}},
    {CmdKind::Picture, {P(13, 0, 999), P(2, 0, 511), P(3, 0, 511), P(4, -999, 999), P(5, -999, 999),
                        P(7, 1, 1000)}},
    {CmdKind::ScreenColour, {P(0, 0, 255), P(1, 0, 255), P(2, 0, 255), P(3, 0, 100)}},
    {CmdKind::Background, {P(0, 1, 8)}},
};

// A linear search that returns the first entry for the kind. nullptr means the kind has no
// arrangements, so ApplyArrangements returns at once.
const ArrKind* FindArrangeable(CmdKind kind)
{
    for (const ArrKind& k : kArrangeable)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Matches the field by exact name among the fields the block lists; nullptr when this block does
// not list it.
const FieldEntry* FindField(const cFieldList& list, const char* name)
{
    for (const FieldEntry& f : list.Fields())
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

// Element i sits f.size bytes after element i - 1. Signed values are sign-extended by the shift
// pair: for a 2-byte field, raw 0xFFFE shifted by 48 and back gives -2.
int64_t ReadElement(const FieldEntry& f, int i)
{
    const uint8_t* p = static_cast<const uint8_t*>(f.ptr) + static_cast<size_t>(f.size) * static_cast<size_t>(i);
    uint64_t raw = 0;
    std::memcpy(&raw, p, static_cast<size_t>(f.size));
    if (f.kind == FieldKind::Unsigned) return static_cast<int64_t>(raw);
    int shift = 64 - 8 * f.size;
    return static_cast<int64_t>(raw << shift) >> shift;
}

// The value kept within what the field can hold, then written.
void WriteElement(const FieldEntry& f, int i, int64_t v)
{
    // The field's own range by width and signedness. A signed 1-byte field holds -128..127, so 300
    // is written as 127.
    int bits = 8 * f.size;
    int64_t lo = f.kind == FieldKind::Unsigned ? 0 : -(int64_t{1} << (bits - 1));
    int64_t hi = f.kind == FieldKind::Unsigned ? (int64_t{1} << bits) - 1 : (int64_t{1} << (bits - 1)) - 1;
    uint64_t raw = static_cast<uint64_t>(std::clamp(v, lo, hi));
    std::memcpy(static_cast<uint8_t*>(f.ptr) + static_cast<size_t>(f.size) * static_cast<size_t>(i), &raw,
                static_cast<size_t>(f.size));
}

// Where the parameter lives in this command; false when the command lacks it.
struct Slot {
    // The slot keeps the field list that field points into, so the pointer stays usable until the
    // slot is written.
    cFieldList list{DATA_VERSION};
    const FieldEntry* field = nullptr;
};

// Param entries never come here. The block is pMove for Move and pShot otherwise; false when the
// block is absent, the field is not listed, or the element is at or past its count.
bool Locate(cFlowCmd& cmd, const ArrParam& p, Slot& slot)
{
    cRecord* block = p.where == Where::Move ? static_cast<cRecord*>(cmd.pMove.get())
                                            : static_cast<cRecord*>(cmd.pShot.get());
    if (!block) return false;
    slot.list = block->Fields(DATA_VERSION);
    slot.field = FindField(slot.list, p.field);
    return slot.field && p.index < slot.field->count;
}

}  // namespace

// Each pending entry is [kind, parameter number, operation, operand source, variable index], and
// missing elements read 0. Entries are applied in order, so a later entry starts from the value an
// earlier one wrote.
void cBehaviour::ApplyArrangements(cFlowChara& c, const std::vector<std::vector<int32_t>>& pending, cFlowCmd& cmd)
{
    const CmdKind kind = cmd.Kind();
    const ArrKind* arr = FindArrangeable(kind);
    if (!arr) return;
    for (const std::vector<int32_t>& e : pending) {
        auto get = [&e](size_t i) -> int64_t { return i < e.size() ? e[i] : 0; };
        if (get(0) != static_cast<int>(kind)) continue;
        const int64_t which = get(1);
        if (which < 0 || which >= static_cast<int64_t>(arr->params.size())) continue;
        const ArrParam& p = arr->params.begin()[which];

        // The operand: a common or stage variable from 1, or a character
        // variable counted from 0; out of range, the entry does nothing.
        const int64_t index = get(4);
        int64_t f = 0;
        switch (get(3)) {
        case 0:
            if (index < 1 || !cVariables::InRange(0, index)) continue;
            f = m_vars.Common(index);
            break;
        case 1:
            if (index < 1 || !cVariables::InRange(1, index)) continue;
            f = m_vars.Stage(index);
            break;
        case 2:
            // Character variables are stored from 1, so operand index 0 reads variable 1.
            if (!cCharaVars::InRange(index + 1)) continue;
            f = c.Vars().Get(index + 1);
            break;
        default: continue;
        }

        Slot slot;
        int64_t v = 0;
        // The operation starts from the parameter's current value in the command.
        if (p.where == Where::Param) {
            v = cmd.Param(p.index);
        } else {
            if (!Locate(cmd, p, slot)) continue;
            v = ReadElement(*slot.field, p.index);
        }
        // Operations: 0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 remainder, 6 percent.
        // Division or remainder by 0 leaves the value unchanged, but it is still clamped and
        // written. For example, v = 50 with percent and f = 30 gives PercentOf(50, 30) = 15.
        switch (get(2)) {
        case 0: v = f; break;
        case 1: v += f; break;
        case 2: v -= f; break;
        case 3: v *= f; break;  // both within 32 bits: the product is exact, then kept within the limits
        case 4: if (f != 0) v /= f; break;
        case 5: if (f != 0) v %= f; break;
        case 6: v = PercentOf(v, f); break;
        default: continue;
        }
        // Clamped to the table's limits before any field-width clamp. For example, a Shot nCount
        // arranged to 200 becomes 127.
        v = std::clamp(v, p.lo, p.hi);
        // For Graphic parameter 0 (parameter 1, limits 1..119), when the command's parameter 0 is
        // 4, a graphic the host reports as not loaded falls back to 1.
        if (kind == CmdKind::Graphic && which == 0 && cmd.Param(0) == 4 && !m_host.GraphicLoaded(static_cast<int>(v)))
            v = 1;
        // Written back to the same place it was read from.
        if (p.where == Where::Param) cmd.SetParam(p.index, static_cast<int32_t>(v));
        else WriteElement(*slot.field, p.index, v);
    }
}

}  // namespace ulv
