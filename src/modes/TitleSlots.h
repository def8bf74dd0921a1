// What the title needs from the story's save slots and the play record: the
// slots and their summaries, starting a new story in a slot, and loading a
// saved one. The game's own slots are the story save files of the play
// record; tests put their own in place.
#pragma once

#include <string>

namespace ulv {

class cTitleSlots {
public:
    virtual ~cTitleSlots() = default;
    // Reads which slots hold a story (when the slot list opens).
    virtual void Refresh() {}
    // The number of slots the project has (0: no save slots).
    virtual int Count() const = 0;
    virtual bool Used(int slot) const = 0;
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
    std::string Summary(int slot) const override;
    void StartNewStory(int slot) override;
    bool Load(int slot) override;
};

// The slots the title uses.
cTitleSlots& TitleSlots();
// Replaces them (nullptr restores the play record's); the caller keeps
// ownership.
void SetTitleSlots(cTitleSlots* slots);

}  // namespace ulv
