/*
 * Keeps one global story-slot object that SetStorySlots replaces; passing null puts back a
 * built-in one that has zero slots and loads nothing.
 */
#include "modes/StorySlots.h"

namespace ulv {

namespace {

class cNoStorySlots : public cStorySlots {
public:
    int Count() const override { return 0; }
    bool Used(int) const override { return false; }
    std::string Summary(int) const override { return {}; }
    void StartNewStory(int) override {}
    bool Load(int) override { return false; }
};

cNoStorySlots g_standIn;
cStorySlots* g_slots = &g_standIn;

}  // namespace

cStorySlots& StorySlots()
{
    return *g_slots;
}

void SetStorySlots(cStorySlots* slots)
{
    g_slots = slots ? slots : &g_standIn;
}

}  // namespace ulv
