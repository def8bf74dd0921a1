#include "modes/TitleSlots.h"

namespace ulv {

namespace {

class cNoTitleSlots : public cTitleSlots {
public:
    int Count() const override { return 0; }
    bool Used(int) const override { return false; }
    std::string Summary(int) const override { return {}; }
    void StartNewStory(int) override {}
    bool Load(int) override { return false; }
};

cNoTitleSlots g_standIn;
cTitleSlots* g_slots = &g_standIn;

}  // namespace

cTitleSlots& TitleSlots()
{
    return *g_slots;
}

void SetTitleSlots(cTitleSlots* slots)
{
    g_slots = slots ? slots : &g_standIn;
}

}  // namespace ulv
