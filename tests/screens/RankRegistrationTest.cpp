// The ranking registration of the result screen as a state machine: F3 in
// the manual modes, closing the screen in the automatic ones, the name
// asked for or fixed, one registration per stage.
#include "screens/RankRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace ulv {
namespace {

// Events: F F3, C confirm (close), N a name entered, X the name entry
// cancelled, D the ranking display closed. Actions: - none, A ask for the
// name, R register (the driver registers at once), L leave.
std::string Drive(cRankRegistration& reg, const std::string& events, int& registered)
{
    std::string actions;
    for (char e : events) {
        cRankRegistration::Action a = cRankRegistration::Action::None;
        switch (e) {
        case 'F': a = reg.PressF3(); break;
        case 'C': a = reg.Close(); break;
        case 'N': a = reg.NameEntered(true); break;
        case 'X': a = reg.NameEntered(false); break;
        case 'D': a = reg.DisplayClosed(); break;
        }
        switch (a) {
        case cRankRegistration::Action::None: actions += '-'; break;
        case cRankRegistration::Action::AskName: actions += 'A'; break;
        case cRankRegistration::Action::Leave: actions += 'L'; break;
        case cRankRegistration::Action::Register:
            actions += 'R';
            ++registered;
            reg.Registered();
            break;
        }
    }
    return actions;
}

TEST(RankRegistration, EachModeRegistersOnceWhereItShould)
{
    struct Case {
        const char* name;
        int mode;
        bool eligible;
        const char* events;
        const char* actions;
        int registered;
    } cases[] = {
        {"mode 0: F3 asks the name, then the display", NAME_MANUAL_ASK, true, "FNDC", "AR-L", 1},
        {"mode 0: F3 twice registers once", NAME_MANUAL_ASK, true, "FNDFC", "AR--L", 1},
        {"mode 0: a cancelled name can be asked again", NAME_MANUAL_ASK, true, "FXFNDC", "A-AR-L", 1},
        {"mode 0: closing without F3 registers nothing", NAME_MANUAL_ASK, true, "C", "L", 0},
        {"mode 1: F3 registers the fixed name", NAME_MANUAL_FIXED, true, "FDC", "R-L", 1},
        {"mode 1: nothing placed, F3 does nothing", NAME_MANUAL_FIXED, false, "FC", "-L", 0},
        {"mode 2: F3 does nothing, closing asks the name", NAME_AUTO_ASK, true, "FCND", "-ARL", 1},
        {"mode 2: a cancelled name leaves unregistered", NAME_AUTO_ASK, true, "CX", "AL", 0},
        {"mode 3: closing registers with no dialog", NAME_AUTO_FIXED, true, "CD", "RL", 1},
        {"mode 3: nothing placed, closing leaves", NAME_AUTO_FIXED, false, "C", "L", 0},
        {"a mode outside 0..3 asks by hand", 7, true, "FNDC", "AR-L", 1},
        {"the display ignores confirm until it closes", NAME_MANUAL_FIXED, true, "FCDC", "R--L", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRankRegistration reg;
        reg.Start(c.eligible, c.mode);
        int registered = 0;
        EXPECT_EQ(Drive(reg, c.events, registered), c.actions);
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(reg.Current(), cRankRegistration::Phase::Left);
    }
}

TEST(RankRegistration, TheF3HintShowsOnlyWhileF3WouldRegister)
{
    cRankRegistration reg;
    reg.Start(true, NAME_MANUAL_FIXED);
    EXPECT_TRUE(reg.OffersF3());
    int registered = 0;
    Drive(reg, "F", registered);
    EXPECT_FALSE(reg.OffersF3());
    Drive(reg, "D", registered);
    EXPECT_FALSE(reg.OffersF3()) << "registered already";
    reg.Start(true, NAME_AUTO_FIXED);
    EXPECT_FALSE(reg.OffersF3());
    reg.Start(false, NAME_MANUAL_ASK);
    EXPECT_FALSE(reg.OffersF3());
}

}  // namespace
}  // namespace ulv
