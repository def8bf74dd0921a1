#include "modes/MenuScene.h"

#include "app/Process.h"
#include "app/Report.h"
#include "gfx/Display.h"
#include "gfx/Fade.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"

#include <exception>

namespace ulv {

void cMenuScene::Frame()
{
    cInputDevice& dev = Input().Device(0);
    dev.ApplyRepeat();
    dev.PressOnce(0x03);
    if (m_step == -1) {
        try {
            Init();
        } catch (const std::exception& e) {
            Trace("%s", e.what());
            PostClose();
        }
        m_step = 0;
    }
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
    if (DDFadeIn(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) GoTo(1);
}

void cMenuScene::Leave()
{
    // The fade darkens the scene as drawn, not the frame before it.
    Draw();
    cDisplayContext& d = Display();
    if (!DDFadeOut(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) return;
    PalNumToRGB(&d.backBuffer, 0, 0, d.backBuffer.width, d.backBuffer.height, 16);
    ResetCursor();
    m_manager.nPrevScene = m_kind;
    m_manager.nScene = m_manager.nNextScene;
}

}  // namespace ulv
