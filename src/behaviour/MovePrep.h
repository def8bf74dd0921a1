// The preparation of a movement command when its flow is added to a
// character: its speed in dots per sub-step, its maximum speed, and the time
// it runs when the command gives a distance instead; for the circle the
// radius and the angles, for homing the interval, for the jump the launch
// speed and the time that covers the rise.
#pragma once

#include "behaviour/FlowState.h"

#include <functional>

namespace ulv {

// What the preparation needs to know about the character and the stage.
struct cMoveEnv {
    int32_t nClone = 0;
    int32_t nSubSteps = 1;   // N
    double dGravity = 0;     // per sub-step
    int32_t nPlaceDir = 0;   // placement direction: 1 right
    // The launch speed of a jump so many dots high (0: no jump).
    std::function<double(double)> fnLaunch;
};

// Fills cs.prep and may change cs.nTotal (which arrives as the command's time
// in sub-steps).
void PrepareMove(cCmdState& cs, const cMoveEnv& env);

}  // namespace ulv
