// The options screen: the music switch, the sound-effect volume, the
// ranking registration mode and name, and the window colour set. A value
// is edited with left and right (wrapping), kept with confirm and put back
// with cancel; user_data\Option.dat is written when the screen is left.
#pragma once

#include "screens/NameEntry.h"
#include "modes/MenuScene.h"

#include <functional>
#include <memory>
#include <vector>

namespace ulv {

// The option items in the order of the project's option labels ("BGM",
// "SE", "ランキング登録", "ランキング登録名", "もどる", and a sixth without a
// default label, the window colour set).
enum OptionItem : int {
    OPT_MUSIC = 0,
    OPT_VOLUME = 1,
    OPT_NAME_MODE = 2,
    OPT_RANK_NAME = 3,
    OPT_BACK = 4,
    OPT_COLOR_SET = 5,
};
constexpr int kOptionItems = 6;
// The colour sets of an 8-bit screen (the blend tables hbt00..hbt22).
constexpr int kColorSets = 23;

// The player's music switch reaches the music manager through this (the
// process sets it; nothing happens without it).
void SetMusicSwitchHandler(std::function<void(bool)> handler);
// The sound table at the volume of a step, at once.
void ApplySoundVolume(int step);

class cOptionScene : public cMenuScene {
public:
    explicit cOptionScene(cSceneManager& manager);

    void Init() override;
    // Fades out; then the music follows its switch, and the options are
    // written (a failed write is heard and shown, the old file kept).
    void Leave() override;

    const std::vector<int>& Items() const { return m_items; }
    int Cursor() const { return m_cursor; }
    bool Editing() const { return m_editing; }
    const cNameEntry* NameEntry() const { return m_nameEntry.get(); }
    bool WriteFailed() const { return m_writeFailed; }

private:
    void Main();
    void Choose();
    void Edit();
    void Draw() override;
    // The setting an item edits with its range; nullptr for the others.
    int32_t* Setting(int item, int& minimum, int& maximum);
    void Applied(int item);
    std::string ValueText(int item) const;

    std::vector<int> m_items;
    int m_cursor = 0;
    bool m_editing = false;
    int32_t m_before = 0;
    int32_t m_musicBefore = 1;
    bool m_left = false;
    bool m_writeFailed = false;
    std::unique_ptr<cNameEntry> m_nameEntry;
};

}  // namespace ulv
