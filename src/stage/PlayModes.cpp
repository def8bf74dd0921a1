/*
 * Provides the do-nothing game modes as one function-local static instance: no story stage, an
 * empty give-up, and restarts that report success.
 */
#include "stage/PlayModes.h"

namespace ulv {

namespace {

class cNoPlayModes final : public cPlayModes {
public:
    std::optional<cStoryStage> StoryStage() const override { return std::nullopt; }
    void GiveUp() override {}
    bool StartFreeAgain(const std::string&, bool, bool) override { return true; }
};

}  // namespace

cPlayModes& NoPlayModes()
{
    static cNoPlayModes modes;
    return modes;
}

}  // namespace ulv
