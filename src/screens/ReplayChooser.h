// The in-game replay file chooser, drawn over the scene that opened it. To
// open a replay it lists the replay files of user_data/rpl4/ (and its
// folders) like the stage chooser of free play. To save one it shows the
// same list under a name line that holds the default name: the keyboard
// types into it (letters, digits, "-", "_", space; Backspace deletes),
// Return or confirm on the name line saves, confirm on a listed file takes
// its name, Delete or cancel gives up.
#pragma once

#include "platform/InputBackend.h"
#include "screens/StageChooser.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace ulv {

// True for "*.rpl4_*".
bool IsReplayFile(const std::string& name);
// The entries of a folder: folders first, then the replay files, each sorted
// by name; ".." first when `withParent`.
std::vector<cChooserEntry> ListReplayFolder(const std::filesystem::path& folder, bool withParent);

// The characters the keyboard typed into a name in one frame: keys that
// went down since the last frame, in virtual-key order.
class cKeyTyping {
public:
    // The characters typed (ASCII), Backspace, Return and Delete presses.
    struct Typed {
        std::string text;
        int backspaces = 0;
        bool enter = false;
        bool del = false;
        bool anyKey = false;  // a typing key is held (the buttons it makes are not meant)
    };
    Typed Frame(const InputBackend& keys);

private:
    std::array<bool, 256> m_down{};
    bool m_first = true;
};

class cReplayChooser {
public:
    enum class Mode { Open, Save };
    enum class State { Open, Chosen, Cancelled };
    static constexpr int kRows = 18;
    static constexpr size_t kMaxName = 100;

    // `root` is the replay folder; the list never climbs above it. In save
    // mode `defaultName` (UTF-8, no folder, no extension) fills the name line.
    cReplayChooser(Mode mode, std::filesystem::path root, std::string defaultName = {}, bool english = false);

    // One frame with the menu input words (key repeat applied, buttons
    // pressed once) and the keyboard.
    State Frame(uint16_t dir, uint16_t buttons, const InputBackend& keys);
    void Draw() const;

    State Current() const { return m_state; }
    // The chosen file (valid once Chosen): in save mode the name line in
    // the current folder with the replay extension.
    const std::filesystem::path& Chosen() const { return m_chosen; }
    const std::string& Name() const { return m_name; }
    const std::vector<cChooserEntry>& Entries() const { return m_entries; }
    int Cursor() const { return m_cursor; }
    void SetMessage(std::string cp932) { m_message = std::move(cp932); }
    void Reopen() { m_state = State::Open; }

private:
    void Enter(const std::filesystem::path& folder);
    void Choose();
    // Save mode: the name line is row 0, the entries follow.
    int Rows() const { return static_cast<int>(m_entries.size()) + (m_mode == Mode::Save ? 1 : 0); }
    void SaveAs();

    Mode m_mode;
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    std::filesystem::path m_chosen;
    std::vector<cChooserEntry> m_entries;
    std::string m_name;
    bool m_english = false;
    int m_cursor = 0;
    int m_scroll = 0;
    State m_state = State::Open;
    std::string m_message;
    cKeyTyping m_typing;
};

// The chooser's title: "リプレイファイルの読み込み" / "リプレイファイルの保存",
// or "load replay file" / "save replay file" in English mode (CP932).
std::string ReplayChooserTitle(cReplayChooser::Mode mode, bool english);

}  // namespace ulv
