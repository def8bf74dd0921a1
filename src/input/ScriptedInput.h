// Input read from a script instead of devices (headless runs, --input FILE).
// One line per change: "frame direction-word button-word", the words in
// decimal or 0x hex (direction bits 1 left, 2 right, 4 up, 8 down; button
// bit i = button i + 1). The words hold from that frame until the next line.
// Frames count polls from 0. '#' starts a comment; blank lines are skipped.
#pragma once

#include "platform/InputBackend.h"

#include <string>
#include <vector>

namespace ulv {

struct cScriptChange {
    int64_t nFrame = 0;
    uint16_t wDir = 0;
    uint16_t wButton = 0;
};

class cScriptedInput final : public InputBackend {
public:
    // Parses the text; bad lines are reported (with their number) and skipped.
    explicit cScriptedInput(const std::string& text);
    // Reads the file; false (with a report line) when it cannot be read.
    static bool FromFile(const std::string& path, std::unique_ptr<cScriptedInput>& out);

    bool KeyDown(int) const override { return false; }
    bool ReadJoystick(int, bool, JoyState&) override { return false; }
    // The words of the next frame (each call is one frame).
    bool Words(uint16_t& direction, uint16_t& buttons) override;

    const std::vector<cScriptChange>& Changes() const { return m_changes; }
    int Errors() const { return m_errors; }

private:
    std::vector<cScriptChange> m_changes;
    size_t m_next = 0;
    int64_t m_frame = 0;
    uint16_t m_dir = 0;
    uint16_t m_button = 0;
    int m_errors = 0;
};

}  // namespace ulv
