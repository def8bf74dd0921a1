// The presentation commands: waits, messages, pictures, effects, screen
// effects, the screen colour, backgrounds, the character's picture and
// animations, sounds and music.
#pragma once

namespace ulv {

class cBehaviour;

// Puts the executors of the command kinds 18, 19 and 26..36 into the table
// (item lists reach them through the same table).
void RegisterPresentExecutors(cBehaviour& b);

}  // namespace ulv
