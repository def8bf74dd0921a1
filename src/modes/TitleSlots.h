// What the title needs from the story's save slots and the play record: the
// slots and their summaries, starting a new story in a slot, and loading a
// saved one. The play record provides the real slots; until it is part of
// the game a stand-in with no slots is used, so a new story starts at once
// and there is nothing to continue.
#pragma once

#include <string>

namespace ulv {

class cTitleSlots {
public:
    virtual ~cTitleSlots() = default;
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

// The slots the title uses.
cTitleSlots& TitleSlots();
// Replaces them (nullptr restores the stand-in); the caller keeps ownership.
void SetTitleSlots(cTitleSlots* slots);

}  // namespace ulv
