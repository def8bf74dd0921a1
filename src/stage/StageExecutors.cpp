#include "stage/StageExecutors.h"

#include "behaviour/Behaviour.h"
#include "behaviour/MoveExec.h"
#include "behaviour/StageClear.h"
#include "stage/AttackExec.h"

namespace ulv {

void RegisterStageExecutors(cBehaviour& b)
{
    RegisterMoveExecutors(b);
    RegisterStageClearExecutors(b);
    RegisterAttackExecutors(b);
}

}  // namespace ulv
