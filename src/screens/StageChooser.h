// The in-game stage file chooser of free play: the files of data/stg4/ (and
// its folders) whose extension is a stage or replay extension, a cursor
// moved with the direction keys of the keyboard or the gamepad, confirm to
// open a folder or choose a file, cancel to close. It draws itself over the
// scene that opened it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ulv {

// One line of the list: a folder (".." goes up) or a file.
struct cChooserEntry {
    std::string name;  // the file name on this machine (UTF-8)
    bool folder = false;
};

// True for the names the chooser offers: "*.stg4_*" and "*.rpl4_*".
bool IsStageChooserFile(const std::string& name);
// The entries of a folder: folders first, then the offered files, each
// sorted by name; ".." first when `withParent`.
std::vector<cChooserEntry> ListChooserFolder(const std::filesystem::path& folder, bool withParent);
// The chooser's title: "ステージファイルの読み込み", or "load stage file" in
// English mode (CP932).
std::string StageChooserTitle(bool english);

class cStageChooser {
public:
    enum class State { Open, Chosen, Cancelled };

    // Opens on `root` (the game's stage folder); the list never climbs
    // above it.
    explicit cStageChooser(std::filesystem::path root, bool english = false);

    // One frame with the menu input words (key repeat applied, buttons
    // pressed once): moves, opens folders, chooses or cancels.
    State Frame(uint16_t dir, uint16_t buttons);
    void Draw() const;

    State Current() const { return m_state; }
    // The chosen file (valid once Chosen).
    const std::filesystem::path& Chosen() const { return m_chosen; }
    const std::vector<cChooserEntry>& Entries() const { return m_entries; }
    int Cursor() const { return m_cursor; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // A message shown under the list (for instance why a file did not load).
    void SetMessage(std::string cp932) { m_message = std::move(cp932); }
    // Back to Open after a choice that could not be used.
    void Reopen() { m_state = State::Open; }

    static constexpr int kRows = 20;

private:
    void Enter(const std::filesystem::path& folder);

    std::filesystem::path m_root;
    std::filesystem::path m_folder;
    std::filesystem::path m_chosen;
    std::vector<cChooserEntry> m_entries;
    bool m_english = false;
    int m_cursor = 0;
    int m_scroll = 0;
    State m_state = State::Open;
    std::string m_message;
};

}  // namespace ulv
