/*
 * Gives the one cModeState, created on first use and kept for the run.
 */
#include "modes/ModeState.h"

namespace ulv {

cModeState& ModeState()
{
    static cModeState state;
    return state;
}

}  // namespace ulv
