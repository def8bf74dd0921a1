// フローの操作 (16): starting, ending, pausing, resuming, deleting and
// stopping flows of the executing character or of one of its targets; and
// フローの変更 (item kind 1): adding, replacing and erasing flows of the hero
// when it takes an item, deferred to the end of the hero's flow step when
// its flows are stepping at that moment.
#include "stage/exec/FlowOpExec.h"

#include "core/Report.h"
#include "behaviour/Behaviour.h"
#include "stage/world/Chara.h"

#include <algorithm>
#include <vector>

namespace ulv {

namespace {

// Operations ("開始", "終了", "一時停止", "再開", "削除", "永久停止").
enum FlowOpKind : int32_t { OP_START = 0, OP_END = 1, OP_PAUSE = 2, OP_RESUME = 3, OP_DELETE = 4, OP_STOP = 5 };
// Which flows ("このフロー", "このフロー以外全て", "指定IDのフロー").
enum FlowChoice : int32_t { WHICH_THIS = 0, WHICH_OTHERS = 1, WHICH_BY_ID = 2 };
// Flow changes ("追加", "変更", "削除").
enum FlowChange : int32_t { CHANGE_ADD = 0, CHANGE_REPLACE = 1, CHANGE_DELETE = 2 };

// Characters whose flow lists a flow operation is walking at this moment.
// Starting a flow may run its commands at once (a start-of-stage flow), and
// those must not erase flows from under the walk.
std::vector<const cFlowChara*>& Walked()
{
    static std::vector<const cFlowChara*> walked;
    return walked;
}

class cWalkScope {
public:
    cWalkScope(const cFlowChara& a, const cFlowChara& b)
    {
        Walked().push_back(&a);
        Walked().push_back(&b);
    }
    ~cWalkScope()
    {
        Walked().pop_back();
        Walked().pop_back();
    }
    cWalkScope(const cWalkScope&) = delete;
    cWalkScope& operator=(const cWalkScope&) = delete;
};

// One operation on flow `i` of `owner`. A deletion here only marks the
// flow: it is erased at the end of the owner's flow step.
void Operate(cBehaviour& b, cFlowChara& owner, size_t i, int32_t op)
{
    cFlowSet& set = owner.FlowSet();
    if (i >= set.vState.size()) return;
    switch (op) {
    case OP_START: {
        cFlowState& g = set.vState[i];
        b.EndFlow(owner, g);
        owner.RemoveAnimations(g.nFlowKey);
        // Neither the trigger nor the conditions are tested: a running flow
        // starts again from its first command.
        b.StartFlow(owner, g);
        if (i < set.vState.size()) set.vState[i].bBreak = 1;
        break;
    }
    case OP_END:
        b.EndFlow(owner, set.vState[i]);
        owner.RemoveAnimations(set.vState[i].nFlowKey);
        set.vState[i].bBreak = 1;
        break;
    case OP_PAUSE:
        b.Pause(owner, set.vState[i]);
        set.vState[i].bBreak = 1;
        break;
    case OP_RESUME: b.Resume(owner, set.vState[i]); break;
    case OP_DELETE:
        b.MarkDelete(owner, set.vState[i]);
        set.vState[i].bBreak = 1;
        break;
    case OP_STOP:
        b.StopForever(owner, set.vState[i]);
        owner.RemoveAnimations(set.vState[i].nFlowKey);
        set.vState[i].bBreak = 1;
        break;
    default: break;
    }
}

// The flows of the target (or of the executing character) with flow ID
// `id`; ID 0 names no flow. Flows of another character are erased at once,
// so that every flow with the ID goes, unless that character's flows are
// being walked at this moment: then they are marked like the executing
// character's own.
void OperateById(cBehaviour& b, cFlowChara& exec, cFlowChara& owner, int32_t id, int32_t op)
{
    if (id <= 0) return;
    const bool eraseNow = op == OP_DELETE && &owner != &exec && !FlowsBusy(b, owner);
    cWalkScope walk(exec, owner);
    cFlowSet& set = owner.FlowSet();
    for (size_t i = 0; i < set.vState.size();) {
        if (set.vState[i].pFlow->nFlowId != id) {
            ++i;
            continue;
        }
        if (eraseNow) {
            b.RemoveFlow(owner, static_cast<int>(i));  // the next flow moves into index i
            continue;
        }
        Operate(b, owner, i, op);
        ++i;
    }
}

int FlowOp(cBehaviour& b, cFlowChara& exec, cCmdState& cs)
{
    const cFlowCmd& cmd = *cs.pCmd;
    if (cmd.pCond && cmd.pCond->bEnabled && !b.CheckCondList(cmd.pCond->vCond, cmd.pCond->nMode, exec)) return 0;
    const int32_t op = cmd.Param(0);
    cFlowState* self = b.Context().pFlow;
    switch (cmd.Param(1)) {
    case WHICH_THIS:
        if (self) Operate(b, exec, static_cast<size_t>(self->nIndex), op);
        break;
    case WHICH_OTHERS: {
        cWalkScope walk(exec, exec);
        cFlowSet& set = exec.FlowSet();
        for (size_t i = 0; i < set.vState.size(); ++i)
            if (&set.vState[i] != self) Operate(b, exec, i, op);
        break;
    }
    case WHICH_BY_ID: {
        const int32_t who = cmd.Param(3);
        cFlowChara* owner = nullptr;
        if (who == 0) {
            owner = &exec;
        } else if (who >= 1 && who <= kTargetSlots) {
            const int32_t serial = exec.FlowSet().nTarget[static_cast<size_t>(who - 1)];
            owner = serial == kNoTarget ? nullptr : b.Host().FindChara(serial);
        }
        if (owner) OperateById(b, exec, *owner, cmd.Param(2), op);
        break;
    }
    default: break;
    }
    return 0;
}

int ItemFlowChange(cBehaviour& b, cFlowChara& hero, cCmdState& cs)
{
    if (!FlowsBusy(b, hero)) {
        ApplyFlowChange(b, hero, *cs.pCmd);
        return 0;
    }
    if (auto* c = dynamic_cast<cCharaBase*>(&hero)) {
        c->vQueuedFlowChange.push_back({&b, *cs.pCmd});
        return 0;
    }
    Report("フローの変更 while the character's flows are stepping, on a character that keeps no queue: not applied");
    return 0;
}

}  // namespace

bool FlowsBusy(cBehaviour& b, cFlowChara& c)
{
    const auto& walked = Walked();
    if (std::find(walked.begin(), walked.end(), &c) != walked.end()) return true;
    if (b.Context().pChara == &c && b.Context().pFlow) return true;
    if (const auto* s = dynamic_cast<const cCharaBase*>(&c); s && s->bFlowsRunning) return true;
    const auto& states = c.FlowSet().vState;
    return std::any_of(states.begin(), states.end(), [](const cFlowState& st) { return st.bInPass != 0; });
}

void ApplyFlowChange(cBehaviour& b, cFlowChara& c, const cFlowCmd& cmd)
{
    // Read everything first: the command may belong to a flow this erases.
    const int32_t change = cmd.Param(0);
    const int32_t id = cmd.Param(1);
    const std::vector<cFlow> flows = cmd.vAddFlow;
    switch (change) {
    case CHANGE_ADD: b.AddFlows(c, flows, true, -1); break;
    case CHANGE_REPLACE: {
        // The new flows take the place of the first one erased (index 0 when
        // all were erased), or are appended when none had the ID.
        const int at = b.RemoveFlowsById(c, id);
        b.AddFlows(c, flows, true, at);
        break;
    }
    case CHANGE_DELETE: b.RemoveFlowsById(c, id); break;
    default: break;
    }
}

void cCharaBase::ApplyQueuedFlowChanges()
{
    bFlowsRunning = 0;
    if (vQueuedFlowChange.empty()) return;
    std::vector<cQueuedFlowChange> queue;
    queue.swap(vQueuedFlowChange);
    for (size_t i = 0; i < queue.size(); ++i) {
        if (!queue[i].pBehaviour) continue;
        cBehaviour& b = *queue[i].pBehaviour;
        // Still walked from further out (a start-of-stage flow, a flow
        // operation): the rest waits for the end of a later step.
        if (FlowsBusy(b, *this)) {
            vQueuedFlowChange.insert(vQueuedFlowChange.begin(), queue.begin() + static_cast<std::ptrdiff_t>(i),
                                     queue.end());
            return;
        }
        ApplyFlowChange(b, *this, queue[i].cmd);
    }
}

void RegisterFlowControlExecutors(cBehaviour& b)
{
    b.SetExecutor(CmdKind::FlowOp, {ParamBlock::None, 0, FlowOp});
    b.SetExecutor(CmdKind::ItemFlowChange, {ParamBlock::None, 0, ItemFlowChange});
    RegisterTargetExecutor(b);
    RegisterWarpExecutor(b);
    RegisterVanishExecutor(b);
}

}  // namespace ulv
