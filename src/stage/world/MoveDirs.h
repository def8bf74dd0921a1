// The direction codes of movements and shots: a command's direction choice
// resolved against a character's facing and the input held, and the angle
// each absolute code stands for.
#pragma once

#include <cstdint>

namespace ulv {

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

// The absolute direction code of a direction choice for a character facing
// `facing`; `inputDir` is the input direction index (0..9) held when the
// flow started.
int32_t ResolveMoveDir(int32_t choice, int facing, int32_t inputDir);

// The angle of an absolute direction code in degrees: 0 moves left, 90 up,
// 180 right, 270 down; the codes that are not directions give 0.
double DirCodeAngle(int32_t code);

}  // namespace ulv
