// Flows on a character: which flows a trigger starts, starting, ending,
// pausing, stopping and deleting them, the per-frame run of all flows, and
// adding and removing flows.
#include "behaviour/Behaviour.h"

#include "core/Report.h"
#include "input/InputDevice.h"

namespace ulv {

namespace {

// Trigger numbers as flows store them in nTrigger: trigger 0 flows can be held back by their
// group, trigger 3 flows still step in dead mode, and trigger 21 flows run a single start pass and
// end.
constexpr int kTriggerAlways = 0;
constexpr int kTriggerDeath = 3;
constexpr int kTriggerBeforeStart = 21;
// Trigger-21 passes that may run inside each other (a pass starting
// another flow's pass); deeper chains are data loops.
constexpr int kMaxPassDepth = 16;

}  // namespace

void cStageHost::TraceError(const std::string& text)
{
    // The text goes in as a %s argument, so a percent sign in it is printed rather than read as a
    // format.
    Trace("%s", text.c_str());
}

// Fills the executor table with defaults that SetExecutor may override: the arrangement runner,
// the parameter block each movement or shot kind needs, and the kinds that call their executor
// only on the first sub-step of each tick.
cBehaviour::cBehaviour(cStageHost& host, cVariables& vars, const cFlowSettings& settings)
    : m_host(host), m_vars(vars), m_settings(settings)
{
    m_table[static_cast<size_t>(CmdKind::Arrange)].run = [](cBehaviour& b, cFlowChara& c, cCmdState& cs) {
        // In a flow the arrangement waits for the flow's next command; in an
        // item list for the hero's next item command.
        cFlowState* flow = b.Context().pFlow;
        auto& pending = flow ? flow->vArrange : c.FlowSet().vItemArrange;
        pending.push_back(cs.pCmd->vParam);
        return 0;
    };
    for (CmdKind k : {CmdKind::Straight, CmdKind::GroundTurn, CmdKind::Circle, CmdKind::Charge, CmdKind::Homing,
                      CmdKind::AvoidOffScreen, CmdKind::Warp})
        m_table[static_cast<size_t>(k)].block = ParamBlock::Move;
    for (CmdKind k : {CmdKind::Shot, CmdKind::Sword, CmdKind::SummonBlock, CmdKind::SummonChara, CmdKind::SummonItem})
        m_table[static_cast<size_t>(k)].block = ParamBlock::Shot;
    for (CmdKind k : {CmdKind::Turn, CmdKind::Shot, CmdKind::SummonBlock, CmdKind::SummonChara, CmdKind::SummonItem})
        m_table[static_cast<size_t>(k)].bTick = 1;
}

void cBehaviour::SetExecutor(CmdKind kind, cExecutorEntry entry)
{
    // ItemFlowChange goes to the extra slot at index kCmdKinds; any kind whose value is above
    // kCmdKinds is dropped without a report.
    size_t i = kind == CmdKind::ItemFlowChange ? kCmdKinds : static_cast<size_t>(kind);
    if (i <= kCmdKinds) m_table[i] = entry;
}

const cExecutorEntry& cBehaviour::ExecutorOf(CmdKind kind) const
{
    size_t i = kind == CmdKind::ItemFlowChange ? kCmdKinds : static_cast<size_t>(kind);
    // A kind out of range reads entry 0 instead.
    return m_table[i <= kCmdKinds ? i : 0];
}

void cBehaviour::FireTrigger(cFlowChara& c, int trigger, cFlowChara* object, int attackFlowId)
{
    cContextScope scope(m_ctx);
    m_ctx.pChara = &c;
    cFlowSet& set = c.FlowSet();
    // With bNoFireLimit set, neither limit applies and a flow may fire any number of times a
    // frame. Otherwise bTrigCheckFirst decides whether a flow's one firing is used up before or
    // after the running, group and attack-id checks.
    const bool earlyOnce = m_settings.bTrigCheckFirst && !m_settings.bNoFireLimit;
    const bool lateOnce = !m_settings.bTrigCheckFirst && !m_settings.bNoFireLimit;
    // By index: a started flow's commands may not add or remove flows, but
    // the state is fetched afresh for every flow all the same.
    for (size_t i = 0; i < set.vState.size(); ++i) {
        cFlowState& st = set.vState[i];
        const cFlow& f = *st.pFlow;
        if (f.nTrigger != trigger) continue;
        if (earlyOnce) {
            if (st.bFiredThisFrame) continue;
            st.bFiredThisFrame = 1;
        }
        // bStartedThisFrame stays set until NewFrame, so a flow that ended this frame is not
        // restarted by a later trigger in the same frame.
        if (st.bRunning || st.bPaused || st.bStopped || st.bStartedThisFrame) continue;
        // A trigger-0 flow in a group other than 0 waits while any flow of its group runs or has
        // started this frame.
        if (trigger == kTriggerAlways && f.nGroup != 0 &&
            (set.vGroupRunning[f.nGroup] || set.vGroupStarted[f.nGroup]))
            continue;
        // An attackFlowId below 1 lets every flow through.
        if (attackFlowId >= 1 && f.nFlowId != attackFlowId) continue;
        if (lateOnce) {
            if (st.bFiredThisFrame) continue;
            st.bFiredThisFrame = 1;
        }
        // The target slot is written before the conditions are checked, so they can see the new
        // target; if they fail, the old serial goes back.
        if (f.bSetTarget && object) {
            if (f.nTargetSlot >= kTargetSlots) {
                ReportIndexError(f.nTargetSlot, kTargetSlots, sizeof(int32_t));
                continue;
            }
            int32_t& slot = set.nTarget[f.nTargetSlot];
            int32_t before = slot;
            slot = object->Serial();
            if (!CheckFlowConds(c, st) || !CheckKeyConds(c, st)) {
                slot = before;
                continue;
            }
        } else if (!CheckFlowConds(c, st) || !CheckKeyConds(c, st)) {
            continue;
        }
        // A character with operator 0 reads its own player's device; any other operator reads
        // device 0.
        st.nInputDir = m_host.InputDevice(c.Operator() == 0 ? c.PlayerNo() : 0).InputDirIndex();
        StartFlow(c, st);
    }
}

void cBehaviour::StartFlow(cFlowChara& c, cFlowState& st)
{
    cFlowSet& set = c.FlowSet();
    const cFlow& f = *st.pFlow;
    st.bRunning = 1;
    st.nCursor = 0;
    st.nFlowFrame = 0;
    st.bMsgChain = 0;
    for (cCmdState& cs : st.vCmdState) cs.bDone = 0;
    st.bStartedThisFrame = 1;
    // The new run id lets RunStartPass and StepFlow notice that a command restarted this flow.
    ++st.nRunId;
    // vGroupStarted is cleared by NewFrame, but vGroupRunning is cleared only in RunFlows after
    // the group's end is flagged.
    if (f.nTrigger == kTriggerAlways && f.nGroup != 0) {
        set.vGroupRunning[f.nGroup] = 1;
        set.vGroupStarted[f.nGroup] = 1;
    }
    // A start-of-stage flow runs its whole pass and ends inside this call.
    if (f.nTrigger == kTriggerBeforeStart && !f.vCmd.empty()) RunStartPass(c, st);
}

// A flow of trigger 21 runs once, before the stage starts: each of its
// non-blocking commands of kind 16 or more for one call, then it ends.
void cBehaviour::RunStartPass(cFlowChara& c, cFlowState& st)
{
    if (st.bInPass || m_passDepth >= kMaxPassDepth) {
        // A pass that (directly or through other flows) starts itself again
        // would never end; the inner start runs nothing.
        Report("flow %d: started again from inside its own start-of-stage pass; not run again", st.nIndex);
        EndFlow(c, st);
        return;
    }
    cContextScope scope(m_ctx);
    m_ctx.pChara = &c;
    m_ctx.pFlow = &st;
    st.bBreak = 0;
    st.bInPass = 1;
    ++m_passDepth;
    const uint32_t run = st.nRunId;
    for (cCmdState& cs : st.vCmdState) {
        const cFlowCmd& cmd = *cs.pCmd;
        int kind = static_cast<int>(cmd.Kind());
        if (kind < static_cast<int>(CmdKind::FlowOp) || !cmd.bNonBlocking) continue;
        StartCmd(c, st, cs);
        bool finished = RunCmd(c, cs);
        if (st.nRunId != run || !st.bRunning) break;  // the command ended or restarted this flow
        // Each command in the pass is expected to finish in one call. If one does not, an error is
        // traced and the command is marked done anyway.
        if (!finished) m_host.TraceError("使用時間0なので、ここにくることはあり得ないはず！");
        cs.bDone = 1;
        if (st.bBreak) break;
    }
    --m_passDepth;
    st.bInPass = 0;
    // If a command restarted the flow, the new run is left running. If a command ended it, EndFlow
    // returns at once.
    if (st.nRunId == run) EndFlow(c, st);
}

void cBehaviour::EndFlow(cFlowChara& c, cFlowState& st)
{
    // A second call does nothing, so one run flags its group end only once.
    if (!st.bRunning) return;
    st.bRunning = 0;
    st.vArrange.clear();
    // nRemain 0 makes StepFlow start each command afresh on the next run.
    for (cCmdState& cs : st.vCmdState) cs.nRemain = 0;
    // Group 0 means no group. The group is only flagged here, and its running bit is cleared later
    // in RunFlows, so the group stays blocked for the rest of that pass.
    if (uint8_t g = st.pFlow->nGroup) {
        c.FlowSet().vGroupEnded[g] = 1;
        c.FlowSet().bGroupEndPending = 1;
    }
}

void cBehaviour::Pause(cFlowChara& c, cFlowState& st)
{
    // The flow keeps bRunning and its place; FireTrigger will not start it while paused.
    st.bPaused = 1;
    c.PauseAnimations(st.nFlowKey);
}

void cBehaviour::Resume(cFlowChara& c, cFlowState& st)
{
    st.bPaused = 0;
    c.ResumeAnimations(st.nFlowKey);
}

void cBehaviour::StopForever(cFlowChara& c, cFlowState& st)
{
    // Unlike EndFlow, bRunning stays set, so RunFlows never steps the flow and FireTrigger never
    // restarts it, yet its group is still released.
    st.bStopped = 1;
    if (!st.bRunning) return;
    for (cCmdState& cs : st.vCmdState) cs.nRemain = 0;
    if (uint8_t g = st.pFlow->nGroup) {
        c.FlowSet().vGroupEnded[g] = 1;
        c.FlowSet().bGroupEndPending = 1;
    }
}

void cBehaviour::MarkDelete(cFlowChara& c, cFlowState& st)
{
    // Removal waits for the end of RunFlows, so indexes stay valid while flows step.
    st.bDeleteMark = 1;
    c.FlowSet().bDeletePending = 1;
}

void cBehaviour::NewFrame(cFlowChara& c)
{
    cFlowSet& set = c.FlowSet();
    for (cFlowState& st : set.vState) {
        st.bFiredThisFrame = 0;
        st.bStartedThisFrame = 0;
    }
    set.vGroupStarted.fill(0);
}

// The result is true when the character is removed, or when its HP is 0 or below outside dead
// mode. An early return skips queued changes, deletions and group ends until a later call.
bool cBehaviour::RunFlows(cFlowChara& c, bool deadMode)
{
    cContextScope scope(m_ctx);
    m_ctx.pChara = &c;
    c.BeginFlowFrame();
    StartScheduledAnimations(c);
    cFlowSet& set = c.FlowSet();
    for (size_t i = 0; i < set.vState.size(); ++i) {
        if (!set.vState[i].bRunning) continue;
        {
            cFlowState& st = set.vState[i];
            const cFlow& f = *st.pFlow;
            if (f.vCmd.empty()) {
                EndFlow(c, st);
            } else if (!st.bPaused && !st.bStopped && (!deadMode || f.nTrigger == kTriggerDeath)) {
                if (StepFlow(c, st) == StepResult::Finished) EndFlow(c, st);
            }
        }
        if (c.Removed()) return true;
        // After a trigger-3 flow the loop goes on even at 0 HP.
        if (!deadMode && set.vState[i].pFlow->nTrigger != kTriggerDeath && c.Hp() <= 0) return true;
    }
    // The context is cleared before the queued changes run, so they see no character, flow or
    // command.
    m_ctx = {};
    c.ApplyQueuedFlowChanges();
    if (set.bDeletePending) {
        // i advances only when nothing was removed, because RemoveFlow shifts the next flow into
        // place i.
        for (size_t i = 0; i < set.vState.size();) {
            if (set.vState[i].bDeleteMark) RemoveFlow(c, static_cast<int>(i));
            else ++i;
        }
        set.bDeletePending = 0;
    }
    if (set.bGroupEndPending) {
        for (size_t g = 0; g < set.vGroupEnded.size(); ++g) {
            if (!set.vGroupEnded[g]) continue;
            set.vGroupRunning[g] = 0;
            set.vGroupEnded[g] = 0;
        }
        set.bGroupEndPending = 0;
    }
    c.ChooseAnimation();
    return !deadMode && c.Hp() <= 0;
}

// Inserts and erases move elements, so every index and pointer into vFlow and its commands is set
// again. vFlow and vState must keep the same length and order.
void cBehaviour::Rebind(cFlowSet& set)
{
    for (size_t i = 0; i < set.vState.size(); ++i) {
        cFlowState& st = set.vState[i];
        st.nIndex = static_cast<int32_t>(i);
        st.pFlow = &set.vFlow[i];
        for (size_t k = 0; k < st.vCmdState.size(); ++k) st.vCmdState[k].pCmd = &st.pFlow->vCmd[k];
    }
}

void cBehaviour::AddFlows(cFlowChara& c, const std::vector<cFlow>& flows, bool byCommand, int position)
{
    cFlowSet& set = c.FlowSet();
    size_t at = set.vFlow.size();
    // A position of -1 appends. A position from 0 to the size inserts there. Any other value is
    // reported and then appends.
    if (position >= 0 && static_cast<size_t>(position) <= set.vFlow.size()) at = static_cast<size_t>(position);
    else if (position != -1) ReportIndexError(position, static_cast<long long>(set.vFlow.size()), sizeof(cFlow));

    std::vector<cFlow> copies = flows;
    for (cFlow& f : copies) {
        f.strMemo.clear();  // the editor's memo is not needed in play
        ExpandLoops(f.vCmd);
    }
    const auto offset = static_cast<std::ptrdiff_t>(at);
    set.vFlow.insert(set.vFlow.begin() + offset, std::make_move_iterator(copies.begin()),
                     std::make_move_iterator(copies.end()));
    // New states start out as defaults. Rebind runs before they are filled, so the shifted old
    // states point at their moved flows.
    set.vState.insert(set.vState.begin() + offset, copies.size(), cFlowState{});
    Rebind(set);
    for (size_t i = at; i < at + copies.size(); ++i) {
        cFlowState& st = set.vState[i];
        st.nFlowKey = set.nFlowKeyCounter;
        // The key is later used to pause, resume and remove this flow's animations. At INT32_MAX
        // the counter stops, and later flows share that key.
        if (set.nFlowKeyCounter < INT32_MAX) ++set.nFlowKeyCounter;
        // A non-repeat flow added by a command starts as if its keys were held, so keys already
        // down cannot start it until released. A repeat flow gets 0.
        if (byCommand) st.bKeyHeld = 1 - (st.pFlow->bKeyRepeat != 0);
        st.vCmdState.resize(st.pFlow->vCmd.size());
        for (size_t k = 0; k < st.vCmdState.size(); ++k) {
            cCmdState& cs = st.vCmdState[k];
            cs.pCmd = &st.pFlow->vCmd[k];
            cs.nTotal = CmdTotal(*cs.pCmd, c);
            if (cs.pCmd->pMove) c.PrepareMove(cs);
        }
        // Built last, because it reads every command's total.
        BuildAnimSchedule(c, st);
    }
}

void cBehaviour::RemoveFlow(cFlowChara& c, int index)
{
    cFlowSet& set = c.FlowSet();
    if (index < 0 || static_cast<size_t>(index) >= set.vState.size()) {
        ReportIndexError(index, static_cast<long long>(set.vState.size()), sizeof(cFlowState));
        return;
    }
    cFlowState& st = set.vState[static_cast<size_t>(index)];
    // Ending the flow first flags its group end, and its animations go before the entries are
    // erased.
    EndFlow(c, st);
    c.RemoveAnimations(st.nFlowKey);
    set.vFlow.erase(set.vFlow.begin() + index);
    set.vState.erase(set.vState.begin() + index);
    Rebind(set);
}

int cBehaviour::RemoveFlowsById(cFlowChara& c, int id)
{
    cFlowSet& set = c.FlowSet();
    // Id 0 removes every flow and returns 0. Any other id returns the index of the first flow
    // removed, or -1 if no flow had that id.
    if (id == 0) {
        for (cFlowState& st : set.vState) {
            EndFlow(c, st);
            c.RemoveAnimations(st.nFlowKey);
        }
        set.vFlow.clear();
        set.vState.clear();
        return 0;
    }
    int first = -1;
    for (size_t i = 0; i < set.vFlow.size();) {
        if (set.vFlow[i].nFlowId != id) {
            ++i;
            continue;
        }
        if (first < 0) first = static_cast<int>(i);
        // i stays put, since the next flow slides into place i.
        RemoveFlow(c, static_cast<int>(i));
    }
    return first;
}

}  // namespace ulv
