// Where the input devices get their raw input: the state of keyboard keys
// (named by the Windows virtual-key codes the key configuration stores) and
// of joysticks. The SDL backend takes one keyboard snapshot per frame; a
// scripted source hands whole input words instead (headless runs).
#pragma once

#include <cstdint>
#include <memory>

namespace ulv {

// A joystick read: axes 0..65535 (centre 32767), pressed buttons as bits.
struct JoyState {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Fixes the input of this frame (keyboard snapshot, joystick update).
    virtual void BeginFrame() {}
    // Whether the key of virtual-key code vk is down in this frame's snapshot.
    virtual bool KeyDown(int vk) const = 0;
    // Reads joystick `index`: raw numbering (button i = bit i, hat 0 folded
    // into the stick) when `raw`, else the fixed layout, which any game
    // controller also offers. False when there is no such joystick.
    virtual bool ReadJoystick(int index, bool raw, JoyState& out) = 0;
    // A source that supplies the frame's words directly returns them here;
    // the key tables are then bypassed.
    virtual bool Words(uint16_t& direction, uint16_t& buttons)
    {
        (void)direction;
        (void)buttons;
        return false;
    }
};

// Nothing pressed, no joysticks (headless runs without a script).
std::unique_ptr<InputBackend> CreateNullInput();
// Keyboard and joysticks through SDL (the video subsystem must be running
// for the keyboard).
std::unique_ptr<InputBackend> CreateSdlInput();

// Virtual-key codes the game uses.
namespace vk {
constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int Return = 13, Escape = 27, Space = 32, Shift = 16, Control = 17, Menu = 18;
}  // namespace vk

}  // namespace ulv
