/*
 * Fills one behaviour with the stage's command executors by calling each group's registration in
 * turn: movement, stage clear, attack, flow control, status, item and presentation.
 */
#include "stage/StageExecutors.h"

#include "behaviour/Behaviour.h"
#include "stage/MoveExec.h"
#include "behaviour/StageClear.h"
#include "stage/AttackExec.h"
#include "stage/FlowOpExec.h"
#include "stage/Item.h"
#include "stage/PresentExec.h"
#include "stage/StatusExec.h"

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
