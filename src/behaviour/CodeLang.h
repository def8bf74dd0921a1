// The code language of コードの実行: one line of text, one integer
// expression over variables, character statuses and system values, such as
// "my.hp = my.hp + 10". Operands and operators stand between spaces;
// "*", "/", "%" bind tighter than "+", "-", and "=" binds loosest, each
// level from left to right; parentheses group and rand(a,b) draws from the
// stage's random sequence.
//
// Values are 32-bit integers and the arithmetic wraps as a 32-bit integer
// does; an assignment keeps its value within the range of what it writes
// to. A write is made when its "=" is reduced, so later reads in the same
// text see it, and an error or a silent stop leaves the writes made before
// it in place. An error stops the text and is shown to the player with the
// game's own message.
#pragma once

#include "behaviour/FlowHost.h"

#include <cstdint>
#include <string>

namespace ulv {

// Where the statuses and system values a text writes end up. The stage
// implements it with the side effects of each write; tests fake it.
class cCodeTarget {
public:
    virtual ~cCodeTarget() = default;
    // Status 1..14 of a character, already kept within its range.
    virtual void WriteStatus(cFlowChara& c, int what, int32_t value) = 0;
    // System value 0..4 (time, horizontal and vertical scroll speed, score,
    // lives).
    virtual int32_t ReadSystem(int what) = 0;
    virtual void WriteSystem(int what, int32_t value) = 0;
};

// What a text runs against: the stage (targets, hero, random sequence),
// the variables, the character executing it and the writes' destination.
struct cCodeEnv {
    cStageHost& host;
    cVariables& vars;
    cFlowChara& me;
    cCodeTarget& target;
};

enum class CodeOutcome : uint8_t {
    Done,     // evaluated
    Stopped,  // a prefix named an empty target slot: the rest is not evaluated, silently
    Error,    // an error stopped it: reported; what was written before it stays
};

struct cCodeResult {
    CodeOutcome outcome = CodeOutcome::Done;
    int32_t value = 0;    // the value of the text when done
    std::string message;  // the error shown (UTF-8), empty otherwise
};

// Parentheses and function arguments nest at most this deep.
constexpr int kMaxCodeDepth = 64;

// Evaluates a command text (CP932 bytes, as stored).
cCodeResult EvalCode(const std::string& text, cCodeEnv& env);

}  // namespace ulv
