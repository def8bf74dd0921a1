// The command ステージクリア: the clear of the stage by any character, the
// next stage it names, and the world-map and start positions it leaves in
// the play record for what follows.
#pragma once

namespace ulv {

class cBehaviour;

// Puts the executor of ステージクリア into the behaviour's table. The same
// executor serves flow lists (kind 17) and item lists (item kind 2): it
// reports the end to the stage host and returns the item result "stage
// cleared", which ends an item list.
void RegisterStageClearExecutors(cBehaviour& b);

}  // namespace ulv
