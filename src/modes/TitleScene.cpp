#include "modes/TitleScene.h"

#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "platform/TextCodec.h"

namespace ulv {

void cTitleScene::MakeStandInPicture()
{
    if (!DDCreateSurface(&m_standIn, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return;
    // Bands through the colour groups of the palette, and rings.
    for (int y = 0; y < 480; y += 4) PalNumToRGB(&m_standIn, 0, y, 640, 4, 16 + static_cast<uint32_t>(y * 192 / 480));
    for (int r = 20; r < 240; r += 12) DDCircle(&m_standIn, 320, 240, r, 241);
    PalNumToRGB(&m_standIn, 80, 300, 480, 60, 8);
}

void cTitleScene::Frame()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    DDSURFACEDATA* title = SystemSurface(SS_TITLE);
    if (title && title->HasPixels()) {
        DDBlt(back, 0, 0, 640, 480, title, 0, 0, 0);
    } else {
        if (!m_standIn.HasPixels()) MakeStandInPicture();
        DDBlt(back, 0, 0, 640, 480, &m_standIn, 0, 0, 0);
    }
    static const std::string line = Utf8ToCp932("ゲームを始めます　Ｐｕｓｈ　Ｓｔａｒｔ");
    FontDraw(SystemFont(1), back, 320 - static_cast<int>(line.size()) / 2 * 16 / 2, 316, line);
}

}  // namespace ulv
