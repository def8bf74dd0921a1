// One player's input device: four direction bits and eight button bits read
// once per frame from the keyboard and joysticks (fixed keys or the key
// configuration), with what menus and game logic derive from them: key
// repeat, the press-once filter, the run-length history of both words, and
// the state lists the key conditions of flows match against.
#pragma once

#include "input/KeyConfig.h"
#include "platform/InputBackend.h"

#include <array>
#include <cstdint>

namespace ulv {

// Direction bits and the button bits.
constexpr uint16_t kDirLeft = 1, kDirRight = 2, kDirUp = 4, kDirDown = 8;

constexpr int kHistoryRuns = 32;
constexpr int kStateRuns = 32;
constexpr int kDirStates = 10;     // neutral, the eight exact directions, any direction
constexpr int kButtonStates = 9;   // no button, buttons 1..8
constexpr int kStateKeys = kDirStates + kButtonStates;
// Exact direction words of the direction states 0..8 (state 9: any direction).
constexpr uint16_t kDirStateWords[9] = {0, 1, 2, 4, 8, 5, 9, 6, 10};

struct cHistoryRun {
    uint16_t nValue = 0;
    uint32_t nFrames = 0;
};

struct cStateRun {
    int32_t nState = 0;
    int32_t nFrames = 0;
};
using cStateList = std::array<cStateRun, kStateRuns>;  // newest first

// A key's state at some frame in the past, as the key conditions see it.
struct cKeyMoment {
    bool pressed = false;
    int32_t held = 0;        // frames it had been in that state by then
    bool heldBefore = false;  // an earlier run of the other state is on record
};

class cInputDevice {
public:
    cInputDevice() { SetDefaultJoyMasks(); }

    uint16_t wDir = 0;
    uint16_t wButton = 0;
    uint16_t wPrevDir = 0;
    std::array<std::array<cHistoryRun, kHistoryRuns>, 2> vHistory{};
    std::array<int32_t, 2> nHistoryPos{};
    std::array<cStateList, kStateKeys> vState{};
    int32_t nDirNo = 5;
    int32_t nRepeatH = 0;
    int32_t nRepeatV = 0;
    int32_t nRepeatDelay = 18;
    int32_t nRepeatInterval = 6;
    int32_t bPressOnce = 0;
    std::array<uint16_t, 8> vJoyMask{};
    // Per joystick: last poll succeeded, frames until a failed one is tried again.
    std::array<int32_t, kMaxJoysticks> bJoyPresent{};
    std::array<int32_t, kMaxJoysticks> nJoyCountdown{};

    // Fixed mapping: joystick `joy` and the cursor keys with Z X C V A S D F.
    // sources: bit 0 joystick, bit 1 keyboard. Nothing when the configuration is in use.
    void PollFixed(InputBackend& in, const cKeyConfig& cfg, int joy, int sources, int repoll);
    // The key configuration (one player). Nothing when it is not in use.
    void PollConfig(InputBackend& in, const cKeyConfig& cfg, int repoll);
    // Takes the frame's words as they stand (scripted input, replays).
    void SetWords(uint16_t dir, uint16_t buttons);

    void ApplyRepeat();
    // mask 0 means all eight buttons.
    void PressOnce(uint16_t mask);

    void RecordHistory();
    // The word held k frames ago (block 0 directions, 1 buttons).
    uint16_t HeldAgo(int block, uint32_t k) const;
    void UpdateStateLists();
    // Key 0..18 (direction states, then button states) `framesAgo` frames back.
    cKeyMoment KeyAt(int key, int64_t framesAgo) const;
    // Index 0..9 of the direction state the direction word is in (0 when the
    // word is none of the exact directions, e.g. left and right together).
    int InputDirIndex() const;

    static int DirNumber(uint16_t dir);
    void Reset();
    void ClearButtons() { wButton = 0; }
    void ClearHistory();
    void ClearStateLists() { vState = {}; }
    void SetRepeat(int delay, int interval);
    void SetDefaultJoyMasks();

private:
    // Polls joystick n (or skips it while its countdown runs); true with the
    // state when it was read.
    bool PollJoystick(InputBackend& in, int n, bool raw, int repoll, JoyState& out);
};

}  // namespace ulv
