// コードの実行 (37): a code text run by a stage character, with the HP and
// SP it changed on that character shown as any command's change is.
#include "behaviour/Behaviour.h"
#include "stage/world/Combat.h"
#include "stage/exec/StatusExec.h"

namespace ulv {

namespace {

int ExecCode(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    if (auto* c = dynamic_cast<cCharaBase*>(&fc)) RunCode(cs.pCmd->strText, b, *c);
    return 0;
}

}  // namespace

bool RunCode(const std::string& text, cBehaviour& b, cCharaBase& c)
{
    const int32_t hp = c.nHp, sp = c.nStatus[STATUS_SP];
    cStatusWriter w(b, c);
    cCodeEnv env{b.Host(), b.Vars(), c, w};
    if (EvalCode(text, env).outcome == CodeOutcome::Error) return false;
    // The text set HP and SP as plain values; the change takes effect (its
    // gauge, a death at 0) as a command's change does, from the value before.
    if (c.nHp != hp) {
        const int64_t delta = int64_t{c.nHp} - hp;
        c.nHp = hp;
        ChangeHP(c, delta, true, true);
    }
    if (c.nStatus[STATUS_SP] != sp) {
        const int64_t delta = int64_t{c.nStatus[STATUS_SP]} - sp;
        c.nStatus[STATUS_SP] = sp;
        ChangeSP(c, delta, true);
    }
    return true;
}

void RegisterCodeExecutor(cBehaviour& b)
{
    b.SetExecutor(CmdKind::Code, {ParamBlock::None, 0, ExecCode});
}

}  // namespace ulv
