/*
 * Maps a command's direction choice to an absolute direction code, and an absolute code to an
 * angle.
 */
#include "stage/world/MoveDirs.h"

namespace ulv {

double DirCodeAngle(int32_t code)
{
    switch (code) {
    // Left and every non-direction code fall to the default 0, so right is 180.
    case MOVE_DIR_RIGHT: return 180;
    case MOVE_DIR_UP: return 90;
    case MOVE_DIR_DOWN: return 270;
    case MOVE_DIR_LEFT_UP: return 45;
    case MOVE_DIR_LEFT_DOWN: return 315;
    case MOVE_DIR_RIGHT_UP: return 135;
    case MOVE_DIR_RIGHT_DOWN: return 225;
    default: return 0;
    }
}

int32_t ResolveMoveDir(int32_t choice, int facing, int32_t inputDir)
{
    // A nonzero facing faces right.
    const int32_t front = facing ? MOVE_DIR_RIGHT : MOVE_DIR_LEFT;
    switch (choice) {
    case MOVE_DIR_FRONT: return front;
    case MOVE_DIR_BACK: return facing ? MOVE_DIR_LEFT : MOVE_DIR_RIGHT;
    case MOVE_DIR_FRONT_Y: return facing ? MOVE_DIR_DOWN : MOVE_DIR_UP;
    case MOVE_DIR_BACK_Y: return facing ? MOVE_DIR_UP : MOVE_DIR_DOWN;
    case MOVE_DIR_INPUT: {
        // The input direction states 1..8: left, right, up, down, left-up,
        // left-down, right-up, right-down; none held moves to the front.
        static constexpr int32_t kByInput[9] = {-1,           MOVE_DIR_LEFT,      MOVE_DIR_RIGHT,
                                                MOVE_DIR_UP,  MOVE_DIR_DOWN,      MOVE_DIR_LEFT_UP,
                                                MOVE_DIR_LEFT_DOWN, MOVE_DIR_RIGHT_UP, MOVE_DIR_RIGHT_DOWN};
        // Example: input 5 gives MOVE_DIR_LEFT_UP; 0, 9 or anything out of 1..8 gives -1 and so
        // the front.
        const int32_t code = inputDir >= 1 && inputDir <= 8 ? kByInput[inputDir] : -1;
        return code >= 0 ? code : front;
    }
    // Choices 2..11 are their own codes; anything else, such as 13 or a negative choice, moves to
    // the front.
    default: return choice >= MOVE_DIR_LEFT && choice <= MOVE_DIR_RIGHT_DOWN ? choice : front;
    }
}

}  // namespace ulv
