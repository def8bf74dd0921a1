/*
 * Backs the title's slot interface with the play record's story save files and keeps a replaceable
 * global pointer that TitleSlots() returns; SetTitleSlots swaps it and falls back to the built-in
 * instance on nullptr. Refresh caches one file scan, so Used, Damaged, Problem and Summary answer
 * from that cache and report false or an empty string for any slot outside it, including before
 * the first Refresh. StartNewStory and Load both finish by clearing the mode state to a fresh
 * story.
 */
#include "modes/TitleSlots.h"

#include "data/PlayRecord.h"
#include "data/SaveSlots.h"
#include "data/SystemData.h"
#include "modes/ModeState.h"

namespace ulv {

namespace {

cPlayRecordSlots g_recordSlots;
cTitleSlots* g_slots = &g_recordSlots;

}  // namespace

void cPlayRecordSlots::Refresh()
{
    // With no save slots the cache is emptied, so slots from an earlier scan stop answering as
    // used or damaged.
    if (Count() > 0) m_slots = ScanSaveSlots();
    else m_slots.clear();
}

int cPlayRecordSlots::Count() const
{
    return SystemData().bSaveSlots ? kStorySlots : 0;
}

bool cPlayRecordSlots::Used(int slot) const
{
    // A negative slot or one past the scanned list counts as unused rather than indexing out of
    // range.
    return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() &&
           m_slots[static_cast<size_t>(slot)].state == SlotState::Used;
}

bool cPlayRecordSlots::Damaged(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() &&
           m_slots[static_cast<size_t>(slot)].state == SlotState::Damaged;
}

std::string cPlayRecordSlots::Problem(int slot) const
{
    // The reason text is only given for a damaged slot; any other slot gives an empty string.
    return Damaged(slot) ? m_slots[static_cast<size_t>(slot)].problem : std::string();
}

std::string cPlayRecordSlots::Summary(int slot) const
{
    return Used(slot) ? SlotDateText(m_slots[static_cast<size_t>(slot)].saved) : std::string();
}

void cPlayRecordSlots::StartNewStory(int slot)
{
    cPlayRecord& rec = PlayRecord();
    rec.ResetForNewGame(PLAYKIND_STORY);
    // A new story starts without the best scores and the playthroughs of
    // any game the record held before.
    rec.nBestSum = 0;
    rec.nRecOpt20 = 0;
    // For slot -1 or any number outside the story slots, the save slot and auto-save stay as the
    // reset left them.
    if (slot >= 0 && slot < kStorySlots) {
        rec.nSaveSlot = slot;
        rec.bAutoSave = 1;
    }
    cModeState& modes = ModeState();
    // The whole mode state is replaced before the story kind is set, so nothing from a previous
    // mode carries into the new story.
    modes = cModeState{};
    modes.nRecordKind = PLAYKIND_STORY;
}

bool cPlayRecordSlots::Load(int slot)
{
    // A failed load leaves the mode state as it was.
    if (!LoadStory(slot)) return false;
    cModeState& modes = ModeState();
    modes = cModeState{};
    modes.nRecordKind = PLAYKIND_STORY;
    return true;
}

cTitleSlots& TitleSlots()
{
    return *g_slots;
}

void SetTitleSlots(cTitleSlots* slots)
{
    // Only the pointer is stored, so the replacement must stay alive while the title uses it.
    g_slots = slots ? slots : &g_recordSlots;
}

}  // namespace ulv
