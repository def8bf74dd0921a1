/*
 * Gathers the stage executors into one behaviour's table: RegisterStageExecutors calls the
 * movement, stage clear, attack, flow control, status, item and presentation registrations in
 * turn.
 */
#include "stage/exec/StageExecutors.h"

#include "behaviour/Behaviour.h"
#include "behaviour/StageClear.h"
#include "stage/world/Item.h"
#include "stage/exec/AttackExec.h"
#include "stage/exec/FlowOpExec.h"
#include "stage/exec/MoveExec.h"
#include "stage/exec/PresentExec.h"
#include "stage/exec/StatusExec.h"

namespace ulv {

void RegisterStageExecutors(cBehaviour& b)
{
    RegisterMoveExecutors(b);
    RegisterStageClearExecutors(b);
    RegisterAttackExecutors(b);
    RegisterFlowControlExecutors(b);
    RegisterStatusExecutors(b);
    RegisterItemExecutors(b);
    RegisterPresentExecutors(b);
}

}  // namespace ulv
