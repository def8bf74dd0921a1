// The movement commands while they run: every sub-step each adds a velocity
// (or an acceleration) to its character, asks for the move or still
// animation and may turn the character; the character physics then moves
// it. ウエイト only lets time pass.
#pragma once

#include "stage/world/MoveDirs.h"

#include <cstdint>

namespace ulv {

class cBehaviour;
class cCharaBase;
class cFlowChara;
struct cCmdState;
struct cEdMove;

// Facing requests of a movement.
enum : int32_t { FACE_NONE = 0, FACE_LEFT = 1, FACE_RIGHT = 2 };

// Basic animations a movement asks for.
enum : int32_t { ANIM_REQ_STILL = 0, ANIM_REQ_MOVE = 1, ANIM_REQ_FLY_STILL = 2, ANIM_REQ_FLY_MOVE = 3 };

// Puts the executors of ウエイト and the movement kinds 2..10 into the table.
void RegisterMoveExecutors(cBehaviour& b);

// Applies one sub-step of a command's velocity: turns the character on
// request (unless the command keeps the facing, or the facing is fixed and
// the turn is not forced), adds the velocity (or, in acceleration mode, the
// acceleration, held to the command's maximum speed) and asks for the
// animation. Returns the animation asked for, -1 when none.
int ApplyMove(cCharaBase& c, double vx, double vy, int facingRequest, const cCmdState& cs, const cEdMove& mv,
              bool forceTurn);

// The input direction index held when the running flow started; outside a
// flow (item lists) the device's present direction.
int32_t InputDirOf(cBehaviour& b, cFlowChara& chara);

}  // namespace ulv
