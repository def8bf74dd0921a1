#include "input/ScriptedInput.h"

#include "core/Report.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace ulv {

namespace {

// A decimal number, or a hexadecimal one after "0x": a leading 0 does not
// make a number octal ("0400" is four hundred, "090" ninety).
bool ParseNumber(const std::string& word, long long lo, long long hi, long long& out)
{
    if (word.empty()) return false;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

cScriptedInput::cScriptedInput(const std::string& text)
{
    // A file saved with a UTF-8 byte order mark reads as if it had none.
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int number = 0;
    // The first few skipped lines are named; the rest are counted, so that
    // a long file of bad lines cannot fill the report.
    constexpr int kNamedErrors = 10;
    auto skip = [&](const std::string& why) {
        if (++m_errors <= kNamedErrors) Report("input script line %d: %s; line skipped", number, why.c_str());
    };
    while (std::getline(in, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string f, d, b, extra;
        if (!(words >> f)) continue;
        long long frame = 0, dir = 0, button = 0;
        bool ok = (words >> d >> b) && !(words >> extra) && ParseNumber(f, 0, INT64_MAX, frame) &&
                  ParseNumber(d, 0, 15, dir) && ParseNumber(b, 0, 255, button);
        if (!ok) {
            skip("expected \"frame direction-word button-word\" (direction 0..15, buttons 0..255)");
            continue;
        }
        if (!m_changes.empty() && frame <= m_changes.back().nFrame) {
            skip(Format("frame %lld does not come after frame %lld", frame,
                        static_cast<long long>(m_changes.back().nFrame)));
            continue;
        }
        m_changes.push_back({frame, static_cast<uint16_t>(dir), static_cast<uint16_t>(button)});
    }
    if (m_errors > kNamedErrors)
        Report("input script: %d lines skipped in all (the first %d are named above)", m_errors, kNamedErrors);
}

bool cScriptedInput::FromFile(const std::string& path, std::unique_ptr<cScriptedInput>& out)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, size_t{64} << 20)) {
        Report("input script %s could not be read", path.c_str());
        return false;
    }
    out = std::make_unique<cScriptedInput>(std::string(bytes.begin(), bytes.end()));
    return true;
}

bool cScriptedInput::Words(uint16_t& direction, uint16_t& buttons)
{
    while (m_next < m_changes.size() && m_changes[m_next].nFrame <= m_frame) {
        m_dir = m_changes[m_next].wDir;
        m_button = m_changes[m_next].wButton;
        ++m_next;
    }
    ++m_frame;
    direction = m_dir;
    buttons = m_button;
    return true;
}

}  // namespace ulv
