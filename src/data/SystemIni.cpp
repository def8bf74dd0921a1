/*
 * Reads the System.ini start-up settings into a SYSTEMINIDATA. LoadSystemIni first fills the
 * defaults from the project's key table. It then parses the file into a copy with ParseSystemIni
 * and keeps that copy only when the reading is Accepted. Each entry goes through Apply, which
 * matches the key against the table's names by position, falling back to the built-in names. Apply
 * then stores the value through IntField, or as text for position 8. SystemIni() is the single
 * shared instance.
 */
#include "data/SystemIni.h"

#include "core/Report.h"
#include "platform/FileSystem.h"

#include <array>
#include <filesystem>
#include <limits>

namespace ulv {

namespace {

// Positions into the key table: 8 is the one text key and 9 is the one key SetSystemIniDefaults
// never takes from the table.
constexpr int kKeys = 10;
constexpr int kFreeStageKey = 8;
constexpr int kEnglishKey = 9;
// Bounds the entry loop. Once this many entries have been read, the reading stops as Accepted even
// without an "Exit" line or NUL.
constexpr int kMaxEntries = 10000;
// Keys and values were read into buffers of this size: anything longer ends
// the reading as the end of the file would.
constexpr size_t kMaxText = 2047;
// FreeStage is a path of 2 to 259 characters.
constexpr size_t kMinFreeStage = 2, kMaxFreeStage = 259;

// The names used for positions the project's table does not reach, for example all ten when the
// table is empty.
const std::array<const char*, kKeys> kBuiltInKeys = {"Direct3D",      "WindowMode",      "Bpp",     "VSync",
                                                     "D3D_FontCache", "DD_FontCache",    "DD_VideoStretch",
                                                     "ShowFps",       "FreeStage",       "English"};

// Maps positions 0..7 and 9 to their integer members. Position 8 (FreeStage) and any other number
// give nullptr, so every caller handles 8 before dereferencing.
int32_t* IntField(SYSTEMINIDATA& ini, int key)
{
    switch (key) {
    case 0: return &ini.Direct3D;
    case 1: return &ini.WindowMode;
    case 2: return &ini.Bpp;
    case 3: return &ini.VSync;
    case 4: return &ini.D3D_FontCache;
    case 5: return &ini.DD_FontCache;
    case 6: return &ini.DD_VideoStretch;
    case 7: return &ini.ShowFps;
    case kEnglishKey: return &ini.English;
    default: return nullptr;
    }
}

// The table's name when it has position i, otherwise the built-in one. The array read is
// unchecked, so i must stay below kKeys.
std::string KeyName(const std::vector<cIniKey>& keys, int i)
{
    return static_cast<size_t>(i) < keys.size() ? keys[static_cast<size_t>(i)].strKey : kBuiltInKeys[static_cast<size_t>(i)];
}

// The leading decimal number of a value (an optional sign, then digits; 0
// when there are none), kept within the 32-bit range.
int32_t LeadingNumber(const std::string& s)
{
    size_t i = 0;
    bool negative = false;
    // Only one leading sign is taken: "--5" reads as 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping at one past INT32_MAX keeps v from growing past int64 and still lets
        // "-2147483648" reach INT32_MIN. "99999999999" caps here and then becomes 2147483647
        // below.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) v = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The first position whose name equals the key wins, so a name repeated in the table only ever
// sets the earlier member. Unknown keys are ignored. A key repeated in the file keeps its last
// value, and a FreeStage value of the wrong length leaves the previous path.
void Apply(const std::string& key, const std::string& value, const std::vector<cIniKey>& keys, SYSTEMINIDATA& ini)
{
    for (int i = 0; i < kKeys; ++i) {
        if (key != KeyName(keys, i)) continue;
        if (i == kFreeStageKey) {
            if (value.size() >= kMinFreeStage && value.size() <= kMaxFreeStage) ini.FreeStage = value;
        } else {
            *IntField(ini, i) = LeadingNumber(value);
        }
        return;
    }
}

}  // namespace

SYSTEMINIDATA& SystemIni()
{
    static SYSTEMINIDATA ini;
    return ini;
}

void SetSystemIniDefaults(SYSTEMINIDATA& ini, const std::vector<cIniKey>& keys)
{
    // Reset to the struct's initialisers first, so positions the table lacks keep the built-in
    // defaults.
    ini = SYSTEMINIDATA{};
    for (int i = 0; i < kKeys && static_cast<size_t>(i) < keys.size(); ++i) {
        const cIniKey& k = keys[static_cast<size_t>(i)];
        if (i == kFreeStageKey) ini.FreeStage = k.strDefault;
        else if (i != kEnglishKey) *IntField(ini, i) = k.nDefault;
    }
    // English is off whatever the table says.
    ini.English = 0;
}

IniRead ParseSystemIni(std::string_view text, const std::vector<cIniKey>& keys, SYSTEMINIDATA& ini)
{
    size_t pos = 0;
    std::string key, value;
    for (int entry = 0; entry < kMaxEntries; ++entry) {
        key.clear();
        bool hasValue = false;
        for (;;) {
            // Running out of text before an "Exit" line or a NUL is a failure, so an accepted file
            // must end with one of them.
            if (pos >= text.size()) return IniRead::Failed;
            const char c = text[pos++];
            // Whitespace is dropped anywhere in a key: "V Sync" matches VSync.
            if (c == '\r' || c == ' ' || c == '\t') continue;
            if (c == '\0') return IniRead::Accepted;
            if (c == '=' || c == '\n') {
                hasValue = c == '=';
                break;
            }
            if (key.size() >= kMaxText) return IniRead::Failed;
            key += c;
        }
        // A line without "=" is skipped unless its key is exactly "Exit".
        if (!hasValue) {
            if (key == "Exit") return IniRead::Accepted;
            continue;
        }
        // "VSync = 1" reads as VSync with 1.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        value.clear();
        bool endsFile = false;
        for (;;) {
            if (pos >= text.size()) return IniRead::Failed;
            const char c = text[pos++];
            if (c == '\r') continue;
            // The rest of the line is not skipped. After "VSync=1 //on" the value is "1", and
            // "//on" is then read as a key line without "=" and ignored.
            if (c == ' ' || c == '\t' || c == '/' || c == '\n' || c == '\0') {
                // A NUL ends the file wherever it stands.
                endsFile = c == '\0';
                break;
            }
            if (value.size() >= kMaxText) return IniRead::Failed;
            value += c;
        }
        Apply(key, value, keys, ini);
        if (endsFile) return IniRead::Accepted;
    }
    return IniRead::Accepted;
}

void LoadSystemIni(const std::string& localPath, const std::vector<cIniKey>& keys, SYSTEMINIDATA& ini)
{
    SetSystemIniDefaults(ini, keys);
    std::error_code ec;
    if (!std::filesystem::exists(localPath, ec)) {
        // A game ships its System.ini: one that is not there is a failure
        // to read it, and the project's settings are used.
        ReportError("System.ini の読み込みに失敗しました！");
        Report("System.ini : not in the game folder, the project's settings are used");
        return;
    }
    std::vector<uint8_t> bytes;
    // Files over 64 MiB are not read and count as a failure.
    constexpr size_t kMaxBytes = size_t{64} << 20;
    // Parsing into a copy leaves `ini` at the defaults when the file fails part-way.
    SYSTEMINIDATA read = ini;
    if (!ReadWholeFile(localPath, bytes, kMaxBytes) ||
        ParseSystemIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys, read) !=
            IniRead::Accepted) {
        // Values read before the failure are not kept.
        ReportError("System.ini の読み込みに失敗しました！");
        return;
    }
    ini = read;
}

}  // namespace ulv
