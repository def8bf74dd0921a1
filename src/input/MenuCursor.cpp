/*
 * Maps a direction word onto a menu cursor. WrapCursor() steps one line with wrap-around.
 * ListCursor() steps by lines or pages, clamps at both ends and drags the scroll so the cursor
 * stays in view.
 */
#include "input/MenuCursor.h"

#include "input/InputDevice.h"

#include <algorithm>

namespace ulv {

bool WrapCursor(uint16_t dir, int count, int32_t& cursor)
{
    if (count <= 0) return false;
    if (dir & kDirUp) {
        // Adding count - 1 instead of subtracting 1 keeps the remainder non-negative: cursor 0 of
        // 5 becomes 4.
        cursor = (cursor + count - 1) % count;
        return true;
    }
    if (dir & kDirDown) {
        cursor = (cursor + 1) % count;
        return true;
    }
    return false;
}

bool ListCursor(uint16_t dir, int count, int rows, bool pages, int32_t& cursor, int32_t& scroll)
{
    const int32_t before = cursor;
    if (dir & kDirUp) cursor = std::max(0, cursor - 1);
    if (dir & kDirDown) cursor = std::min(count - 1, cursor + 1);
    if (pages && (dir & kDirLeft)) cursor = std::max(0, cursor - rows);
    if (pages && (dir & kDirRight)) cursor = std::min(count - 1, cursor + rows);
    cursor = std::max(cursor, 0);
    // The scroll moves only as far as needed, e.g. cursor 9 with 5 rows keeps scroll within 5..9.
    scroll = std::clamp(scroll, cursor - rows + 1, cursor);
    return cursor != before;
}

}  // namespace ulv
