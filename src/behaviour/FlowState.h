// The runtime state of flows on one character: per command (cCmdState), per
// flow (cFlowState) and the character's whole set (cFlowSet: its copies of
// the flows, their states, the target slots and the group flags), and the
// execution context the commands read.
//
// The flow and state vectors change only between steps: a flow deleted by a
// command is marked and erased at the end of the character's frame, flow
// changes of items are queued; so references held while a flow steps stay
// valid.
#pragma once

#include "data/Flow.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ulv {

// Working values of a running movement command, zeroed when it starts.
struct cMoveWork {
    double dVx = 0;
    double dVy = 0;
    double dPhase1 = 0;
    double dPhase2 = 0;
    int32_t nFacingRequest = 0;
    int32_t bStarted = 0;
    int32_t nPrevFacing = 0;
    int32_t nCalls = 0;  // executor calls so far
    // Homing: the position it heads for and the one remembered after it.
    double dAimX = 0, dAimY = 0;
    double dNextX = 0, dNextY = 0;
    // The jump command's own jump: sub-steps waited in the air, made, over.
    int32_t nJumpWaited = 0;
    int32_t bJumpMade = 0;
    int32_t bJumpDone = 0;
    // The object the command started (a sword stroke), by serial number.
    int32_t nObject = -1;
};

// Values a movement command computes when its flow is added.
struct cMovePrep {
    double dSpeed = 0;
    double dMaxSpeed = 0;
    int32_t nDirCode = 0;
    int32_t nAngle = 0;
    int32_t nTargetX = 0;
    int32_t nTargetY = 0;
    double dRadius = 0;
    double dStartAngle = 0;
    double dEndAngle = 0;
    int32_t nHomingInterval = 0;
};

struct cCmdState {
    cFlowCmd* pCmd = nullptr;
    int32_t bDone = 0;
    int32_t nTotal = 0;   // sub-steps the command runs
    int32_t nRemain = 0;  // sub-steps left; 0 = not started
    int32_t nTick = 0;    // call counter inside the current tick (tick-rule kinds)
    uint8_t bMissingBlockReported = 0;
    cMovePrep prep;
    cMoveWork work;
};

// An animation started so that it ends when its command starts.
struct cAnimEntry {
    int32_t nStart = 0;  // flow frame at which it starts
    int32_t nAnim = 0;
    int32_t nSkip = 0;    // frames skipped at the start
    int32_t nRemain = 0;  // frames left after the skip
    int32_t nHold = 0;    // hold time of the command (frames)
};

struct cFlowState {
    int32_t nIndex = 0;
    int32_t nFlowKey = 0;
    cFlow* pFlow = nullptr;
    uint8_t bCondLatched = 0;
    int32_t bKeyLast = 0;
    int32_t bKeyHeld = 0;
    std::vector<cCmdState> vCmdState;
    std::vector<cAnimEntry> vAnimSchedule;
    int32_t bRunning = 0;
    int32_t bPaused = 0;
    int32_t bStopped = 0;
    int32_t bDeleteMark = 0;
    int32_t nCursor = 0;
    int32_t nFlowFrame = 0;
    int32_t nInputDir = 0;
    int32_t bFiredThisFrame = 0;
    int32_t bStartedThisFrame = 0;
    int32_t bMsgChain = 0;
    int32_t bBreak = 0;
    std::vector<std::vector<int32_t>> vArrange;
    // Every start gives the run a new number, so a step can tell that the
    // command it just ran ended or restarted its own flow.
    uint32_t nRunId = 0;
    uint8_t bInPass = 0;  // the trigger-21 pass of this flow is running
};

constexpr int kTargetSlots = 4;
constexpr int32_t kNoTarget = -1;

struct cFlowSet {
    std::vector<cFlow> vFlow;
    std::vector<cFlowState> vState;  // parallel to vFlow
    std::array<int32_t, kTargetSlots> nTarget{kNoTarget, kNoTarget, kNoTarget, kNoTarget};  // serial numbers
    int32_t nFlowKeyCounter = 0;
    // Indexed by a flow's group byte, so every value has its place.
    std::array<uint8_t, 256> vGroupRunning{};
    std::array<uint8_t, 256> vGroupStarted{};
    std::array<uint8_t, 256> vGroupEnded{};
    uint8_t bGroupEndPending = 0;
    uint8_t bDeletePending = 0;
    // Arrangements waiting for the next item command (the hero's item lists).
    std::vector<std::vector<int32_t>> vItemArrange;
};

// What is executing at the moment (each null outside execution).
class cFlowChara;
struct cExecContext {
    cFlowChara* pChara = nullptr;
    cFlowState* pFlow = nullptr;
    cCmdState* pCmd = nullptr;
};

// Saves the context and puts it back when the scope ends, so execution
// nested inside a command (a trigger fired on another character, item
// commands) leaves the outer execution's context as it found it.
class cContextScope {
public:
    explicit cContextScope(cExecContext& ctx) : m_ctx(ctx), m_saved(ctx) {}
    ~cContextScope() { m_ctx = m_saved; }
    cContextScope(const cContextScope&) = delete;
    cContextScope& operator=(const cContextScope&) = delete;

private:
    cExecContext& m_ctx;
    cExecContext m_saved;
};

}  // namespace ulv
