/*
 * Runs the replay file chooser. It lists the folders and replay files of a folder below a fixed
 * root and moves a cursor over them. In save mode it also edits a file name, typed on the keyboard
 * into a first row above the list. Frame takes one frame of menu input and keys, and returns Open
 * until a path is chosen or the chooser is cancelled. Draw paints the current state on the
 * display's back buffer, and cKeyTyping turns held keys into the characters newly typed this
 * frame.
 */
#include "screens/ReplayChooser.h"

#include "audio/SoundTable.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/MenuCursor.h"
#include "input/InputDevice.h"
#include "input/Replay.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kX = 96, kY = 48, kWidth = 448, kRowHeight = 16;
constexpr int kVkBack = 0x08, kVkReturn = 0x0D, kVkShift = 0x10, kVkSpace = 0x20, kVkDelete = 0x2E;
constexpr int kVkMinus = 0xBD;

// The character a typing key gives, 0 for other keys.
char KeyChar(int vk, bool shift)
{
    // Digits and letters map to their key codes. Letters come out lower case unless Shift is held,
    // and the minus key gives '-', or '_' with Shift.
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk == kVkMinus) return shift ? '_' : '-';
    if (vk == kVkSpace) return ' ';
    return 0;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool IsReplayFile(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // A name with no dot, or whose last dot is its first character, has no extension.
    if (dot == std::string::npos || dot == 0) return false;
    // The extension must start with rpl4_ in any letter case: run.RPL4_a matches, run.rpl does
    // not.
    return Lower(name.substr(dot + 1)).rfind("rpl4_", 0) == 0;
}

std::vector<cChooserEntry> ListReplayFolder(const fs::path& folder, bool withParent)
{
    std::vector<cChooserEntry> out;
    for (cChooserEntry& e : ListChooserFolder(folder, withParent))
        if (e.folder || IsReplayFile(e.name)) out.push_back(std::move(e));
    return out;
}

cKeyTyping::Typed cKeyTyping::Frame(const InputBackend& keys)
{
    Typed t;
    const bool shift = keys.KeyDown(kVkShift);
    // All 256 key codes are scanned. Shift is read once for the frame, and several new presses in
    // one frame append in key-code order.
    for (int vk = 0; vk < 256; ++vk) {
        const bool down = keys.KeyDown(vk);
        const bool pressed = down && !m_down[static_cast<size_t>(vk)] && !m_first;
        m_down[static_cast<size_t>(vk)] = down;
        const char c = KeyChar(vk, shift);
        // anyKey is set for as long as a typing key is held, not just on the frame it goes down.
        if (down && (c || vk == kVkBack || vk == kVkReturn || vk == kVkDelete)) t.anyKey = true;
        if (!pressed) continue;
        if (c) t.text += c;
        if (vk == kVkBack) ++t.backspaces;
        if (vk == kVkReturn) t.enter = true;
        if (vk == kVkDelete) t.del = true;
    }
    // Keys already held when typing began (the key that opened the chooser)
    // type nothing.
    m_first = false;
    return t;
}

std::string ReplayChooserTitle(cReplayChooser::Mode mode, bool english)
{
    if (mode == cReplayChooser::Mode::Save)
        return english ? std::string("save replay file") : Utf8ToCp932("リプレイファイルの保存");
    return english ? std::string("load replay file") : Utf8ToCp932("リプレイファイルの読み込み");
}

cReplayChooser::cReplayChooser(Mode mode, fs::path root, std::string defaultName, bool english)
    : m_mode(mode), m_root(std::move(root)), m_name(std::move(defaultName)), m_english(english)
{
    if (m_name.size() > kMaxName) m_name.resize(kMaxName);
    Enter(m_root);
}

void cReplayChooser::Enter(const fs::path& folder)
{
    m_folder = folder;
    // withParent is false only at the root itself; cursor and scroll restart at the top.
    m_entries = ListReplayFolder(folder, folder != m_root);
    m_cursor = 0;
    m_scroll = 0;
}

void cReplayChooser::SaveAs()
{
    // A name that is empty or all spaces is refused with a sound, and the chooser stays open.
    if (m_name.empty() || m_name.find_first_not_of(' ') == std::string::npos) {
        Sounds().PlaySe(SE_REFUSED);
        return;
    }
    Sounds().PlaySe(SE_CONFIRM);
    // kReplayExtension is appended after a dot whether or not the name already ends with it.
    m_chosen = m_folder / (m_name + "." + kReplayExtension);
    m_state = State::Chosen;
}

void cReplayChooser::Choose()
{
    // In save mode row 0 is the name line, so list entries sit one row lower.
    const int entry = m_cursor - (m_mode == Mode::Save ? 1 : 0);
    if (entry < 0) {
        SaveAs();
        return;
    }
    if (static_cast<size_t>(entry) >= m_entries.size()) {
        Sounds().PlaySe(SE_REFUSED);
        return;
    }
    // Copied, because Enter below replaces m_entries.
    const cChooserEntry e = m_entries[static_cast<size_t>(entry)];
    Sounds().PlaySe(SE_CONFIRM);
    m_message.clear();
    if (e.name == "..") {
        Enter(m_folder.parent_path());
    } else if (e.folder) {
        Enter(m_folder / e.name);
    } else if (m_mode == Mode::Save) {
        // The listed file's name goes into the name line; saving over it
        // takes one more confirm.
        m_name = fs::path(e.name).stem().string().substr(0, kMaxName);
        m_cursor = 0;
        m_scroll = 0;
    } else {
        m_chosen = m_folder / e.name;
        m_state = State::Chosen;
    }
}

cReplayChooser::State cReplayChooser::Frame(uint16_t dir, uint16_t buttons, const InputBackend& keys)
{
    if (m_state != State::Open) return m_state;
    if (m_mode == Mode::Save) {
        const cKeyTyping::Typed t = m_typing.Frame(keys);
        // Backspaces act before the new text is added, and then the name is cut back to kMaxName.
        for (int i = 0; i < t.backspaces && !m_name.empty(); ++i) m_name.pop_back();
        m_name += t.text;
        if (m_name.size() > kMaxName) m_name.resize(kMaxName);
        if (t.del) {
            Sounds().PlaySe(SE_CANCEL);
            m_state = State::Cancelled;
            return m_state;
        }
        if (t.enter) {
            SaveAs();
            return m_state;
        }
        // The buttons a typing key makes (Z, X ...) are typing, not choices.
        if (t.anyKey) buttons = 0;
    }
    const int count = Rows();
    // A cursor move plays the cursor sound.
    if (ListCursor(dir, count, kRows, true, m_cursor, m_scroll)) Sounds().PlaySe(SE_CURSOR);

    if (buttons & kConfirm) {
        // Confirm on an empty list is refused with a sound.
        if (count == 0) Sounds().PlaySe(SE_REFUSED);
        else Choose();
    } else if (buttons & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        m_state = State::Cancelled;
    }
    return m_state;
}

void cReplayChooser::Draw() const
{
    DDSURFACEDATA* back = &Display().backBuffer;
    cFont& font = SystemFont(1);
    const int height = (kRows + 5) * kRowHeight;
    FontWindow(font, back, kX, kY, kWidth, height);
    FontDraw(font, back, kX + 12, kY + 6, ReplayChooserTitle(m_mode, m_english));
    std::string where = "user_data/rpl4/";
    // Below the root, the folder's path relative to the root is appended, converted to CP932.
    if (m_folder != m_root) where += Utf8ToCp932(m_folder.lexically_relative(m_root).generic_string()) + "/";
    FontDraw(font, back, kX + 12, kY + 6 + kRowHeight, where);
    const int top = kY + 10 + 2 * kRowHeight;
    const bool save = m_mode == Mode::Save;
    // In save mode the name line is always there, so the empty-list message appears only when
    // loading.
    if (m_entries.empty() && !save)
        FontDraw(font, back, kX + 28, top,
                 m_english ? std::string("(no replay files)") : Utf8ToCp932("（リプレイファイルがありません）"));
    for (int row = 0; row < kRows && m_scroll + row < Rows(); ++row) {
        const int index = m_scroll + row;
        const int y = top + row * kRowHeight;
        if (index == m_cursor) PalNumToRGB(back, kX + 4, y, kWidth - 8, kRowHeight, 149);
        std::string line;
        if (save && index == 0) {
            // The name with a typing mark, then the extension saving adds.
            line = Utf8ToCp932(m_name) + "_  ." + kReplayExtension;
        } else {
            // Save mode shifts entry indices down by one, matching Choose.
            const cChooserEntry& e = m_entries[static_cast<size_t>(index - (save ? 1 : 0))];
            line = Utf8ToCp932(e.name);
            if (e.folder) line = "[" + line + "]";
        }
        FontDraw(font, back, kX + 28, y, line);
    }
    const int foot = top + kRows * kRowHeight + 4;
    std::string help;
    // A non-empty m_message takes the place of the help line.
    if (!m_message.empty()) help = m_message;
    else if (save) help = m_english ? std::string("type the name   Enter: save   Del: cancel")
                                    : Utf8ToCp932("名前を入力  Enter:保存  Del:キャンセル");
    else help = m_english ? std::string("Z: open   X: cancel") : Utf8ToCp932("Z:決定  X:キャンセル");
    FontDraw(font, back, kX + 12, foot, help);
}

}  // namespace ulv
