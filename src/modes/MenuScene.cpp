/*
 * Helpers shared by menu scenes: system text with fallbacks, CP932 character counts, loading of
 * scene pictures, a choice window and a message window. Also the frame loop of cMenuScene. Frame
 * runs Init once while the step is -1, then calls the routine at m_step in the table given to
 * SetSteps. Enter fades in over the drawn scene and moves to step 1. Leave fades out, clears the
 * back buffer and switches the manager to nNextScene.
 */
#include "modes/MenuScene.h"

#include "core/Process.h"
#include "core/Report.h"
#include "gfx/Display.h"
#include "gfx/Fade.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"

#include "data/GameText.h"
#include "data/SystemData.h"
#include "gfx/Font.h"
#include "gfx/SystemSurfaces.h"

#include <algorithm>
#include <exception>

namespace ulv {

std::string MenuText(size_t n, const char* fallback)
{
    const cSystemData& sys = SystemData();
    // Project text is used only when index n exists and is not empty; otherwise the UTF-8 fallback
    // goes through GameText.
    if (n < sys.vSysText.size() && !sys.vSysText[n].empty()) return sys.vSysText[n];
    return GameText(fallback);
}

int TextChars(const std::string& s)
{
    int n = 0;
    // A lead byte followed by another byte skips that byte, so the pair counts once; a lead byte
    // at the very end counts alone. Two double-byte characters plus "A" (5 bytes) give 3.
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
    return n;
}

bool HasSystemPicture(int n)
{
    const DDSURFACEDATA* sd = SystemSurface(n);
    return sd && sd->HasPixels();
}

bool LoadScenePictures(std::initializer_list<int> numbers)
{
    // Without the palette picture nothing is loaded, and the scene still counts as ready.
    if (!HasSystemPicture(SS_PALETTE)) return true;
    for (int n : numbers) {
        // Pictures that already hold pixels are skipped. The first one that fails to load asks for
        // the close and ends the loop, so the pictures after it stay unloaded.
        if (HasSystemPicture(n) || LoadSystemSurfaces({n})) continue;
        PostClose();
        return false;
    }
    return true;
}

void DrawChoices(const std::vector<std::string>& items, int cursor, int centreX, int y)
{
    if (items.empty()) return;
    DDSURFACEDATA* back = &Display().backBuffer;
    cFont& font = SystemFont(2);
    // Starts at 16 so empty item texts still get a window. For three items with the widest at 100
    // dots, the window is 164 wide and 112 high.
    int widest = 16;
    for (const std::string& item : items) {
        int w = 0, h = 0;
        FontMeasure(font, item, w, h);
        widest = std::max(widest, w);
    }
    const int width = widest + 64;
    const int height = static_cast<int>(items.size()) * 32 + 16;
    const int x = centreX - width / 2;
    FontWindow(font, back, x, y, width, height);
    for (size_t i = 0; i < items.size(); ++i) {
        const int rowY = y + 8 + static_cast<int>(i) * 32;
        // A cursor outside 0..size-1 draws no arrow.
        if (static_cast<int>(i) == cursor) FontDraw(font, back, x + 8, rowY, GameText("→"));
        FontDraw(font, back, x + 40, rowY, items[i]);
    }
}

void DrawMessage(const std::string& cp932)
{
    if (cp932.empty()) return;
    DDSURFACEDATA* back = &Display().backBuffer;
    cFont& font = SystemFont(1);
    FontWindow(font, back, 40, 400, 560, 40);
    FontDraw(font, back, 56, 412, cp932);
}

void cMenuScene::Frame()
{
    cInputDevice& dev = Input().Device(0);
    // The repeat and press-once filters are applied before any step reads the device, so every
    // step sees the filtered state.
    dev.ApplyRepeat();
    dev.PressOnce(0x03);
    if (m_step == -1) {
        // An exception from Init is traced and the close is asked for, but the step still becomes
        // 0 and runs this frame.
        try {
            Init();
        } catch (const std::exception& e) {
            Trace("%s", e.what());
            PostClose();
        }
        m_step = 0;
    }
    // A step outside the table is reported and closes the game instead of indexing past the
    // vector.
    if (m_step < 0 || m_step >= static_cast<int>(m_steps.size())) {
        Report("menu scene %d has no step %d", m_kind, m_step);
        PostClose();
        return;
    }
    (this->*m_steps[static_cast<size_t>(m_step)])();
}

void cMenuScene::Enter()
{
    Draw();
    cDisplayContext& d = Display();
    // Moves to step 1 only when DDFadeIn reports the fade finished; until then Enter runs again
    // each frame.
    if (DDFadeIn(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) GoTo(1);
}

void cMenuScene::Leave()
{
    // The fade darkens the scene as drawn, not the frame before it.
    Draw();
    cDisplayContext& d = Display();
    if (!DDFadeOut(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) return;
    // These lines run only once the fade has finished. Until then Leave returns early each frame
    // while m_step stays on the last step. nPrevScene records this scene's kind.
    PalNumToRGB(&d.backBuffer, 0, 0, d.backBuffer.width, d.backBuffer.height, 16);
    ResetCursor();
    m_manager.nPrevScene = m_kind;
    m_manager.nScene = m_manager.nNextScene;
}

}  // namespace ulv
