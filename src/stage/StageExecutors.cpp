#include "stage/StageExecutors.h"

#include "behaviour/Behaviour.h"

namespace ulv {

void RegisterStageExecutors(cBehaviour& b)
{
    (void)b;
}

}  // namespace ulv
