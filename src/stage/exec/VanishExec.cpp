// 消滅 (24): takes characters or shots off the stage: those of a group (on
// the screen or everywhere), the character's own shots, or everything it
// summoned and what that summoned in turn. Computer characters are marked
// for removal; player-operated ones get HP 0 and die through the pending
// death check of the play step. Shots are marked and swept with the list.
#include "stage/exec/FlowOpExec.h"

#include "core/Report.h"
#include "behaviour/Behaviour.h"
#include "stage/world/StageWorld.h"
#include "stage/exec/ExecHost.h"

#include <unordered_map>
#include <vector>

namespace ulv {

namespace {

enum VanishKind : int32_t {
    VANISH_CHARAS = 0,                // キャラ
    VANISH_SHOTS = 1,                 // ショット
    VANISH_DESCENDANTS = 2,           // 子以下のキャラ
    VANISH_OWN_SHOTS = 3,             // 子のショット
    VANISH_ALL_BELOW = 4,             // 子以下のキャラと子以下のショット
    VANISH_BELOW_GRANDCHILD_SHOTS = 5, // 子以下のキャラと孫以下のショット
};

constexpr int kGroups = 8;
// Summons form a tree (a child is always newer than its parent), but a
// chain this deep is not followed further.
constexpr int kMaxDepth = 1000;

class cVanish {
public:
    cVanish(cBehaviour& b, cCharaBase& exec) : m_b(b), m_exec(exec), m_w(exec.World()) {}

    void Group(int32_t group, bool everywhere)
    {
        auto onStage = [&](const cCharaBase& c) {
            return !c.bRemoved && !c.bDead && c.bActive && c.nGroup == static_cast<uint32_t>(group) &&
                   (everywhere || c.bOnScreen);
        };
        if (cHero* h = m_w.Hero(); h && onStage(*h)) Take(*h);
        for (size_t i = 0; i < m_w.charas.Size(); ++i)
            if (onStage(m_w.charas[i])) Take(m_w.charas[i]);
    }

    void GroupShots(int32_t group, bool everywhere)
    {
        for (size_t i = 0; i < m_w.shots.Size(); ++i) {
            cShot& s = m_w.shots[i];
            if (!s.bRemoved && s.nGroup == group && (everywhere || s.bOnScreen)) m_w.shots.Remove(s);
        }
    }

    // The shots (and sword strokes) a character fired that are still there.
    void OwnShots(const cCharaBase& owner)
    {
        for (size_t i = 0; i < m_w.shots.Size(); ++i) {
            cShot& s = m_w.shots[i];
            if (!s.bRemoved && s.nShooter == owner.nSerial) m_w.shots.Remove(s);
        }
    }

    // Every character `parent` summoned, deepest first, each after its own
    // shots when `withShots`.
    void Descendants(const cCharaBase& parent, bool withShots, int depth = 0)
    {
        if (depth > kMaxDepth) return;
        if (!m_childrenBuilt) BuildChildren();
        auto it = m_children.find(parent.nSerial);
        if (it == m_children.end()) return;
        for (size_t index : it->second) {
            cChara& q = m_w.charas[index];
            if (q.bRemoved || !q.bActive) continue;
            if (withShots) OwnShots(q);
            Descendants(q, withShots, depth + 1);
            Take(q);
        }
    }

private:
    void Take(cCharaBase& c)
    {
        if (c.nOperator == 0 || c.IsHero()) c.nHp = 0;
        else m_w.charas.Remove(static_cast<cChara&>(c));
        if (&c != &m_exec)
            if (cExecHost* host = ExecHostOf(m_b)) host->MarkDeathPending();
    }

    // The children of every character, in the order they were summoned.
    void BuildChildren()
    {
        m_childrenBuilt = true;
        for (size_t i = 0; i < m_w.charas.Size(); ++i) {
            const cChara& c = m_w.charas[i];
            if (c.summon.nParent >= 0) m_children[c.summon.nParent].push_back(i);
        }
    }

    cBehaviour& m_b;
    cCharaBase& m_exec;
    cStageWorld& m_w;
    std::unordered_map<int32_t, std::vector<size_t>> m_children;
    bool m_childrenBuilt = false;
};

int Vanish(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    auto* exec = dynamic_cast<cCharaBase*>(&fc);
    if (!exec) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    const int32_t kind = cmd.Param(0);
    const int32_t group = cmd.Param(1);
    const bool everywhere = cmd.Param(2) == 1;
    if ((kind == VANISH_CHARAS || kind == VANISH_SHOTS) && (group < 0 || group >= kGroups)) {
        ReportIndexError(group, kGroups, sizeof(int32_t));
        return 0;
    }
    cVanish v(b, *exec);
    switch (kind) {
    case VANISH_CHARAS: v.Group(group, everywhere); break;
    case VANISH_SHOTS: v.GroupShots(group, everywhere); break;
    case VANISH_DESCENDANTS: v.Descendants(*exec, false); break;
    case VANISH_OWN_SHOTS: v.OwnShots(*exec); break;
    case VANISH_ALL_BELOW:
        v.OwnShots(*exec);
        v.Descendants(*exec, true);
        break;
    case VANISH_BELOW_GRANDCHILD_SHOTS: v.Descendants(*exec, true); break;
    default: break;
    }
    return 0;
}

}  // namespace

void RegisterVanishExecutor(cBehaviour& b)
{
    b.SetExecutor(CmdKind::Vanish, {ParamBlock::None, 0, Vanish});
}

}  // namespace ulv
