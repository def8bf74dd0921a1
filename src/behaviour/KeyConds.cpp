// Key conditions: a flow's sequence of key patterns (a command input such as
// down, down-forward, forward + button) matched against the recent states of
// the character's input device.
#include "behaviour/Behaviour.h"

#include "input/InputDevice.h"

#include <algorithm>

namespace ulv {

namespace {

// Facing left, a relative key condition reads left as right: the direction
// entries 1<->2 (left, right), 5<->7 and 6<->8 (the diagonals) swap.
int Mirror(int key)
{
    switch (key) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 7;
    case 7: return 5;
    case 6: return 8;
    case 8: return 6;
    default: return key;
    }
}

// One pattern `ago` frames back. `hold` gets the hold length the sequence
// steps back by: the shortest held key for mode 0, the longest for the others.
bool TestPattern(const cKeyCond& kc, const cInputDevice& dev, int64_t ago, bool faceLeft, int64_t& hold)
{
    int holding = 0, failing = 0;
    int64_t shortest = INT64_MAX, longest = 0;
    const int keys = std::min<int>(kKeyCondKeys, static_cast<int>(kc.vKey.size()));
    for (int key = 0; key < keys; ++key) {
        const int want = kc.vKey[static_cast<size_t>(key)];
        if (want == 0) continue;
        const cKeyMoment m = dev.KeyAt(kc.bRelative && faceLeft ? Mirror(key) : key, ago);
        bool ok = false;
        if (want == 1) ok = m.pressed && (kc.bAnyHold ? m.held >= 1 : m.held >= kc.nMinHold && m.held <= kc.nMaxHold);
        else if (want == 2) ok = !m.pressed && m.heldBefore;
        if (!ok) {
            ++failing;
            continue;
        }
        ++holding;
        shortest = std::min<int64_t>(shortest, m.held);
        longest = std::max<int64_t>(longest, m.held);
    }
    switch (kc.nKeyMode) {
    case 0: hold = holding ? shortest : 0; return failing == 0;
    case 1: hold = longest; return holding >= 1;
    case 2: hold = longest; return holding == 1;
    default: return false;
    }
}

}  // namespace

bool cBehaviour::MatchKeySequence(cFlowChara& c, cFlowState& st)
{
    const cFlow& f = *st.pFlow;
    const cInputDevice& dev = m_host.InputDevice(c.PlayerNo());
    const bool faceLeft = c.Facing() == 0;
    const auto& conds = f.vKeyCond;
    int64_t ago = 0, hold = 0;
    if (!TestPattern(conds.back(), dev, ago, faceLeft, hold)) return false;
    if (f.bKeyRepeat && st.bKeyLast) return true;
    for (size_t i = conds.size() - 1; i-- > 0;) {
        ago += hold;
        int64_t found = 0;
        bool ok = TestPattern(conds[i], dev, ago, faceLeft, found);
        int steps = 0;
        while (!ok && steps < f.nKeyGap) {
            ++ago;
            ++steps;
            ok = TestPattern(conds[i], dev, ago, faceLeft, found);
        }
        if (!ok) return false;
        // Found only after stepping back: the inputs must still come in the
        // stated order, so the next pattern may not hold here as well.
        int64_t unused = 0;
        if (steps > 0 && !m_settings.bLooseKeyOrder && TestPattern(conds[i + 1], dev, ago, faceLeft, unused))
            return false;
        hold = found;
    }
    return true;
}

bool cBehaviour::CheckKeyConds(cFlowChara& c, cFlowState& st)
{
    const cFlow& f = *st.pFlow;
    if (f.vKeyCond.empty()) return true;
    const bool match = MatchKeySequence(c, st);
    if (f.bKeyRepeat) {
        st.bKeyLast = match;
        return match;
    }
    if (!match) {
        st.bKeyHeld = 0;
        return false;
    }
    if (st.bKeyHeld) {
        // Keys still held from the start: no other flow of the group may
        // start in this frame either.
        if (f.nTrigger == 0 && f.nGroup != 0) {
            cFlowSet& set = c.FlowSet();
            set.vGroupRunning[f.nGroup] = 1;
            set.vGroupEnded[f.nGroup] = 1;
            set.bGroupEndPending = 1;
        }
        return false;
    }
    st.bKeyHeld = 1;
    return true;
}

}  // namespace ulv
