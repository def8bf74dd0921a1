// What the title needs from the story's save slots and the play record: the
// slots and their summaries, starting a new story in a slot, and loading a
// saved one. The game's own slots are the story save files of the play
// record; tests put their own in place.
#pragma once

#include "data/SaveSlots.h"

#include <string>
#include <vector>

namespace ulv {

class cTitleSlots {
public:
    virtual ~cTitleSlots() = default;
    // Reads which slots hold a story (when the slot list opens).
    virtual void Refresh() {}
    // The number of slots the project has (0: no save slots).
    virtual int Count() const = 0;
    virtual bool Used(int slot) const = 0;
    // A slot whose file is there but does not read: shown as damaged, never
    // loaded, and its reason is shown when it is chosen.
    virtual bool Damaged(int /*slot*/) const { return false; }
    virtual std::string Problem(int /*slot*/) const { return {}; }
    // One line about a used slot (CP932).
    virtual std::string Summary(int slot) const = 0;
    // The new-story reset of the play record; slot -1 saves nowhere.
    virtual void StartNewStory(int slot) = 0;
    // Loads the story of a used slot into the play record.
    virtual bool Load(int slot) = 0;
};

// The story slots of the play record: 99 slots when the project uses save
// slots, none otherwise.
class cPlayRecordSlots : public cTitleSlots {
public:
    void Refresh() override;
    int Count() const override;
    bool Used(int slot) const override;
    bool Damaged(int slot) const override;
    std::string Problem(int slot) const override;
    std::string Summary(int slot) const override;
    void StartNewStory(int slot) override;
    bool Load(int slot) override;

private:
    std::vector<cSaveSlotInfo> m_slots;
};

// The slots the title uses.
cTitleSlots& TitleSlots();
// Replaces them (nullptr restores the play record's); the caller keeps
// ownership.
void SetTitleSlots(cTitleSlots* slots);

}  // namespace ulv
