#include "modes/TitleSlots.h"

#include "data/PlayRecord.h"
#include "data/SystemData.h"

namespace ulv {

namespace {

cPlayRecordSlots g_recordSlots;
cTitleSlots* g_slots = &g_recordSlots;

}  // namespace

void cPlayRecordSlots::Refresh()
{
    if (Count() > 0) ScanStorySlots();
}

int cPlayRecordSlots::Count() const
{
    return SystemData().bSaveSlots ? kStorySlots : 0;
}

bool cPlayRecordSlots::Used(int slot) const
{
    return slot >= 0 && slot < kStorySlots && StorySlots().used[static_cast<size_t>(slot)] != 0;
}

std::string cPlayRecordSlots::Summary(int slot) const
{
    std::string text = StorySlots().DateText(slot);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void cPlayRecordSlots::StartNewStory(int slot)
{
    cPlayRecord& rec = PlayRecord();
    rec.ResetForNewGame(PLAYKIND_STORY);
    if (slot >= 0 && slot < kStorySlots) {
        rec.nSaveSlot = slot;
        rec.bAutoSave = 1;
    }
}

bool cPlayRecordSlots::Load(int slot)
{
    return LoadStory(slot);
}

cTitleSlots& TitleSlots()
{
    return *g_slots;
}

void SetTitleSlots(cTitleSlots* slots)
{
    g_slots = slots ? slots : &g_recordSlots;
}

}  // namespace ulv
