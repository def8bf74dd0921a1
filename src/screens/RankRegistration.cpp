/*
 * Moves one result screen through its phases as the caller reports button presses, the end of name
 * entry, the registration and the closing of the ranking display. Each call returns the Action the
 * caller carries out next. Calls that do not fit the current phase return None.
 */
#include "screens/RankRegistration.h"

namespace ulv {

void cRankRegistration::Start(bool eligible, int nameMode)
{
    m_phase = Phase::Result;
    m_eligible = eligible;
    m_registered = false;
    // Modes outside 0..3 ask for the name by hand, as mode 0 does.
    m_mode = nameMode >= NAME_MANUAL_ASK && nameMode <= NAME_AUTO_FIXED ? nameMode : NAME_MANUAL_ASK;
}

cRankRegistration::Action cRankRegistration::Begin()
{
    // Modes that do not ask for a name leave the phase unchanged; the caller registers and then
    // calls Registered.
    if (AsksName()) {
        m_phase = Phase::Naming;
        return Action::AskName;
    }
    return Action::Register;
}

cRankRegistration::Action cRankRegistration::PressF3()
{
    if (!OffersF3()) return Action::None;
    return Begin();
}

cRankRegistration::Action cRankRegistration::Close()
{
    if (m_phase != Phase::Result) return Action::None;
    // In the automatic modes, closing an eligible result that is not yet registered registers it
    // instead of leaving.
    if (Automatic() && m_eligible && !m_registered) return Begin();
    m_phase = Phase::Left;
    return Action::Leave;
}

cRankRegistration::Action cRankRegistration::NameEntered(bool ok)
{
    if (m_phase != Phase::Naming) return Action::None;
    if (ok) return Action::Register;
    if (Automatic()) {
        m_phase = Phase::Left;
        return Action::Leave;
    }
    m_phase = Phase::Result;
    return Action::None;
}

void cRankRegistration::Registered()
{
    m_registered = true;
    m_phase = Phase::Showing;
}

cRankRegistration::Action cRankRegistration::DisplayClosed()
{
    if (m_phase != Phase::Showing) return Action::None;
    if (Automatic()) {
        m_phase = Phase::Left;
        return Action::Leave;
    }
    m_phase = Phase::Result;
    return Action::None;
}

}  // namespace ulv
