// The title scene: the title picture and the main menu, which starts the
// game modes (a new story or a saved one, the challenge, free play, a
// replay, the options) or quits.
#pragma once

#include "gfx/Surface.h"
#include "screens/ReplayChooser.h"
#include "screens/StageChooser.h"
#include "modes/MenuScene.h"

#include <memory>
#include <vector>

namespace ulv {

class cTitleScene : public cMenuScene {
public:
    explicit cTitleScene(cSceneManager& manager);
    ~cTitleScene() override;

    void Init() override;

    // The shown item numbers, in menu order, and the cursor row.
    const std::vector<int>& Items() const { return m_items; }
    int Cursor() const { return m_cursor; }
    int MenuX() const { return m_menuX; }
    int MenuY() const { return m_menuY; }
    const DDSURFACEDATA& MenuSurface() const { return m_menu; }
    // The stage chooser of free play while it is open.
    const cStageChooser* Chooser() const { return m_chooser.get(); }
    // The replay chooser while it is open.
    const cReplayChooser* ReplayChooser() const { return m_replayChooser.get(); }

private:
    void MainMenu();
    void ChooseStage();
    void ChooseReplay();
    void NewStorySlot();
    void LoadStorySlot();
    // The save-slot list shared by both slot steps.
    void SlotList(bool newStory);
    void Confirm(int item);
    void Draw() override;
    void DrawSlots();
    void ResetCursor() override { m_cursor = 0; }
    bool BuildMenuSurface();
    // The picture behind the title when the game has no title picture.
    void MakeStandInPicture();

    std::vector<int> m_items;
    int m_cursor = 0;
    int m_menuX = 0;
    int m_menuY = 240;
    bool m_pictureMenu = false;
    int m_slotCursor = 0;
    int m_slotScroll = 0;
    DDSURFACEDATA m_menu;
    DDSURFACEDATA m_standIn;
    std::unique_ptr<cStageChooser> m_chooser;
    std::unique_ptr<cReplayChooser> m_replayChooser;
};

}  // namespace ulv
