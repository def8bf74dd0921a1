/*
 * Lists the stage and replay files of a folder below a root and lets menu input walk its folders
 * and pick a file. Enter rebuilds the list and resets the cursor; Frame moves the cursor with
 * ListCursor and, on confirm, goes up, enters a folder or records the chosen path and leaves the
 * Open state. Once Chosen or Cancelled, Frame changes nothing until Reopen. Draw shows the window,
 * the folder relative to the root, the rows from the scroll position and either the message or the
 * key hint.
 */
#include "screens/StageChooser.h"

#include "audio/SoundTable.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/MenuCursor.h"
#include "input/InputDevice.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

namespace fs = std::filesystem;

namespace {

// Button bits of the menu word, then the window's position, width and row height in pixels.
constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kX = 96, kY = 56, kWidth = 448, kRowHeight = 16;

}  // namespace

bool IsStageChooserFile(const std::string& name)
{
    // The extension starts at the last "."; "stage.stg4_840" and
    // "run.rpl4_840" are offered, "stg4_840" (no extension) is not.
    size_t dot = name.rfind('.');
    // A name starting with its only dot, such as ".stg4_840", is refused as having no base name.
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    // Lowercased, so "A.STG4_1" is offered too; rfind at 0 tests for a prefix.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext.rfind("stg4_", 0) == 0 || ext.rfind("rpl4_", 0) == 0;
}

std::vector<cChooserEntry> ListChooserFolder(const fs::path& folder, bool withParent)
{
    std::vector<cChooserEntry> folders, files;
    std::error_code ec;
    // A folder that cannot be read yields no entries, and iteration stops at the first error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code kindError;
        // An entry whose kind cannot be read counts as a file and is then tested by its name.
        if (it->is_directory(kindError)) {
            // Folders whose names start with "." are left out.
            if (!name.empty() && name[0] != '.') folders.push_back({name, true});
        } else if (IsStageChooserFile(name)) {
            files.push_back({name, false});
        }
    }
    // Plain byte order of the UTF-8 names, so uppercase names sort before lowercase.
    auto byName = [](const cChooserEntry& a, const cChooserEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<cChooserEntry> out;
    if (withParent) out.push_back({"..", true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::string StageChooserTitle(bool english)
{
    return english ? std::string("load stage file") : Utf8ToCp932("ステージファイルの読み込み");
}

cStageChooser::cStageChooser(fs::path root, bool english) : m_root(std::move(root)), m_english(english)
{
    Enter(m_root);
}

void cStageChooser::Enter(const fs::path& folder)
{
    m_folder = folder;
    // ".." is offered only below the root, which is what keeps the list from climbing above it.
    m_entries = ListChooserFolder(folder, folder != m_root);
    m_cursor = 0;
    m_scroll = 0;
}

cStageChooser::State cStageChooser::Frame(uint16_t dir, uint16_t buttons)
{
    if (m_state != State::Open) return m_state;
    const int count = static_cast<int>(m_entries.size());
    if (ListCursor(dir, count, kRows, true, m_cursor, m_scroll)) Sounds().PlaySe(SE_CURSOR);

    if (buttons & kConfirm) {
        // Confirm on an empty list is refused and the state stays Open.
        if (count == 0) {
            Sounds().PlaySe(SE_REFUSED);
        } else {
            const cChooserEntry& e = m_entries[static_cast<size_t>(m_cursor)];
            Sounds().PlaySe(SE_CONFIRM);
            m_message.clear();
            // ".." is tested before the folder flag, since it is also a folder entry.
            if (e.name == "..") {
                Enter(m_folder.parent_path());
            } else if (e.folder) {
                Enter(m_folder / e.name);
            } else {
                m_chosen = m_folder / e.name;
                m_state = State::Chosen;
            }
        }
    } else if (buttons & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        m_state = State::Cancelled;
    }
    return m_state;
}

void cStageChooser::Draw() const
{
    DDSURFACEDATA* back = &Display().backBuffer;
    cFont& font = SystemFont(1);
    // (20 + 5) * 16 = 400 pixels: title, path, the rows and the footer.
    const int height = (kRows + 5) * kRowHeight;
    FontWindow(font, back, kX, kY, kWidth, height);
    FontDraw(font, back, kX + 12, kY + 6, StageChooserTitle(m_english));
    std::string where = "data/stg4/";
    // The folder is shown relative to the root, e.g. root/a/b as "data/stg4/a/b/".
    if (m_folder != m_root) where += Utf8ToCp932(m_folder.lexically_relative(m_root).generic_string()) + "/";
    FontDraw(font, back, kX + 12, kY + 6 + kRowHeight, where);
    const int top = kY + 10 + 2 * kRowHeight;
    if (m_entries.empty())
        FontDraw(font, back, kX + 28, top, m_english ? std::string("(no stage files)") : Utf8ToCp932("（ステージファイルがありません）"));
    // At most kRows entries, starting at the scroll position; the cursor's row is filled before
    // its name is drawn.
    for (int row = 0; row < kRows && m_scroll + row < static_cast<int>(m_entries.size()); ++row) {
        const cChooserEntry& e = m_entries[static_cast<size_t>(m_scroll + row)];
        const int y = top + row * kRowHeight;
        if (m_scroll + row == m_cursor) PalNumToRGB(back, kX + 4, y, kWidth - 8, kRowHeight, 149);
        std::string name = Utf8ToCp932(e.name);
        if (e.folder) name = "[" + name + "]";
        FontDraw(font, back, kX + 28, y, name);
    }
    const int foot = top + kRows * kRowHeight + 4;
    if (!m_message.empty()) FontDraw(font, back, kX + 12, foot, m_message);
    else FontDraw(font, back, kX + 12, foot, m_english ? std::string("Z: open   X: cancel") : Utf8ToCp932("Z:決定  X:キャンセル"));
}

}  // namespace ulv
