/*
 * Creates the single generator on first use, at state 1.
 */
#include "core/Random.h"

namespace ulv {

cRandom& GameRandom()
{
    static cRandom r;
    return r;
}

}  // namespace ulv
