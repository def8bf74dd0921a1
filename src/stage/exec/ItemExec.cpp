// The executor of アイテムの取得 (25): whoever runs it, the hero takes the
// effect of an item of the common or the stage palette — its commands
// only, without the sound and the show of a picked-up item.
#include "stage/world/Item.h"

#include "behaviour/Behaviour.h"
#include "stage/exec/ExecHost.h"

namespace ulv {

namespace {

int TakeItem(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    const cFlowCmd& cmd = *cs.pCmd;
    // Parameter 0: 0 "コモンパレット", 1 "ステージパレット".
    const int source = cmd.Param(0) == 0 ? CARRY_COMMON : CARRY_STAGE;
    const cEdItem* e = CarriedItemEntry(source, cmd.Param(1));
    cFlowChara* hero = b.Host().Hero();
    if (!e || !hero || hero->Dead()) return kItemGoOn;
    std::vector<cFlowCmd> commands = e->vCmd;
    ExpandLoops(commands);
    const int r = b.RunItemCommands(*hero, commands);
    // The stage-clear command among them has asked the play scene to end
    // the stage already. A hero the item killed dies at the next death
    // check rather than by leaving the sub-steps: its HP may be raised
    // again before then, and a request to leave would stay set for good.
    if (cExecHost* host = ExecHostOf(b); host && r == kItemHeroDied) host->MarkDeathPending();
    return kItemGoOn;
}

}  // namespace

void RegisterItemExecutors(cBehaviour& b)
{
    b.SetExecutor(CmdKind::TakeItem, {ParamBlock::None, 0, TakeItem});
}

}  // namespace ulv
