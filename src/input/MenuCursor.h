// How the direction word moves the cursor of a menu: a short menu wraps
// round, a long list stops at its ends and scrolls to keep the cursor in
// view.
#pragma once

#include <cstdint>

namespace ulv {

// Up and down over `count` lines, wrapping; true when it moved.
bool WrapCursor(uint16_t dir, int count, int32_t& cursor);

// Up and down one line (and, with `pages`, left and right a page of `rows`
// lines) over `count` lines without wrapping; `scroll`, the first line in
// view, follows the cursor. True when the cursor moved.
bool ListCursor(uint16_t dir, int count, int rows, bool pages, int32_t& cursor, int32_t& scroll);

}  // namespace ulv
