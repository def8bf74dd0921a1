// The program's input devices (device 0 is the one the game reads), the key
// configuration they follow and the backend they read from. The frame driver
// polls once per frame; everything else reads the words polled then.
#pragma once

#include "input/InputDevice.h"
#include "input/KeyConfig.h"
#include "platform/InputBackend.h"

#include <memory>
#include <vector>

namespace ulv {

class cInputSystem {
public:
    // Frames a failed joystick waits is twice this.
    static constexpr int kRepollFrames = 60;

    explicit cInputSystem(std::unique_ptr<InputBackend> backend);

    void SetBackend(std::unique_ptr<InputBackend> backend) { m_backend = std::move(backend); }
    InputBackend& Backend() { return *m_backend; }

    cKeyConfig& KeyConfig() { return m_config; }
    // "user_data\KeyConfig.dat", or the defaults when it cannot be read.
    void LoadKeyConfig(const std::string& cp932Path = "user_data\\KeyConfig.dat");

    // Device n, created on first use.
    cInputDevice& Device(int n = 0);
    // Key repeat of every device, present and future.
    void SetRepeat(int delay, int interval);
    // A stage starts: every device forgets its key history and state lists,
    // so that no key condition matches the input of an earlier attempt.
    void ClearHistories();

    // The input point of a frame: device 0 from the configuration when it is
    // in use, else from joystick 0 and the fixed keys.
    void Poll();

private:
    std::unique_ptr<InputBackend> m_backend;
    cKeyConfig m_config;
    std::vector<cInputDevice> m_devices;
    int m_repeatDelay = 18;
    int m_repeatInterval = 6;
};

// The program's input system (a null backend until the start-up sets one).
cInputSystem& Input();

}  // namespace ulv
