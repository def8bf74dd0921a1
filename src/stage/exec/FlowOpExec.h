// The commands that act on flows, targets and the live objects of a stage
// rather than on the picture: フローの操作 (16), the item command フローの変更
// (item kind 1), ワープ (20), ターゲットの設定 (21) and 消滅 (24).
#pragma once

#include <cstdint>

namespace ulv {

class cBehaviour;
class cFlowChara;
struct cFlowCmd;

// Puts the executors of all these commands into the behaviour's table.
void RegisterFlowControlExecutors(cBehaviour& b);

// The body of フローの変更 on character `c`: "追加" appends the command's
// flows, "変更" puts them in place of the flows with the command's ID (all
// flows for ID 0; appended when no flow has the ID), "削除" erases the flows
// with the ID (all for ID 0).
void ApplyFlowChange(cBehaviour& b, cFlowChara& c, const cFlowCmd& cmd);

// Whether the flow list of `c` is being walked at this moment (one of its
// flows executing, its flow step, a start-of-stage pass of one of its flows,
// or a flow operation on it): flows may then be marked or queued but not
// erased or inserted.
bool FlowsBusy(cBehaviour& b, cFlowChara& c);

// Writes target slot `slot` (0..3) of `c`: `serial` is the object's serial
// number, or -1 for none, which empties the slot with `clearIfNone` and
// leaves it alone otherwise. A slot outside 0..3 is a data error.
void SetTarget(cFlowChara& c, int slot, int32_t serial, bool clearIfNone);

// Registration of the single files (called by RegisterFlowControlExecutors).
void RegisterTargetExecutor(cBehaviour& b);
void RegisterWarpExecutor(cBehaviour& b);
void RegisterVanishExecutor(cBehaviour& b);

}  // namespace ulv
