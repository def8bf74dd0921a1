// System.ini from arbitrary bytes: the first byte chooses the key table (the
// project's default keys, none at all, or keys taken from the input's first
// lines), the rest is the text. Reading must end, never grow without bound,
// and leave every value within its rules.
#include "data/SystemData.h"
#include "data/SystemIni.h"

#include <cstdlib>
#include <string_view>

namespace {

// Up to ten keys from the head of `text`, one a line, ending at a "\x01"
// byte; the text after it is the file. No "\x01": no keys taken.
std::vector<ulv::cIniKey> KeysFromInput(std::string_view& text)
{
    std::vector<ulv::cIniKey> keys;
    const size_t end = text.find('\x01');
    if (end == std::string_view::npos) return keys;
    std::string_view head = text.substr(0, end);
    text.remove_prefix(end + 1);
    while (!head.empty() && keys.size() < 10) {
        const size_t nl = head.find('\n');
        ulv::cIniKey k;
        k.strKey = std::string(head.substr(0, nl));
        k.nDefault = static_cast<int32_t>(keys.size()) - 3;
        k.strDefault = k.strKey;
        keys.push_back(std::move(k));
        head = nl == std::string_view::npos ? std::string_view() : head.substr(nl + 1);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ulv;
    if (size < 1) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<cIniKey> keys;
    switch (data[0] % 3) {
    case 0: keys = cSystemData{}.vIniKey; break;
    case 1: break;
    default: keys = KeysFromInput(text); break;
    }
    SYSTEMINIDATA ini;
    SetSystemIniDefaults(ini, keys);
    const std::string defaultStage = ini.FreeStage;
    const IniRead result = ParseSystemIni(text, keys, ini);
    // FreeStage is the default or a path of 2..259 characters read from the file.
    if (ini.FreeStage != defaultStage && (ini.FreeStage.size() < 2 || ini.FreeStage.size() > 259)) std::abort();
    // The same text reads the same way again.
    SYSTEMINIDATA second;
    SetSystemIniDefaults(second, keys);
    if (ParseSystemIni(text, keys, second) != result || second.FreeStage != ini.FreeStage ||
        second.ShowFps != ini.ShowFps || second.English != ini.English || second.Direct3D != ini.Direct3D)
        std::abort();
    return 0;
}
