// The story menu, opened by cancel on the world map: save the story into a
// slot, switch the auto-save, go back to the map, or return to the title.
#pragma once

#include "modes/MenuScene.h"

#include <string>
#include <vector>

namespace ulv {

// The story menu's steps: an item's step is its number + 2.
enum StoryMenuStep : int {
    SM_ENTER = 0,
    SM_MENU = 1,
    SM_SAVE = 2,
    SM_AUTOSAVE = 3,
    SM_BACK = 4,
    SM_TITLE = 5,
    SM_LEAVE = 6,
};

class cStoryMenuScene : public cMenuScene {
public:
    explicit cStoryMenuScene(cSceneManager& manager);

    void Init() override;
    // Fades out and hands over; the scene starts from Init when it is
    // opened again.
    void Leave() override;

    const std::vector<int>& Items() const { return m_items; }
    int Cursor() const { return m_cursor; }
    int SlotCursor() const { return m_slotCursor; }
    // A two-item question is open (its cursor in QuestionCursor()).
    bool Asking() const { return m_subState == 1; }
    int QuestionCursor() const { return m_question; }

    static constexpr int kSlotRows = 10;

private:
    void Menu();
    void Save();
    void AutoSave();
    void BackToMap();
    void ConfirmTitle();
    void Draw() override;
    void DrawSlots();
    // Moves a two-item question's cursor; 0 or 1 when confirmed, -1 on
    // cancel, -2 otherwise.
    int Question();
    void SaveInto(int slot);

    std::vector<int> m_items;
    int m_cursor = 0;
    int m_slotCursor = 0;
    int m_slotScroll = 0;
    int m_question = 0;
};

}  // namespace ulv
