/*
 * Defaults, loads and saves the twelve-entry key configuration. Describe() lists the fields in
 * their on-file order, and the record field-block reader and writer use that list for both
 * FromBytes() and ToBytes(). Load() and Save() wrap those with whole-file reading and atomic
 * writing at a resolved path. A read goes into a fresh object that replaces *this only once it has
 * been read and its counts clamped; a failed read leaves the defaults rather than a half-read
 * configuration.
 */
#include "input/KeyConfig.h"

#include "core/Report.h"
#include "platform/FileSystem.h"
#include "platform/InputBackend.h"

#include <algorithm>

namespace ulv {

namespace {

// Field names per entry in Describe() order (device, code, reserved); row i names the fields of
// vEntry[i].
const char* const kEntryNames[kKeyConfigEntries][3] = {
    {"left.nDevice", "left.nCode", "left.nReserved"},
    {"right.nDevice", "right.nCode", "right.nReserved"},
    {"up.nDevice", "up.nCode", "up.nReserved"},
    {"down.nDevice", "down.nCode", "down.nReserved"},
    {"button1.nDevice", "button1.nCode", "button1.nReserved"},
    {"button2.nDevice", "button2.nCode", "button2.nReserved"},
    {"button3.nDevice", "button3.nCode", "button3.nReserved"},
    {"button4.nDevice", "button4.nCode", "button4.nReserved"},
    {"button5.nDevice", "button5.nCode", "button5.nReserved"},
    {"button6.nDevice", "button6.nCode", "button6.nReserved"},
    {"button7.nDevice", "button7.nCode", "button7.nReserved"},
    {"button8.nDevice", "button8.nCode", "button8.nReserved"},
};

// Cursor keys, then Z X C V A S D F.
constexpr uint16_t kDefaultCodes[kKeyConfigEntries] = {vk::Left, vk::Right, vk::Up, vk::Down, 'Z', 'X',
                                                       'C',      'V',       'A',    'S',      'D', 'F'};

}  // namespace

// The order of these calls is the order of the block: twelve entries of three fields, then the
// three counts.
void cKeyConfig::Describe(cFieldList& f)
{
    for (int i = 0; i < kKeyConfigEntries; ++i) {
        f.Field(kEntryNames[i][0], vEntry[i].nDevice);
        f.Field(kEntryNames[i][1], vEntry[i].nCode);
        f.Field(kEntryNames[i][2], vEntry[i].nReserved);
    }
    f.Field("nEntries", nEntries);
    f.Field("nJoysticks", nJoysticks);
    f.Field("bUse", bUse);
}

void cKeyConfig::SetDefaults()
{
    for (int i = 0; i < kKeyConfigEntries; ++i) vEntry[i] = {kKeyboardDevice, kDefaultCodes[i], 0};
    nEntries = kKeyConfigEntries;
    nJoysticks = 1;
    bUse = 0;
}

bool cKeyConfig::FromBytes(std::span<const uint8_t> bytes)
{
    // Input shorter than the fixed block gives the defaults; longer input is cut to its first
    // kKeyConfigBytes bytes below, so trailing bytes are ignored.
    if (bytes.size() < static_cast<size_t>(kKeyConfigBytes)) {
        SetDefaults();
        return false;
    }
    // Reading into a separate object keeps *this unchanged until the whole block has been read and
    // checked.
    cKeyConfig fresh;
    ByteReader r(bytes.first(static_cast<size_t>(kKeyConfigBytes)));
    if (!ReadFieldBlock(fresh, r)) {
        SetDefaults();
        return false;
    }
    // Out-of-range counts are kept within range rather than refused, with a report line: nEntries
    // 20 becomes 12, and -3 becomes 0.
    if (fresh.nEntries < 0 || fresh.nEntries > kKeyConfigEntries) {
        Report("KeyConfig.dat: %d entries in use, kept within 0..%d", fresh.nEntries, kKeyConfigEntries);
        fresh.nEntries = std::clamp(fresh.nEntries, 0, kKeyConfigEntries);
    }
    if (fresh.nJoysticks < 0 || fresh.nJoysticks > kMaxJoysticks) {
        Report("KeyConfig.dat: %d joysticks, kept within 0..%d", fresh.nJoysticks, kMaxJoysticks);
        fresh.nJoysticks = std::clamp(fresh.nJoysticks, 0, kMaxJoysticks);
    }
    *this = fresh;
    return true;
}

std::vector<uint8_t> cKeyConfig::ToBytes() const
{
    ByteWriter w;
    WriteFieldBlock(*this, w);
    return std::move(w.Data());
}

bool cKeyConfig::Load(const std::string& cp932Path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ResolvePath(cp932Path), bytes, 4096)) {
        // An absent file is the usual case; anything else is named.
        if (ReadErrorText() != "missing")
            Report("KeyConfig.dat could not be read (%s): the default keys are used", ReadErrorText().c_str());
        // FromBytes() is never reached on this path, so the defaults are set here.
        SetDefaults();
        return false;
    }
    // FromBytes() has already set the defaults when it fails, so only the report line is added
    // here.
    if (!FromBytes(bytes)) {
        Report("KeyConfig.dat is %zu bytes, not %d: the default keys are used", bytes.size(), kKeyConfigBytes);
        return false;
    }
    return true;
}

bool cKeyConfig::Save(const std::string& cp932Path) const
{
    return WriteFileAtomic(ResolvePath(cp932Path), ToBytes());
}

}  // namespace ulv
