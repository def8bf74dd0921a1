/*
 * Keeps three name slots as CP932 character strings, edited one input frame at a time by Frame and
 * drawn by Draw. Frame reads the keyboard first through TypedKey, which remembers each key's last
 * state to see new presses. It falls back to the direction and button words only when no key was
 * typed. Once the state becomes Done or Cancelled it stays there, and further input is ignored.
 */
#include "screens/NameEntry.h"

#include "data/GameText.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/InputDevice.h"
#include "platform/InputBackend.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

namespace {

constexpr uint16_t kAccept = 1, kBack = 2;
constexpr int kVkBack = 0x08, kVkReturn = 0x0D, kVkSpace = 0x20;

// The CP932 characters of a text, one string each.
std::vector<std::string> SplitChars(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // A lead byte takes its trail byte with it; a lead byte that is the text's last byte
        // stands alone.
        const size_t n = IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

const std::string& cNameEntry::Alphabet()
{
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-!?";
    return letters;
}

cNameEntry::cNameEntry(const std::string& proposed)
    : m_proposed(proposed.empty() ? std::string("aaa") : proposed), m_keysDown(256, 0)
{
    m_chars = SplitChars(m_proposed);
    // Longer proposals are cut to three characters, and shorter ones are padded with spaces.
    m_chars.resize(kLength, " ");
}

std::string cNameEntry::Name() const
{
    std::string name;
    for (const std::string& c : m_chars) name += c;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Three blank slots give back the proposal, which the constructor made non-empty, so the
    // result is never empty.
    return name.empty() ? m_proposed : name;
}

void cNameEntry::Step(int delta)
{
    const std::string& a = Alphabet();
    std::string& c = m_chars[static_cast<size_t>(m_cursor)];
    const size_t at = c.size() == 1 ? a.find(c[0]) : std::string::npos;
    const int n = static_cast<int>(a.size());
    // A character outside the alphabet (a double-byte one) starts the run.
    const int next = at == std::string::npos ? (delta > 0 ? 0 : n - 1)
                                             : (static_cast<int>(at) + delta + n) % n;
    // The index wraps: from 'A' (index 0) a step of -1 gives (0 - 1 + n) % n = n - 1, the last
    // sign '?'.
    c = std::string(1, a[static_cast<size_t>(next)]);
}

void cNameEntry::Put(char c)
{
    m_chars[static_cast<size_t>(m_cursor)] = std::string(1, c);
    // On the last slot the cursor stays put, so further typing overwrites that character.
    if (m_cursor < kLength - 1) ++m_cursor;
}

int cNameEntry::TypedKey(const InputBackend& keyboard)
{
    auto pressed = [&](int vk) {
        const bool down = keyboard.KeyDown(vk);
        const bool was = m_keysDown[static_cast<size_t>(vk)] != 0;
        m_keysDown[static_cast<size_t>(vk)] = down ? 1 : 0;
        return down && !was;
    };
    int typed = 0;
    // Every key is polled even after one was found, so m_keysDown stays current for the next
    // frame. The first new press wins, in the order BackSpace, Return, Space, digits, letters.
    for (int vk : {kVkBack, kVkReturn, kVkSpace})
        if (pressed(vk) && !typed) typed = vk;
    for (int vk = '0'; vk <= '9'; ++vk)
        if (pressed(vk) && !typed) typed = vk;
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        if (pressed(vk) && !typed) typed = vk;
    return typed;
}

cNameEntry::State cNameEntry::Frame(uint16_t dir, uint16_t buttons, const InputBackend* keyboard)
{
    if (m_state != State::Open) return m_state;
    if (keyboard) {
        // A typed key wins over the buttons the same key may stand for.
        const int key = TypedKey(*keyboard);
        // Return accepts at once, whichever slot the cursor is on.
        if (key == kVkReturn) return m_state = State::Done;
        if (key == kVkBack) {
            // BackSpace only moves left; the character stays.
            m_cursor = std::max(m_cursor - 1, 0);
            return m_state;
        }
        if (key != 0) {
            const bool shift = keyboard->KeyDown(vk::Shift);
            char c = static_cast<char>(key);
            // Letters type in lower case, as the proposed "aaa"; Shift gives capitals.
            if (c >= 'A' && c <= 'Z' && !shift) c = static_cast<char>(c - 'A' + 'a');
            Put(c);
            return m_state;
        }
    }
    // Only one direction acts per frame, in the order up, down, left, right. Up and down change
    // the character under the cursor.
    if (dir & kDirUp) Step(-1);
    else if (dir & kDirDown) Step(1);
    else if (dir & kDirLeft) m_cursor = std::max(m_cursor - 1, 0);
    else if (dir & kDirRight) m_cursor = std::min(m_cursor + 1, kLength - 1);
    // A typed key has already returned, so the buttons act only on frames with no typed key.
    if (buttons & kAccept) {
        if (m_cursor < kLength - 1) ++m_cursor;
        else m_state = State::Done;
    } else if (buttons & kBack) {
        if (m_cursor > 0) --m_cursor;
        else m_state = State::Cancelled;
    }
    return m_state;
}

void cNameEntry::Draw(DDSURFACEDATA* dst) const
{
    cFont& font = SystemFont(1);
    // The window is 224 x 88, centred on the 640 x 480 screen at (208, 196); the three 32-dot
    // cells start at x 272.
    const int w = 224, h = 88, x = 320 - w / 2, y = 240 - h / 2;
    FontWindow(font, dst, x, y, w, h);
    FontDraw(font, dst, x + 16, y + 10, GameText("ランキング登録名"), true);
    const int cell = 32, left = 320 - cell * kLength / 2;
    for (int i = 0; i < kLength; ++i) {
        const int cx = left + i * cell;
        // The cursor cell gets a filled bar behind it, and every cell gets a two-dot underline.
        if (i == m_cursor) PalNumToRGB(dst, cx + 2, y + 36, cell - 4, 24, 149);
        FontDraw(font, dst, cx + 8, y + 40, m_chars[static_cast<size_t>(i)], true);
        PalNumToRGB(dst, cx + 4, y + 62, cell - 8, 2, 241);
    }
}

}  // namespace ulv
