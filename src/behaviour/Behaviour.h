// The behaviour engine of a stage: offers triggers to flows, starts, steps
// and ends them, runs their commands through one table from command kind to
// executor, and evaluates conditions and key-input sequences. The stage
// holds one; characters and the stage reach it through cFlowChara and
// cStageHost.
#pragma once

#include "behaviour/FlowHost.h"

#include <array>
#include <vector>

namespace ulv {

class cBehaviour;

// An executor acts for one call of its command. It reads the command through
// cs.pCmd (parameters through Param(), a missing one reads 0) and never runs
// when its kind's parameter block is missing. Item lists use the result:
// 0 go on, anything else ends the list with that result.
using Executor = int (*)(cBehaviour& b, cFlowChara& chara, cCmdState& cs);

enum class ParamBlock : uint8_t { None, Move, Shot };

struct cExecutorEntry {
    ParamBlock block = ParamBlock::None;
    // Acts only at the start of each tick (6 x N sub-steps), playing the
    // command's sound first.
    uint8_t bTick = 0;
    Executor run = nullptr;  // none: the command only lets its time pass
};

enum class StepResult : uint8_t {
    Running,   // the flow goes on in the next sub-step
    Finished,  // its last command finished: the caller ends it
    Left,      // a command ended or restarted this flow: it is left as that command left it
};

// Item list results.
constexpr int kItemGoOn = 0, kItemStageEnd = 1, kItemHeroDied = 2;
// Item lists may start item lists (アイテムの取得) this many deep.
constexpr int kMaxItemDepth = 8;

class cBehaviour {
public:
    cBehaviour(cStageHost& host, cVariables& vars, const cFlowSettings& settings);

    cStageHost& Host() { return m_host; }
    cVariables& Vars() { return m_vars; }
    const cFlowSettings& Settings() const { return m_settings; }
    cExecContext& Context() { return m_ctx; }
    // The message-chain flag of item lists (consecutive messages continue).
    int32_t bItemMsgChain = 0;

    // Executors by kind (flow numbering; CmdKind::ItemFlowChange has its own).
    void SetExecutor(CmdKind kind, cExecutorEntry entry);
    const cExecutorEntry& ExecutorOf(CmdKind kind) const;

    // --- flows (Flows.cpp)
    void FireTrigger(cFlowChara& c, int trigger, cFlowChara* object = nullptr, int attackFlowId = 0);
    // Steps every running flow once. True when HP reached 0 or less in a
    // flow, or the character was removed.
    bool RunFlows(cFlowChara& c, bool deadMode = false);
    // Copies flows in before index `position` (-1: at the end).
    void AddFlows(cFlowChara& c, const std::vector<cFlow>& flows, bool byCommand, int position = -1);
    void RemoveFlow(cFlowChara& c, int index);
    int RemoveFlowsById(cFlowChara& c, int id);
    void StartFlow(cFlowChara& c, cFlowState& st);
    void EndFlow(cFlowChara& c, cFlowState& st);
    void Pause(cFlowChara& c, cFlowState& st);
    void Resume(cFlowChara& c, cFlowState& st);
    void StopForever(cFlowChara& c, cFlowState& st);
    void MarkDelete(cFlowChara& c, cFlowState& st);
    // Start of a frame: every flow may be offered its trigger again.
    void NewFrame(cFlowChara& c);

    // --- the interpreter (Interpreter.cpp)
    StepResult StepFlow(cFlowChara& c, cFlowState& st);
    void StartCmd(cFlowChara& c, cFlowState& st, cCmdState& cs);
    bool RunCmd(cFlowChara& c, cCmdState& cs);
    // An item's command list, run at once for the hero: kItemGoOn,
    // kItemStageEnd or kItemHeroDied.
    int RunItemCommands(cFlowChara& hero, std::vector<cFlowCmd>& list);
    // Sub-steps a command runs on this character.
    int32_t CmdTotal(const cFlowCmd& cmd, const cFlowChara& c) const;

    // --- arrangements (Arrange.cpp)
    void ApplyArrangements(cFlowChara& c, const std::vector<std::vector<int32_t>>& pending, cFlowCmd& cmd);

    // --- conditions (Conditions.cpp, KeyConds.cpp)
    bool CheckCondList(const std::vector<cCond>& conds, int mode, cFlowChara& subject);
    bool CheckCond(const cCond& cond, cFlowChara& subject);
    bool CheckFlowConds(cFlowChara& c, cFlowState& st);
    bool CheckKeyConds(cFlowChara& c, cFlowState& st);

private:
    void Rebind(cFlowSet& set);
    void BuildAnimSchedule(cFlowChara& c, cFlowState& st);
    void StartScheduledAnimations(cFlowChara& c);
    void RunStartPass(cFlowChara& c, cFlowState& st);
    bool ReadStatus(cFlowChara& subject, int who, int what, int varIndex, int64_t& out);
    cFlowChara* Who(cFlowChara& subject, int who);
    bool CheckDistance(const cCond& cond, cFlowChara& subject);
    bool MatchKeySequence(cFlowChara& c, cFlowState& st);

    cStageHost& m_host;
    cVariables& m_vars;
    cFlowSettings m_settings;
    cExecContext m_ctx;
    std::array<cExecutorEntry, kCmdKinds + 1> m_table{};
    int m_passDepth = 0;
    int m_itemDepth = 0;  // item lists running inside each other
};

// Comparison of conditions: L against R by operator 0..7 (false for others).
bool CompareValues(int64_t left, int64_t right, int op);
// a * f / 100 rounded half away from zero.
int64_t PercentOf(int64_t a, int64_t f);

// Unrolls every ループ of a command list: the body of L commands after it is
// repeated R times in a row and the loop command removed. The list never
// grows past kMaxExpandedCommands (a report line says where it stopped).
constexpr size_t kMaxExpandedCommands = 4096;
void ExpandLoops(std::vector<cFlowCmd>& list);

}  // namespace ulv
