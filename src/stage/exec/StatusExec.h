// Status changes on a running stage: ステータスの操作 (22), ステータスの操作2
// (23) and コードの実行 (37), the SP change with its gauge, and the writes of
// character statuses and system values with what each write sets off
// (a new deceleration step, the sight, the scroll speed, the death check).
#pragma once

#include "behaviour/CodeLang.h"
#include "stage/world/Chara.h"

#include <cstdint>
#include <string>

namespace ulv {

class cBehaviour;
class cExecHost;

// Ranges of the status commands: the lowest and the highest value kept.
struct cValueRange {
    int64_t lo = 0, hi = 0;
};
// Character status 0..14 as the status command keeps it; system value 0..4.
cValueRange StatusRangeOf(int what);
cValueRange SystemRangeOf(int what);

// Adds delta to SP within [0, maximum SP]; with showGauge and a change, the
// SP gauge shows it (a character without SP has no gauge to show).
void ChangeSP(cCharaBase& c, int64_t delta, bool showGauge);

// The writes of the status commands and the code language on one stage:
// statuses other than HP and SP go straight in with their side effects;
// HP and SP are set as given (the caller applies their change effects).
// The executor host, when the stage has one, keeps the death check, the
// sight, the clock and the score.
class cStatusWriter : public cCodeTarget {
public:
    cStatusWriter(cBehaviour& b, cCharaBase& executing);

    void WriteStatus(cFlowChara& c, int what, int32_t value) override;
    int32_t ReadSystem(int what) override;
    void WriteSystem(int what, int32_t value) override;

    // A character other than the executing one may have died: the play
    // scene checks for deaths after the character's flows.
    void MarkDeathCheck();

private:
    cBehaviour& m_b;
    cCharaBase& m_exec;
    cExecHost* m_host;
};

// Runs a code text for a character: its writes, then the HP and SP change
// effects of the executing character. False when an error stopped it.
bool RunCode(const std::string& text, cBehaviour& b, cCharaBase& c);
void RegisterCodeExecutor(cBehaviour& b);

// Puts the executors of 22, 23 and 37 into the behaviour's table (item
// lists reach them through the same table).
void RegisterStatusExecutors(cBehaviour& b);

}  // namespace ulv
