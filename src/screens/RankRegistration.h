// The registration of a ranking on the result screen, as a state machine
// without drawing: in the manual modes F3 registers while the result is
// shown, in the automatic modes closing the result does; the modes that
// ask for the name open the name entry first; a registration is followed
// by the ranking display, and a stage registers only once.
#pragma once

namespace ulv {

// The registration modes of the options ("手動登録（登録名入力）",
// "手動登録（登録名固定）", "自動登録（登録名入力）", "自動登録（登録名固定）").
enum NameMode : int { NAME_MANUAL_ASK = 0, NAME_MANUAL_FIXED = 1, NAME_AUTO_ASK = 2, NAME_AUTO_FIXED = 3 };

class cRankRegistration {
public:
    enum class Phase { Result, Naming, Showing, Left };
    // What the result screen does next.
    enum class Action { None, AskName, Register, Leave };

    // A new result screen: `eligible` when rankings are recorded for the
    // play kind and the stage's results placed somewhere.
    void Start(bool eligible, int nameMode);

    Action PressF3();
    // The confirm button closes the result screen.
    Action Close();
    // The name entry ended: with a name, or cancelled (nothing is
    // registered; in the automatic modes the screen is left).
    Action NameEntered(bool ok);
    // The caller did the registration (sound, insert, save): the ranking
    // display follows.
    void Registered();
    // The ranking display was closed.
    Action DisplayClosed();

    Phase Current() const { return m_phase; }
    bool Done() const { return m_registered; }
    bool Automatic() const { return m_mode == NAME_AUTO_ASK || m_mode == NAME_AUTO_FIXED; }
    bool AsksName() const { return m_mode == NAME_MANUAL_ASK || m_mode == NAME_AUTO_ASK; }
    // F3 is offered (the hint is shown) while it would register.
    bool OffersF3() const { return m_phase == Phase::Result && m_eligible && !m_registered && !Automatic(); }

private:
    Action Begin();

    Phase m_phase = Phase::Result;
    bool m_eligible = false;
    bool m_registered = false;
    int m_mode = NAME_MANUAL_ASK;
};

}  // namespace ulv
