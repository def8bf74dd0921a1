// The key configuration "user_data\KeyConfig.dat": twelve entries (left,
// right, up, down, buttons 1 to 8), each a device (joystick 0..N-1, or 8 for
// the keyboard) and a code (a virtual-key code, a stick direction or a
// joystick button mask); then the number of entries in use, the number of
// joysticks to poll and whether the configuration is used at all. The file is
// that structure as one 108-byte little-endian block with no header.
#pragma once

#include "data/Record.h"

#include <string>

namespace ulv {

constexpr int kKeyConfigEntries = 12;
constexpr int kKeyConfigBytes = 108;
constexpr int kKeyboardDevice = 8;
// Joysticks a configuration may poll (the system numbers at most 16).
constexpr int kMaxJoysticks = 16;
// Stick codes of a joystick entry.
constexpr uint16_t kStickLeft = 256, kStickRight = 512, kStickUp = 1024, kStickDown = 2048;

struct cKeyEntry {
    int32_t nDevice = kKeyboardDevice;
    uint16_t nCode = 0;
    uint16_t nReserved = 0;
};

class cKeyConfig : public cRecord {
public:
    cKeyConfig() { SetDefaults(); }

    cKeyEntry vEntry[kKeyConfigEntries];
    int32_t nEntries = kKeyConfigEntries;
    int32_t nJoysticks = 1;
    int32_t bUse = 0;

    void Describe(cFieldList& f) override;

    // Cursor keys and Z X C V A S D F, 12 entries, one joystick, not used.
    void SetDefaults();
    // Reads the file; a missing or short file gives the defaults (false).
    // Counts beyond the tables are clamped with a report line.
    bool Load(const std::string& cp932Path);
    bool Save(const std::string& cp932Path) const;
    // The same from and to bytes.
    bool FromBytes(std::span<const uint8_t> bytes);
    std::vector<uint8_t> ToBytes() const;

    int Entries() const { return nEntries; }
    int Joysticks() const { return nJoysticks; }
};

}  // namespace ulv
