// ターゲットの設定 (21): finds the hero, the character itself, the nearest
// character, a character by its ID, the summoner, a summoned child or the
// object of another slot, and writes it into a target slot. Slots hold
// serial numbers, so a slot whose object went away reads as empty and no
// back-references need to be kept; the summoner of a character is its
// summon record's parent, its children are the characters whose record
// names it (in the character list, oldest first).
#include "stage/exec/FlowOpExec.h"

#include "core/Report.h"
#include "behaviour/Behaviour.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <cstdlib>
#include <vector>

namespace ulv {

namespace {

enum TargetChoice : int32_t {
    TGT_HERO = 0,        // 主人公
    TGT_SELF = 1,        // 自分
    TGT_NEAREST = 2,     // 最も近いキャラ
    TGT_BY_ID = 3,       // キャラ（キャラIDで指定）
    TGT_PARENT = 4,      // 親キャラ（自分を召喚したキャラ）
    TGT_LAST_CHILD = 5,  // 子キャラ（最後に召喚したキャラ）
    TGT_CHILD_IF = 6,    // 子キャラ（条件付き。後で召喚したキャラ優先)
    TGT_SLOT1 = 7,       // ターゲット1 .. ターゲット4 (7..10)
};

// The range of a nearest-character search.
enum NearRange : int32_t { NEAR_SCREEN_FIRST = 0, NEAR_ALL = 1, NEAR_SCREEN_ONLY = 2 };

// Parameter 15: what a search that finds nothing leaves in the slot.
enum IfNone : int32_t { IFNONE_CLEAR = 0, IFNONE_KEEP = 1 };

constexpr int kGroups = 8;

// The filters of the searches (nearest, by ID, conditional child).
struct cTargetFilter {
    const cCharaBase* pSkip = nullptr;  // the executing character, when it is skipped
    bool bSkipInv1 = false;
    bool bSkipInv2 = false;
    bool bSkipBlock = false;
    bool bById = false;
    int32_t nId = 0;
    bool bByVar = false;
    int32_t nVar = 1;
    int32_t nValue = 0;
    int32_t nOp = 0;

    bool Passes(const cCharaBase& c) const
    {
        if (&c == pSkip) return false;
        if (bSkipInv1 && c.nInvState == 1) return false;
        if (bSkipInv2 && c.nInvState == 2) return false;
        if (bSkipBlock && c.bBlockChara) return false;
        if (bById && c.nStatus[STATUS_CHARAID] != nId) return false;
        if (bByVar && !CompareValues(c.vars.Get(nVar), nValue, nOp)) return false;
        return true;
    }
};

cTargetFilter FilterOf(const cFlowCmd& cmd, const cCharaBase& exec)
{
    cTargetFilter f;
    if (cmd.Param(5)) f.pSkip = &exec;
    f.bSkipInv1 = cmd.Param(6) != 0;
    f.bSkipInv2 = cmd.Param(7) != 0;
    f.bSkipBlock = cmd.Param(8) != 0;
    f.bById = cmd.Param(9) != 0;
    f.nId = cmd.Param(10);
    f.bByVar = cmd.Param(11) != 0;
    f.nVar = cmd.Param(12);
    f.nValue = cmd.Param(13);
    f.nOp = cmd.Param(14);
    return f;
}

// The groups a search walks: group parameter 2, or all eight in order.
// Empty (reported) when the group is outside 0..7.
std::vector<uint32_t> SearchGroups(const cFlowCmd& cmd)
{
    std::vector<uint32_t> groups;
    if (cmd.Param(3)) {
        for (uint32_t g = 0; g < kGroups; ++g) groups.push_back(g);
    } else if (cmd.Param(2) >= 0 && cmd.Param(2) < kGroups) {
        groups.push_back(static_cast<uint32_t>(cmd.Param(2)));
    } else {
        ReportIndexError(cmd.Param(2), kGroups, sizeof(int32_t));
    }
    return groups;
}

// The characters of a group in the order of its list: the hero first, then
// the other characters in the order they were placed and summoned.
template <class Fn>
void ForEachInGroup(cStageWorld& w, uint32_t group, Fn fn)
{
    if (cHero* h = w.Hero(); h && !h->bRemoved && h->nGroup == group) fn(*h);
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& c = w.charas[i];
        if (!c.bRemoved && c.nGroup == group) fn(c);
    }
}

int64_t ImageCentreX(const cCharaBase& c) { return int64_t{ToInt(c.ImageLeft())} + c.ImageWidth() / 2; }
int64_t ImageCentreY(const cCharaBase& c) { return int64_t{ToInt(c.ImageTop())} + c.ImageHeight() / 2; }

// 最も近いキャラ: the smallest |dx| + |dy| between image centres; on equal
// distance the earlier one in the group lists.
cCharaBase* Nearest(cCharaBase& exec, const cFlowCmd& cmd, const cTargetFilter& filter)
{
    const int64_t px = ImageCentreX(exec), py = ImageCentreY(exec);
    cCharaBase* best = nullptr;
    cCharaBase* bestOnScreen = nullptr;
    int64_t dBest = 0, dOnScreen = 0;
    for (uint32_t g : SearchGroups(cmd)) {
        ForEachInGroup(exec.World(), g, [&](cCharaBase& c) {
            if (!c.bActive || c.bDead || !filter.Passes(c)) return;
            const int64_t d = std::llabs(ImageCentreX(c) - px) + std::llabs(ImageCentreY(c) - py);
            if (!best || d < dBest) best = &c, dBest = d;
            if (c.bOnScreen && (!bestOnScreen || d < dOnScreen)) bestOnScreen = &c, dOnScreen = d;
        });
    }
    switch (cmd.Param(4)) {
    case NEAR_SCREEN_FIRST: return bestOnScreen ? bestOnScreen : best;
    case NEAR_ALL: return best;
    case NEAR_SCREEN_ONLY: return bestOnScreen;
    default: return nullptr;
    }
}

// キャラ（キャラIDで指定）: the first that is not dead and passes the
// filters, on the screen or not.
cCharaBase* FirstById(cCharaBase& exec, const cFlowCmd& cmd, const cTargetFilter& filter)
{
    cCharaBase* found = nullptr;
    for (uint32_t g : SearchGroups(cmd)) {
        ForEachInGroup(exec.World(), g, [&](cCharaBase& c) {
            if (!found && !c.bDead && filter.Passes(c)) found = &c;
        });
        if (found) break;
    }
    return found;
}

// The newest character `exec` summoned that is still there and satisfies
// `accept`.
template <class Accept>
cCharaBase* NewestChild(cCharaBase& exec, Accept accept)
{
    cObjectList<cChara>& charas = exec.World().charas;
    for (size_t i = charas.Size(); i-- > 0;) {
        cChara& c = charas[i];
        if (!c.bRemoved && c.summon.nParent == exec.nSerial && accept(c)) return &c;
    }
    return nullptr;
}

// The serial number of the object chosen by parameter 1, or kNoTarget.
int32_t Choose(cBehaviour& b, cFlowChara& exec, const cFlowCmd& cmd)
{
    auto serialOf = [](const cFlowChara* c) { return c ? c->Serial() : kNoTarget; };
    const int32_t choice = cmd.Param(1);
    if (choice == TGT_HERO) return serialOf(b.Host().Hero());
    if (choice == TGT_SELF) return exec.Serial();
    if (choice >= TGT_SLOT1 && choice < TGT_SLOT1 + kTargetSlots) {
        const int32_t serial = exec.FlowSet().nTarget[static_cast<size_t>(choice - TGT_SLOT1)];
        return serial == kNoTarget ? kNoTarget : serialOf(b.Host().FindChara(serial));
    }
    auto* c = dynamic_cast<cCharaBase*>(&exec);
    if (!c) return kNoTarget;
    const cTargetFilter filter = FilterOf(cmd, *c);
    if (filter.bByVar && !cCharaVars::InRange(filter.nVar)) {
        ReportIndexError(filter.nVar - 1, kCharaVars, sizeof(int32_t));
        return kNoTarget;
    }
    switch (choice) {
    case TGT_NEAREST: return serialOf(Nearest(*c, cmd, filter));
    case TGT_BY_ID: return serialOf(FirstById(*c, cmd, filter));
    case TGT_PARENT: return c->summon.nParent >= 0 ? serialOf(b.Host().FindChara(c->summon.nParent)) : kNoTarget;
    case TGT_LAST_CHILD: return serialOf(NewestChild(*c, [](const cChara&) { return true; }));
    case TGT_CHILD_IF: {
        const bool anyGroup = cmd.Param(3) != 0;
        const int64_t group = cmd.Param(2);
        return serialOf(NewestChild(*c, [&](const cChara& k) {
            return (anyGroup || k.nGroup == group) && !k.bDead && filter.Passes(k);
        }));
    }
    default: return kNoTarget;
    }
}

int SetTargetCmd(cBehaviour& b, cFlowChara& exec, cCmdState& cs)
{
    const cFlowCmd& cmd = *cs.pCmd;
    const int32_t ifNone = cmd.Param(15);
    if (ifNone != IFNONE_CLEAR && ifNone != IFNONE_KEEP) return 0;
    SetTarget(exec, cmd.Param(0), Choose(b, exec, cmd), ifNone == IFNONE_CLEAR);
    return 0;
}

}  // namespace

void SetTarget(cFlowChara& c, int slot, int32_t serial, bool clearIfNone)
{
    if (slot < 0 || slot >= kTargetSlots) {
        ReportIndexError(slot, kTargetSlots, sizeof(int32_t));
        return;
    }
    int32_t& target = c.FlowSet().nTarget[static_cast<size_t>(slot)];
    if (serial != kNoTarget) target = serial;
    else if (clearIfNone) target = kNoTarget;
}

void RegisterTargetExecutor(cBehaviour& b)
{
    b.SetExecutor(CmdKind::SetTarget, {ParamBlock::None, 0, SetTargetCmd});
}

}  // namespace ulv
