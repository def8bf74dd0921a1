/*
 * Turns each frame's keyboard and joystick state into a four-bit direction word, an eight-bit
 * button word and nDirNo. The words come from the fixed keys, the key configuration or SetWords.
 * ApplyRepeat and PressOnce then clear bits in those words, so later readers see the filtered
 * values. RecordHistory keeps a ring of runs per word, and UpdateStateLists keeps newest-first
 * runs per key for KeyAt. Frame counters stop at their maximum instead of wrapping.
 */
#include "input/InputDevice.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// An axis value at or below kStickLow counts as left/up, above kStickHigh as right/down, and
// anything between as centred.
constexpr uint32_t kStickLow = 10000;   // left/up at or below
constexpr uint32_t kStickHigh = 55534;  // right/down above

// The fixed keyboard buttons: Z X C V A S D F.
constexpr int kFixedButtonKeys[8] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

template <class T>
void Grow(T& count)
{
    if (count < std::numeric_limits<T>::max()) ++count;
}

// An unchanged state lengthens the newest run. A new state shifts every run one older, dropping
// the last, and starts at one frame.
void Update(cStateList& list, int32_t state)
{
    if (state == list[0].nState) {
        Grow(list[0].nFrames);
        return;
    }
    std::move_backward(list.begin(), list.end() - 1, list.end());
    list[0] = {state, 1};
}

}  // namespace

// Left beats right and up beats down. Nothing gives 5, left 4, right 6, up 2, down 8, left with up
// 1, and right with down 9.
int cInputDevice::DirNumber(uint16_t dir)
{
    int n = 5;
    if (dir & kDirLeft) n -= 1;
    else if (dir & kDirRight) n += 1;
    if (dir & kDirUp) n -= 3;
    else if (dir & kDirDown) n += 3;
    return n;
}

bool cInputDevice::PollJoystick(InputBackend& in, int n, bool raw, int repoll, JoyState& out)
{
    size_t i = static_cast<size_t>(n);
    // A joystick that failed is tried again once its countdown has run out.
    if (!bJoyPresent[i] && --nJoyCountdown[i] > 0) return false;
    if (in.ReadJoystick(n, raw, out)) {
        bJoyPresent[i] = 1;
        return true;
    }
    bJoyPresent[i] = 0;
    // After a failure, the next 2 x repoll - 1 calls skip the stick. With the countdown at 0, as
    // at start, it is read at once.
    nJoyCountdown[i] = 2 * repoll;
    return false;
}

void cInputDevice::PollFixed(InputBackend& in, const cKeyConfig& cfg, int joy, int sources, int repoll)
{
    if (cfg.bUse) return;
    // When the backend supplies both words they stand, and only nDirNo is worked out from them.
    if (in.Words(wDir, wButton)) {
        nDirNo = DirNumber(wDir);
        return;
    }
    in.BeginFrame();
    bool joyDir = false, joyButton = false;
    JoyState js;
    // The stick is polled even when source bit 0 is off, so its retry countdown keeps running; its
    // state is used only when the bit is on.
    if (joy >= 0 && joy < kMaxJoysticks && PollJoystick(in, joy, false, repoll, js) && (sources & 1)) {
        wDir = 0;
        if (js.x <= kStickLow) wDir |= kDirLeft;
        else if (js.x > kStickHigh) wDir |= kDirRight;
        if (js.y <= kStickLow) wDir |= kDirUp;
        else if (js.y > kStickHigh) wDir |= kDirDown;
        nDirNo = DirNumber(wDir);
        wButton = 0;
        for (int b = 0; b < 8; ++b)
            if (js.buttons & vJoyMask[static_cast<size_t>(b)]) wButton |= static_cast<uint16_t>(1u << b);
        joyDir = wDir != 0;
        joyButton = wButton != 0;
    }
    // The keyboard sets the direction only when the stick gave none, and the buttons only when the
    // stick pressed none.
    if (!(sources & 2)) return;
    if (!joyDir) {
        // Opposite keys may both be down; the number counts both.
        wDir = 0;
        nDirNo = 5;
        if (in.KeyDown(vk::Left)) wDir |= kDirLeft, nDirNo -= 1;
        if (in.KeyDown(vk::Right)) wDir |= kDirRight, nDirNo += 1;
        if (in.KeyDown(vk::Up)) wDir |= kDirUp, nDirNo -= 3;
        if (in.KeyDown(vk::Down)) wDir |= kDirDown, nDirNo += 3;
    }
    if (joyButton) return;
    wButton = 0;
    for (int b = 0; b < 8; ++b)
        if (in.KeyDown(kFixedButtonKeys[b])) wButton |= static_cast<uint16_t>(1u << b);
}

void cInputDevice::PollConfig(InputBackend& in, const cKeyConfig& cfg, int repoll)
{
    if (!cfg.bUse) return;
    if (in.Words(wDir, wButton)) {
        nDirNo = DirNumber(wDir);
        return;
    }
    in.BeginFrame();
    // Entries naming an unread or out-of-range joystick are never down.
    int joysticks = std::clamp(cfg.nJoysticks, 0, kMaxJoysticks);
    std::array<JoyState, kMaxJoysticks> js{};
    std::array<bool, kMaxJoysticks> read{};
    for (int j = 0; j < joysticks; ++j)
        read[static_cast<size_t>(j)] = PollJoystick(in, j, true, repoll, js[static_cast<size_t>(j)]);

    auto down = [&](const cKeyEntry& e) {
        if (e.nDevice == kKeyboardDevice) return in.KeyDown(e.nCode);
        if (e.nDevice < 0 || e.nDevice >= joysticks || !read[static_cast<size_t>(e.nDevice)]) return false;
        const JoyState& s = js[static_cast<size_t>(e.nDevice)];
        // The entry code is tested both as a stick direction and as a mask of joystick buttons.
        bool stick = (e.nCode == kStickLeft && s.x <= kStickLow) || (e.nCode == kStickRight && s.x > kStickHigh) ||
                     (e.nCode == kStickUp && s.y <= kStickLow) || (e.nCode == kStickDown && s.y > kStickHigh);
        return stick || (e.nCode & s.buttons) != 0;
    };
    wDir = 0;
    wButton = 0;
    nDirNo = 5;
    // Entries 0 to 3 are left, right, up and down; from entry 4 on, entry i sets button bit i-4.
    if (down(cfg.vEntry[0])) wDir |= kDirLeft, nDirNo -= 1;
    else if (down(cfg.vEntry[1])) wDir |= kDirRight, nDirNo += 1;
    if (down(cfg.vEntry[2])) wDir |= kDirUp, nDirNo -= 3;
    else if (down(cfg.vEntry[3])) wDir |= kDirDown, nDirNo += 3;
    int entries = std::clamp(cfg.nEntries, 0, kKeyConfigEntries);
    for (int i = 4; i < entries; ++i)
        if (down(cfg.vEntry[i])) wButton |= static_cast<uint16_t>(1u << (i - 4));
}

void cInputDevice::SetWords(uint16_t dir, uint16_t buttons)
{
    wDir = dir;
    wButton = buttons;
    nDirNo = DirNumber(dir);
}

void cInputDevice::ApplyRepeat()
{
    // wPrevDir shifts in the raw bits each frame, so last is the previous frame's input before any
    // clearing.
    uint16_t cur = wDir & 15;
    uint16_t last = wPrevDir & 15;
    wPrevDir = static_cast<uint16_t>((wPrevDir << 4) | cur);
    // A change on an axis resets its counter and lets the bits through. A steady axis shows only
    // from the delay, then every interval. With delay 18 and interval 6, a held key shows on its
    // first frame and at counts 18, 24, 30 and so on; an interval of 0 or less shows every frame
    // from the delay.
    auto axis = [&](uint16_t bits, int32_t& counter) {
        if ((cur & bits) != (last & bits)) {
            counter = 0;
            return;
        }
        Grow(counter);
        bool repeat = counter >= nRepeatDelay && (nRepeatInterval <= 0 || counter % nRepeatInterval == 0);
        if (!repeat) wDir = static_cast<uint16_t>(wDir & ~bits);
    };
    axis(kDirLeft | kDirRight, nRepeatH);
    axis(kDirUp | kDirDown, nRepeatV);
}

void cInputDevice::PressOnce(uint16_t mask)
{
    // The first frame with a masked button down passes the presses and sets bPressOnce. While any
    // masked button stays down the masked bits are cleared, and a frame with none down clears the
    // flag.
    uint16_t m = mask ? mask : 0xFF;
    bool anyAtStart = (wButton & m) != 0;
    for (int b = 0; b < 8; ++b) {
        uint16_t bit = static_cast<uint16_t>(1u << b);
        if (!(m & bit)) continue;
        if (bPressOnce && (wButton & bit)) wButton = static_cast<uint16_t>(wButton & ~bit);
        if ((wButton & bit) && !bPressOnce) {
            bPressOnce = 1;
            return;  // this frame's presses pass
        }
    }
    if (anyAtStart) wButton = static_cast<uint16_t>(wButton & ~m);
    else bPressOnce = 0;
}

void cInputDevice::RecordHistory()
{
    const uint16_t words[2] = {wDir, wButton};
    for (size_t b = 0; b < 2; ++b) {
        auto& runs = vHistory[b];
        int32_t& pos = nHistoryPos[b];
        // pos marks the ring's newest run. A changed word moves pos on and overwrites the oldest
        // run.
        cHistoryRun& newest = runs[static_cast<size_t>(pos)];
        if (newest.nValue == words[b]) {
            Grow(newest.nFrames);
            continue;
        }
        pos = (pos + 1) % kHistoryRuns;
        runs[static_cast<size_t>(pos)] = {words[b], 1};
    }
}

uint16_t cInputDevice::HeldAgo(int block, uint32_t k) const
{
    // Any nonzero block means buttons. If the newest run is value 3 for 5 frames, preceded by 0
    // for 10, then k 4 gives 3 and k 5..14 give 0. A 0-frame run was never written and ends the
    // walk.
    const auto& runs = vHistory[block == 0 ? 0 : 1];
    int p = nHistoryPos[block == 0 ? 0 : 1];
    uint64_t left = k;
    // The newest run covers the frames 0 .. length-1 ago, the one before it the
    // frames after those; further back than the record gives the oldest run.
    for (int s = 0; s < kHistoryRuns - 1; ++s) {
        const cHistoryRun& run = runs[static_cast<size_t>(p)];
        if (left < run.nFrames) break;
        int prev = (p + kHistoryRuns - 1) % kHistoryRuns;
        if (runs[static_cast<size_t>(prev)].nFrames == 0) break;
        left -= run.nFrames;
        p = prev;
    }
    return runs[static_cast<size_t>(p)].nValue;
}

void cInputDevice::UpdateStateLists()
{
    // The state is 1 while the direction word equals that exact word. State 9 is any direction,
    // state 10 is no button, and 11..18 are buttons 1..8.
    for (int d = 0; d < kDirStates - 1; ++d) Update(vState[static_cast<size_t>(d)], wDir == kDirStateWords[d]);
    Update(vState[kDirStates - 1], (wDir & 15) != 0);
    Update(vState[kDirStates], wButton == 0);
    for (int b = 0; b < 8; ++b) Update(vState[static_cast<size_t>(kDirStates + 1 + b)], (wButton >> b) & 1);
}

cKeyMoment cInputDevice::KeyAt(int key, int64_t framesAgo) const
{
    if (key < 0 || key >= kStateKeys || framesAgo < 0) return {};
    const cStateList& list = vState[static_cast<size_t>(key)];
    int64_t start = 0;
    for (int j = 0; j < kStateRuns; ++j) {
        int64_t n = list[static_cast<size_t>(j)].nFrames;
        if (n <= 0) break;
        // held is the run's length up to that moment: 2 frames ago in a newest run of 5 gives 3.
        // Past the record, the result is not pressed with held 0.
        if (framesAgo < start + n) {
            cKeyMoment m;
            m.pressed = list[static_cast<size_t>(j)].nState != 0;
            m.held = static_cast<int32_t>(std::min<int64_t>(start + n - framesAgo, INT32_MAX));
            m.heldBefore = j + 1 < kStateRuns && list[static_cast<size_t>(j + 1)].nFrames > 0;
            return m;
        }
        start += n;
    }
    return {};
}

int cInputDevice::InputDirIndex() const
{
    // 0 covers both neutral and a word matching no exact direction.
    for (int d = 0; d < kDirStates - 1; ++d)
        if ((wDir & 15) == kDirStateWords[d]) return d;
    return 0;
}

void cInputDevice::Reset()
{
    // Only the direction is reset; buttons, history and state lists stay.
    wDir = 0;
    nDirNo = 5;
}

void cInputDevice::ClearHistory()
{
    vHistory = {};
    nHistoryPos = {};
}

void cInputDevice::SetRepeat(int delay, int interval)
{
    nRepeatDelay = delay;
    nRepeatInterval = interval;
}

void cInputDevice::SetDefaultJoyMasks()
{
    // Button b defaults to joystick button bit b.
    for (int i = 0; i < 8; ++i) vJoyMask[static_cast<size_t>(i)] = static_cast<uint16_t>(1u << i);
}

}  // namespace ulv
