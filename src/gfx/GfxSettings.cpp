/*
 * Holds the one process-wide settings object, built on the first call and shared by every later
 * call.
 */
#include "gfx/GfxSettings.h"

namespace ulv {

cGfxSettings& GfxSettings()
{
    static cGfxSettings settings;
    return settings;
}

}  // namespace ulv
