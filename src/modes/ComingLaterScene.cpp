/*
 * Shows a notice for a scene kind whose screen the game lacks, then returns to the title. The
 * constructor lays out three steps: fade in, notice, fade out. Notice counts frames in m_subState.
 * On button 1 or 2, or after kShowFrames, it makes the title the next scene and jumps to the last
 * step, whose fade-out hands over to the manager.
 */
#include "modes/ComingLaterScene.h"

#include "audio/SoundTable.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"
#include "platform/TextCodec.h"

namespace ulv {

namespace {

// Heading for the notice; a kind outside the five listed gets "?".
const char* ModeName(int kind)
{
    switch (kind) {
    case SCENE_WORLDMAP: return "ワールドマップ / World map";
    case SCENE_STORYMENU: return "ストーリーメニュー / Story menu";
    case SCENE_CHALLENGE: return "チャレンジ / Challenge";
    case SCENE_PLAY: return "ステージ / Stage play";
    case SCENE_OPTION: return "オプション / Options";
    default: return "?";
    }
}

}  // namespace

cComingLaterScene::cComingLaterScene(cSceneManager& manager, int kind) : cMenuScene(manager, kind)
{
    // GoToLeave jumps to the last entry, so Leave has to stay last in this list.
    SetSteps({static_cast<StepRoutine>(&cComingLaterScene::Enter),
              static_cast<StepRoutine>(&cComingLaterScene::Notice),
              static_cast<StepRoutine>(&cComingLaterScene::Leave)});
}

void cComingLaterScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    PalNumToRGB(back, 0, 0, back->width, back->height, 16);
    // Static, so each line is converted to CP932 once, not every frame.
    static const std::string line1 = Utf8ToCp932("この画面はまだありません。タイトルへ戻ります。");
    static const std::string line2 = Utf8ToCp932("Not in the game yet.");
    cFont& font = SystemFont(1);
    FontBox(font, back, 80, 180, 480, 24, Utf8ToCp932(ModeName(m_kind)), 8);
    FontDraw(font, back, 80, 230, line1);
    FontDraw(font, back, 80, 254, line2);
}

void cComingLaterScene::Notice()
{
    cInputDevice& dev = Input().Device(0);
    // Either button (bits 0x03) leaves at once. Otherwise m_subState, which GoTo set to 0, counts
    // Notice frames, and the 180th one leaves.
    if ((dev.wButton & 0x03) || ++m_subState >= kShowFrames) {
        // Only a button press plays the cancel sound; the timeout leaves silently.
        if (dev.wButton & 0x03) Sounds().PlaySe(SE_CANCEL);
        m_manager.nNextScene = SCENE_TITLE;
        GoToLeave();
        return;
    }
    Draw();
}

}  // namespace ulv
