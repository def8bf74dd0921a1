// The command executors of the stage runtime, put into a behaviour's
// executor table when the play scene creates it.
#pragma once

namespace ulv {

class cBehaviour;

void RegisterStageExecutors(cBehaviour& b);

}  // namespace ulv
