#include "data/SaveSlots.h"

#include "core/Report.h"
#include "data/GameText.h"
#include "platform/FileSystem.h"

#include <filesystem>

namespace ulv {

cSaveSlotInfo ScanSaveSlot(int slot)
{
    cSaveSlotInfo info;
    if (slot < 0 || slot >= kStorySlots) return info;
    const std::string path = StorySlotPath(slot);
    std::error_code ec;
    if (!std::filesystem::exists(ResolvePath(path), ec)) return info;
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
    Report("story save %s could not be read", path.c_str());
    return info;
}

std::vector<cSaveSlotInfo> ScanSaveSlots()
{
    std::vector<cSaveSlotInfo> slots;
    slots.reserve(kStorySlots);
    for (int i = 0; i < kStorySlots; ++i) slots.push_back(ScanSaveSlot(i));
    return slots;
}

std::string SlotDateText(const SavedTime& t)
{
    return Format("%04d/%02d/%02d %02d:%02d", t[0], t[1], t[3], t[4], t[5]);
}

}  // namespace ulv
