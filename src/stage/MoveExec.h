// The movement commands while they run: every sub-step each adds a velocity
// (or an acceleration) to its character, asks for the move or still
// animation and may turn the character; the character physics then moves
// it. ウエイト only lets time pass.
#pragma once

#include <cstdint>

namespace ulv {

class cBehaviour;
class cCharaBase;
class cFlowChara;
struct cCmdState;
struct cEdMove;

// Absolute direction codes a direction choice resolves to (the choices 2..11
// are their own codes).
enum : int32_t {
    MOVE_DIR_FRONT = 0,
    MOVE_DIR_BACK = 1,
    MOVE_DIR_LEFT = 2,
    MOVE_DIR_RIGHT = 3,
    MOVE_DIR_FRONT_Y = 4,
    MOVE_DIR_BACK_Y = 5,
    MOVE_DIR_UP = 6,
    MOVE_DIR_DOWN = 7,
    MOVE_DIR_LEFT_UP = 8,
    MOVE_DIR_LEFT_DOWN = 9,
    MOVE_DIR_RIGHT_UP = 10,
    MOVE_DIR_RIGHT_DOWN = 11,
    MOVE_DIR_INPUT = 12,
};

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

// The absolute direction code of a direction choice for a character facing
// `facing`; `inputDir` is the input direction index (0..9) held when the
// flow started.
int32_t ResolveMoveDir(int32_t choice, int facing, int32_t inputDir);

// The angle of an absolute direction code in degrees: 0 moves left, 90 up,
// 180 right, 270 down; the codes that are not directions give 0.
double DirCodeAngle(int32_t code);

// The input direction index held when the running flow started; outside a
// flow (item lists) the device's present direction.
int32_t InputDirOf(cBehaviour& b, cFlowChara& chara);

}  // namespace ulv
