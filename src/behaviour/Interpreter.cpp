// The command interpreter: one sub-step of a running flow, starting and
// running single commands through the executor table, and item lists.
#include "behaviour/Behaviour.h"

#include "audio/SoundTable.h"
#include "core/Report.h"

#include <algorithm>
#include <deque>

namespace ulv {

namespace {

// A メッセージ whose parameters 15 and 6 are both 0 waits for the key; such
// messages in a row continue one message window.
bool IsKeyWaitMessage(const cFlowCmd& cmd)
{
    return cmd.Kind() == CmdKind::Message && cmd.Param(15) == 0 && cmd.Param(6) == 0;
}

bool BlockMissing(const cExecutorEntry& e, const cFlowCmd& cmd)
{
    return (e.block == ParamBlock::Move && !cmd.pMove) || (e.block == ParamBlock::Shot && !cmd.pShot);
}

// Runs an entry's executor for one call unless the command lacks the block
// it needs: then only its time passes.
int CallExecutor(cBehaviour& b, const cExecutorEntry& e, cFlowChara& c, cCmdState& cs)
{
    if (!e.run) return 0;
    if (BlockMissing(e, *cs.pCmd)) {
        if (!cs.bMissingBlockReported) {
            Report("command kind %d has no parameter block: it only lets its time pass", cs.pCmd->nKind);
            cs.bMissingBlockReported = 1;
        }
        return 0;
    }
    return e.run(b, c, cs);
}

}  // namespace

int32_t cBehaviour::CmdTotal(const cFlowCmd& cmd, const cFlowChara& c) const
{
    int64_t ticks = int64_t{cmd.nTime} + int64_t{cmd.nTimeInc} * c.CloneValue();
    int64_t total = ticks * 6 * std::max(1, m_host.SubSteps());
    return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

void cBehaviour::StartCmd(cFlowChara& c, cFlowState& st, cCmdState& cs)
{
    cs.nRemain = cs.nTotal;
    cs.bDone = 0;
    cs.nTick = 0;
    cs.work = {};
    if (cs.pCmd->Kind() == CmdKind::Arrange) return;
    ApplyArrangements(c, st.vArrange, *cs.pCmd);
    st.vArrange.clear();
}

bool cBehaviour::RunCmd(cFlowChara& c, cCmdState& cs)
{
    cContextScope scope(m_ctx);
    m_ctx.pCmd = &cs;
    const cFlowCmd& cmd = *cs.pCmd;
    const cExecutorEntry& e = ExecutorOf(cmd.Kind());
    if (!e.bTick) {
        CallExecutor(*this, e, c, cs);
    } else {
        if (cs.nTick == 0) {
            CmdKind k = cmd.Kind();
            bool onScreenOnly = k != CmdKind::Turn && cmd.bSoundOnScreen;
            if (cmd.nSound != 0 && (!onScreenOnly || c.OnScreen())) m_host.PlaySound(DatabaseSoundIndex(cmd.nSound));
            CallExecutor(*this, e, c, cs);
        }
        if (++cs.nTick >= 6 * std::max(1, m_host.SubSteps())) cs.nTick = 0;
    }
    if (cs.nRemain <= 1) {
        cs.nRemain = 0;
        return true;
    }
    --cs.nRemain;
    return false;
}

StepResult cBehaviour::StepFlow(cFlowChara& c, cFlowState& st)
{
    cContextScope scope(m_ctx);
    m_ctx.pChara = &c;
    m_ctx.pFlow = &st;
    st.bBreak = 0;
    const uint32_t run = st.nRunId;
    const size_t n = st.vCmdState.size();
    for (size_t i = 0; i <= static_cast<size_t>(std::max(st.nCursor, 0)) && i < n; ++i) {
        cCmdState& cs = st.vCmdState[i];
        if (cs.bDone) continue;
        const cFlowCmd& cmd = *cs.pCmd;
        const bool keyWait = IsKeyWaitMessage(cmd);
        if (cs.nRemain == 0) StartCmd(c, st, cs);
        if (!keyWait && !cmd.bNonBlocking) st.bMsgChain = 0;
        const bool finished = RunCmd(c, cs);
        // A command that ended or restarted its own flow leaves it alone:
        // a restarted flow runs from its first command in the next sub-step.
        if (st.nRunId != run || !st.bRunning) return StepResult::Left;
        if (cmd.bNonBlocking) {
            if (finished) {
                cs.bDone = 1;
                if (i == n - 1) return StepResult::Finished;
            }
            if (static_cast<int32_t>(i) == st.nCursor) ++st.nCursor;
            if (st.bBreak) return StepResult::Running;
            continue;
        }
        if (!finished) {
            if (st.bBreak) return StepResult::Running;
            continue;
        }
        cs.bDone = 1;
        if (keyWait) st.bMsgChain = 1;
        if (i == n - 1) return StepResult::Finished;
        ++st.nCursor;
        break;
    }
    if (n > 0 && st.vCmdState[n - 1].bDone) return StepResult::Finished;
    if (st.nFlowFrame < INT32_MAX) ++st.nFlowFrame;
    return StepResult::Running;
}

int cBehaviour::RunItemCommands(cFlowChara& hero, std::vector<cFlowCmd>& list)
{
    if (m_itemDepth >= kMaxItemDepth) {
        // An item that takes itself (or a ring of items taking each other)
        // would repeat without end: the run stops at this depth.
        Report("item commands nested %d deep: the innermost are not run", m_itemDepth);
        return kItemGoOn;
    }
    ++m_itemDepth;
    cContextScope scope(m_ctx);
    m_ctx.pChara = &hero;
    m_ctx.pFlow = nullptr;
    bItemMsgChain = 0;
    int result = kItemGoOn;
    cFlowSet& set = hero.FlowSet();
    for (size_t i = 0; i < list.size(); ++i) {
        cFlowCmd& cmd = list[i];
        if (cmd.Kind() != CmdKind::Arrange) {
            std::vector<std::vector<int32_t>> pending = std::move(set.vItemArrange);
            set.vItemArrange.clear();
            ApplyArrangements(hero, pending, cmd);
        }
        cCmdState cs;
        cs.pCmd = &cmd;
        m_ctx.pCmd = &cs;
        int r = CallExecutor(*this, ExecutorOf(cmd.Kind()), hero, cs);
        if (hero.Hp() <= 0) {
            result = kItemHeroDied;
            break;
        }
        if (r != kItemGoOn) {
            result = r;
            break;
        }
    }
    if (result == kItemGoOn && hero.Hp() <= 0) result = kItemHeroDied;
    --m_itemDepth;
    return result;
}

// Walks the list once: a loop takes the L commands after it and puts R
// copies of them back in front of what is still to come, so loops inside the
// body are met (and expanded) next, as if the list were searched again from
// the loop's place.
void ExpandLoops(std::vector<cFlowCmd>& list)
{
    auto isLoop = [](const cFlowCmd& c) { return c.Kind() == CmdKind::Loop; };
    if (std::none_of(list.begin(), list.end(), isLoop)) return;
    std::deque<cFlowCmd> pending(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    std::vector<cFlowCmd> out;
    out.reserve(list.size());
    bool capped = false;
    while (!pending.empty()) {
        cFlowCmd cmd = std::move(pending.front());
        pending.pop_front();
        if (!isLoop(cmd)) {
            out.push_back(std::move(cmd));
            continue;
        }
        const int64_t repeats = cmd.Param(0);
        const size_t body = static_cast<size_t>(std::clamp<int64_t>(cmd.Param(1), 0, static_cast<int64_t>(pending.size())));
        if (body == 0 || repeats <= 1) continue;
        // Copies that fit under the cap.
        const size_t size = out.size() + pending.size();
        const size_t room = kMaxExpandedCommands > size ? kMaxExpandedCommands - size : 0;
        const int64_t copies = std::min<int64_t>(repeats - 1, static_cast<int64_t>(room / body));
        if (copies < repeats - 1) capped = true;
        if (copies == 0) continue;
        std::vector<cFlowCmd> bodyCopy(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(body));
        for (int64_t k = 0; k < copies; ++k) pending.insert(pending.begin(), bodyCopy.begin(), bodyCopy.end());
    }
    list = std::move(out);
    if (capped) Report("loop expansion stopped at %zu commands: the rest of the repetitions were dropped", kMaxExpandedCommands);
}

void cBehaviour::BuildAnimSchedule(cFlowChara& c, cFlowState& st)
{
    (void)c;
    st.vAnimSchedule.clear();
    const int64_t n = std::max(1, m_host.SubSteps());
    int64_t before = 0;  // sub-steps of the blocking commands before this one
    for (const cCmdState& cs : st.vCmdState) {
        const cFlowCmd& cmd = *cs.pCmd;
        if (cmd.nAnim != 0 && (!cmd.pMove || cmd.pMove->nAnimMode == 2)) {
            const int64_t frames = std::max<int32_t>(0, m_host.AnimFrames(cmd.nAnim));
            const int64_t subSteps = frames * n;
            cAnimEntry e;
            e.nAnim = cmd.nAnim;
            if (before >= subSteps) {
                e.nStart = static_cast<int32_t>(std::min<int64_t>(before - subSteps, INT32_MAX));
            } else {
                e.nSkip = static_cast<int32_t>(std::min(frames, (subSteps - before) / n));
            }
            e.nRemain = static_cast<int32_t>(frames - e.nSkip);
            e.nHold = cmd.nTime * 6;
            st.vAnimSchedule.push_back(e);
        }
        if (!cmd.bNonBlocking) before += cs.nTotal;
    }
}

void cBehaviour::StartScheduledAnimations(cFlowChara& c)
{
    for (const cFlowState& st : c.FlowSet().vState) {
        if (!st.bRunning || st.bPaused) continue;
        for (const cAnimEntry& e : st.vAnimSchedule)
            if (e.nStart == st.nFlowFrame) c.StartAnimation(e, st.nFlowKey);
    }
}

}  // namespace ulv
