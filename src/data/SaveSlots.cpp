/*
 * Classifies each story save slot for the slot lists by checking for its file and loading it into
 * a scratch play record, so a bad file never touches the live one. ScanSaveSlots walks every slot
 * and reports an unreachable folder only once.
 */
#include "data/SaveSlots.h"

#include "core/Report.h"
#include "data/GameText.h"
#include "platform/FileSystem.h"

#include <filesystem>

namespace ulv {

cSaveSlotInfo ScanSaveSlot(int slot, bool report)
{
    cSaveSlotInfo info;
    // A number outside 0..kStorySlots-1 returns the default info, a free slot.
    if (slot < 0 || slot >= kStorySlots) return info;
    const std::string path = StorySlotPath(slot);
    std::error_code ec;
    const bool there = std::filesystem::exists(ResolvePath(path), ec);
    if (ec) {
        // The folder cannot be looked into: the slot may hold a story, so it
        // is neither shown free nor offered for a new one.
        info.state = SlotState::Damaged;
        info.unreachable = true;
        info.problem = GameText("セーブデータを読み込めません");
        if (report) Report("story save %s cannot be looked at: %s", path.c_str(), ec.message().c_str());
        return info;
    }
    if (!there) return info;
    cPlayRecord fresh;
    uint32_t version = 0;
    if (LoadRecordFile(fresh, path, &version)) {
        info.state = SlotState::Used;
        info.saved = fresh.tmSaved;
        return info;
    }
    info.state = SlotState::Damaged;
    info.problem = g_bNewerFile ? GameText("新しいバージョンのセーブデータです")
                                : GameText("セーブデータが壊れています");
    // Written whatever `report` says; only the unreachable-folder line depends on it.
    Report("story save %s could not be read", path.c_str());
    return info;
}

std::vector<cSaveSlotInfo> ScanSaveSlots()
{
    std::vector<cSaveSlotInfo> slots;
    slots.reserve(kStorySlots);
    bool reported = false;
    for (int i = 0; i < kStorySlots; ++i) {
        slots.push_back(ScanSaveSlot(i, !reported));
        // After the first unreachable slot the rest are scanned with report false, giving one line
        // for the folder rather than one per slot.
        reported = reported || slots.back().unreachable;
    }
    return slots;
}

std::string SlotDateText(const SavedTime& t)
{
    return Format("%04d/%02d/%02d %02d:%02d", t[0], t[1], t[3], t[4], t[5]);
}

}  // namespace ulv
