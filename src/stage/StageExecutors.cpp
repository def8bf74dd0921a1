#include "stage/StageExecutors.h"

#include "behaviour/Behaviour.h"
#include "behaviour/MoveExec.h"

namespace ulv {

void RegisterStageExecutors(cBehaviour& b)
{
    RegisterMoveExecutors(b);
}

}  // namespace ulv
