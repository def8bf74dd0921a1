// What the story's save slots hold, as the slot lists show them: a slot is
// free (no file), used (its story reads) or damaged (a file that does not
// read). A damaged slot stays in the list with its reason, so the player
// sees it and every other slot stays reachable.
#pragma once

#include "data/PlayRecord.h"

#include <string>
#include <vector>

namespace ulv {

enum class SlotState { Free, Used, Damaged };

struct cSaveSlotInfo {
    SlotState state = SlotState::Free;
    SavedTime saved{};
    // For a damaged slot: why it cannot be continued (CP932).
    std::string problem;
};

// Reads one story slot (0..98) into a scratch record, never into the live
// one; a slot outside the list is free.
cSaveSlotInfo ScanSaveSlot(int slot);
// All 99 slots.
std::vector<cSaveSlotInfo> ScanSaveSlots();
// "%04d/%02d/%02d %02d:%02d" of a used slot's save.
std::string SlotDateText(const SavedTime& t);

}  // namespace ulv
