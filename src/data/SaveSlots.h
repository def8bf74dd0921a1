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
    // Its folder could not be looked into: the slot may hold a story.
    bool unreachable = false;
};

// Reads one story slot (0..98) into a scratch record, never into the live
// one; a slot outside the list is free. A slot whose folder cannot be
// looked into counts as damaged (`report`: with a report line).
cSaveSlotInfo ScanSaveSlot(int slot, bool report = true);
// All 99 slots (a folder that cannot be looked into is reported once).
std::vector<cSaveSlotInfo> ScanSaveSlots();
// "%04d/%02d/%02d %02d:%02d" of a used slot's save.
std::string SlotDateText(const SavedTime& t);

}  // namespace ulv
