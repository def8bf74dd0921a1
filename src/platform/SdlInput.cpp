// Keyboard and joysticks through SDL. The key configuration names keys by
// Windows virtual-key codes; a table maps them to SDL scancodes (positions
// on the keyboard, so a layout other than US keeps the same keys).
#include "platform/InputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace ulv {

namespace {

// Every key reads as up and there are no joysticks; BeginFrame and Words keep the base defaults.
class NullInput final : public InputBackend {
public:
    bool KeyDown(int) const override { return false; }
    bool ReadJoystick(int, bool, JoyState&) override { return false; }
};

// Virtual-key code -> up to two scancodes (left and right of a pair).
struct KeyMap {
    int vk;
    // kNone in b means the key has a single scancode.
    SDL_Scancode a;
    SDL_Scancode b;
};

constexpr SDL_Scancode kNone = SDL_SCANCODE_UNKNOWN;

// Keys outside the digit, letter and function-key ranges. These entries are applied last, so they
// override what the loops in BuildKeyTable wrote. The generic Shift, Control and Alt codes list
// both sides, so either key counts; the side-specific codes list one.
const KeyMap kFixedKeys[] = {
    {0x08, SDL_SCANCODE_BACKSPACE, kNone},   {0x09, SDL_SCANCODE_TAB, kNone},
    {0x0D, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {0x10, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}, {0x11, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    {0x12, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},     {0x13, SDL_SCANCODE_PAUSE, kNone},
    {0x14, SDL_SCANCODE_CAPSLOCK, kNone},    {0x1B, SDL_SCANCODE_ESCAPE, kNone},
    {0x20, SDL_SCANCODE_SPACE, kNone},       {0x21, SDL_SCANCODE_PAGEUP, kNone},
    {0x22, SDL_SCANCODE_PAGEDOWN, kNone},    {0x23, SDL_SCANCODE_END, kNone},
    {0x24, SDL_SCANCODE_HOME, kNone},        {0x25, SDL_SCANCODE_LEFT, kNone},
    {0x26, SDL_SCANCODE_UP, kNone},          {0x27, SDL_SCANCODE_RIGHT, kNone},
    {0x28, SDL_SCANCODE_DOWN, kNone},        {0x2D, SDL_SCANCODE_INSERT, kNone},
    {0x2E, SDL_SCANCODE_DELETE, kNone},      {0x6A, SDL_SCANCODE_KP_MULTIPLY, kNone},
    {0x6B, SDL_SCANCODE_KP_PLUS, kNone},     {0x6D, SDL_SCANCODE_KP_MINUS, kNone},
    {0x6E, SDL_SCANCODE_KP_PERIOD, kNone},   {0x6F, SDL_SCANCODE_KP_DIVIDE, kNone},
    {0xA0, SDL_SCANCODE_LSHIFT, kNone},      {0xA1, SDL_SCANCODE_RSHIFT, kNone},
    {0xA2, SDL_SCANCODE_LCTRL, kNone},       {0xA3, SDL_SCANCODE_RCTRL, kNone},
    {0xA4, SDL_SCANCODE_LALT, kNone},        {0xA5, SDL_SCANCODE_RALT, kNone},
    {0xBA, SDL_SCANCODE_SEMICOLON, kNone},   {0xBB, SDL_SCANCODE_EQUALS, kNone},
    {0xBC, SDL_SCANCODE_COMMA, kNone},       {0xBD, SDL_SCANCODE_MINUS, kNone},
    {0xBE, SDL_SCANCODE_PERIOD, kNone},      {0xBF, SDL_SCANCODE_SLASH, kNone},
    {0xC0, SDL_SCANCODE_GRAVE, kNone},       {0xDB, SDL_SCANCODE_LEFTBRACKET, kNone},
    {0xDC, SDL_SCANCODE_BACKSLASH, kNone},   {0xDD, SDL_SCANCODE_RIGHTBRACKET, kNone},
    {0xDE, SDL_SCANCODE_APOSTROPHE, kNone},  {0xE2, SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_INTERNATIONAL1},
};

std::array<std::array<SDL_Scancode, 2>, 256> BuildKeyTable()
{
    std::array<std::array<SDL_Scancode, 2>, 256> t;
    // Every code not set below maps to nothing, so KeyDown is false for it.
    for (auto& e : t) e = {kNone, kNone};
    for (int i = 0; i < 10; ++i) {
        // SDL numbers 1 to 9 before 0, so digit 0 is placed on its own: 0x30 gets SDL_SCANCODE_0
        // and 0x31 gets SDL_SCANCODE_1.
        t[static_cast<size_t>(0x30 + i)][0] = i == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1);
        t[static_cast<size_t>(0x60 + i)][0] = i == 0 ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1);
    }
    for (int i = 0; i < 26; ++i) t[static_cast<size_t>(0x41 + i)][0] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    for (int i = 0; i < 12; ++i) t[static_cast<size_t>(0x70 + i)][0] = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
    for (const KeyMap& k : kFixedKeys) t[static_cast<size_t>(k.vk)] = {k.a, k.b};
    return t;
}

uint32_t AxisToPos(Sint16 v)
{
    // Shifts SDL's signed -32768..32767 into 0..65535: -32768 gives 0, 0 gives 32768 and 32767
    // gives 65535.
    return static_cast<uint32_t>(static_cast<int>(v) + 32768);
}

class SdlInput final : public InputBackend {
public:
    SdlInput() : m_keys(BuildKeyTable())
    {
        // The keyboard state does not need these subsystems, so a failure here only turns
        // joysticks off.
        m_ok = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~SdlInput() override
    {
        for (auto& [i, d] : m_devices) Close(d);
        if (m_ok) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }

    void BeginFrame() override
    {
        int n = 0;
        const Uint8* state = SDL_GetKeyboardState(&n);
        // Copied because SDL's array changes as events are pumped, so every KeyDown in one frame
        // sees the same state. Before the first call the copy is empty and every key reads as up.
        m_snapshot.assign(state, state + n);
        if (m_ok) SDL_JoystickUpdate();
    }

    bool KeyDown(int vk) const override
    {
        if (vk < 0 || vk > 255) return false;
        // A key counts as down when either of its scancodes is down.
        for (SDL_Scancode s : m_keys[static_cast<size_t>(vk)])
            if (s != kNone && static_cast<size_t>(s) < m_snapshot.size() && m_snapshot[static_cast<size_t>(s)])
                return true;
        return false;
    }

    bool ReadJoystick(int index, bool raw, JoyState& out) override
    {
        if (!m_ok || index < 0 || index >= SDL_NumJoysticks()) return false;
        // operator[] makes an empty entry on first use, which Open then fills.
        Device& d = m_devices[index];
        if (!Open(index, d)) return false;
        // Reset to centred axes and no buttons before filling.
        out = {};
        // A game controller gives the fixed layout unless raw numbering is asked for; other
        // joysticks always give raw numbering.
        if (!raw && d.pad) {
            ReadPad(d.pad, out);
            return true;
        }
        // With fewer than two axes the stick stays centred.
        if (SDL_JoystickNumAxes(d.joy) >= 2) {
            out.x = AxisToPos(SDL_JoystickGetAxis(d.joy, 0));
            out.y = AxisToPos(SDL_JoystickGetAxis(d.joy, 1));
        }
        // Hat 0 counts as the stick.
        if (SDL_JoystickNumHats(d.joy) > 0) {
            Uint8 hat = SDL_JoystickGetHat(d.joy, 0);
            if (hat & SDL_HAT_LEFT) out.x = 0;
            if (hat & SDL_HAT_RIGHT) out.x = 65535;
            if (hat & SDL_HAT_UP) out.y = 0;
            if (hat & SDL_HAT_DOWN) out.y = 65535;
        }
        // Buttons past 31 cannot fit in the 32-bit word and are ignored.
        int buttons = std::min(SDL_JoystickNumButtons(d.joy), 32);
        for (int b = 0; b < buttons; ++b)
            if (SDL_JoystickGetButton(d.joy, b)) out.buttons |= 1u << b;
        return true;
    }

private:
    struct Device {
        SDL_Joystick* joy = nullptr;
        SDL_GameController* pad = nullptr;
    };

    static void Close(Device& d)
    {
        // When pad is set, joy came from the controller, and closing the controller also closes
        // that joystick, so only one close is made.
        if (d.pad) SDL_GameControllerClose(d.pad);
        else if (d.joy) SDL_JoystickClose(d.joy);
        d = {};
    }

    static bool Open(int index, Device& d)
    {
        // An attached device is reused; a detached or never-opened one is opened again.
        if (d.joy && SDL_JoystickGetAttached(d.joy)) return true;
        Close(d);
        if (SDL_IsGameController(index)) {
            d.pad = SDL_GameControllerOpen(index);
            if (d.pad) d.joy = SDL_GameControllerGetJoystick(d.pad);
        }
        // A controller that fails to open, or a device SDL does not treat as a controller, falls
        // back to the plain joystick.
        if (!d.joy) d.joy = SDL_JoystickOpen(index);
        return d.joy != nullptr;
    }

    // The fixed layout: left stick or pad for directions; A, B, X, Y, the
    // shoulders, Back and Start for buttons 1 to 8.
    static void ReadPad(SDL_GameController* pad, JoyState& out)
    {
        out.x = AxisToPos(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = AxisToPos(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        // The pad's directions override the stick and push it to the far end of the axis.
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = 0;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 65535;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = 0;
        if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 65535;
        static const SDL_GameControllerButton kButtons[8] = {
            SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y,            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_BACK,         SDL_CONTROLLER_BUTTON_START};
        // Entry i of the list sets bit i, so A is bit 0 and Start is bit 7.
        for (int i = 0; i < 8; ++i)
            if (SDL_GameControllerGetButton(pad, kButtons[i])) out.buttons |= 1u << i;
    }

    std::array<std::array<SDL_Scancode, 2>, 256> m_keys;
    std::vector<Uint8> m_snapshot;
    // Keyed by joystick index; each device stays open until destruction, or until it is found
    // detached and reopened.
    std::map<int, Device> m_devices;
    // Whether the joystick and controller subsystems started; checked again on destruction so that
    // only a started subsystem is shut down.
    bool m_ok = false;
};

}  // namespace

std::unique_ptr<InputBackend> CreateNullInput()
{
    return std::make_unique<NullInput>();
}

std::unique_ptr<InputBackend> CreateSdlInput()
{
    return std::make_unique<SdlInput>();
}

}  // namespace ulv
