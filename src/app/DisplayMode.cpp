/*
 * Turns System.ini's start-up settings and the project's depth choices into a display decision, a
 * presentation plan and the stored drawing-mode answer. DecideDisplayMode resolves VSync and a
 * zero Bpp in place in the ini record, so later readers of the record see the resolved values. It
 * then rejects depths the chosen back end cannot show. PlanPresent is applied once the display's
 * refresh rate is known, and AskDrawingMode only edits the boot record, leaving the saving to its
 * caller.
 */
#include "app/DisplayMode.h"

#include "data/SystemData.h"
#include "gfx/Display.h"

namespace ulv {

namespace {

// The project's full-screen depth when Bpp is 0. A value of 1 picks 16 bits. DirectDraw's 2 picks
// 8 bits only with palette-index transparency, because an RGB transparent colour needs 32.
// Anything else falls to 32.
int FullScreenDepth(bool d3d, const cSystemData& sys)
{
    if (d3d) return sys.nDepthD3D == 1 ? 16 : 32;
    if (sys.nDepthDD == 1) return 16;
    if (sys.nDepthDD == 2) return sys.bRgbTransparent ? 32 : 8;
    return 32;
}

}  // namespace

bool DecideDisplayMode(SYSTEMINIDATA& ini, const cSystemData& sys, cDisplayDecision& out, std::string& error)
{
    const bool d3d = ini.Direct3D == 1;
    out.backEnd = d3d ? BACKEND_DIRECT3D : BACKEND_DIRECTDRAW;
    out.windowed = ini.WindowMode != 0;

    // Automatic vertical sync: on under Direct3D; under DirectDraw the
    // systems the player runs on now are the ones that went without it.
    if (d3d) {
        // Automatic (2 or more) becomes on; an explicit 0 or 1 is kept.
        if (ini.VSync >= 2) ini.VSync = 1;
    } else if (out.windowed) {
        ini.VSync = 0;
    } else if (ini.VSync >= 2) {
        ini.VSync = 0;
    }
    out.vsync = ini.VSync != 0 ? 1 : 0;

    if (ini.Bpp == 0) ini.Bpp = out.windowed ? kWindowDepth : FullScreenDepth(d3d, sys);
    out.bpp = ini.Bpp;

    // 8 bits is allowed only for DirectDraw with palette-index transparency in full screen. For
    // example, Direct3D with Bpp 8 fails the check.
    const bool paletteIndex = !d3d && !sys.bRgbTransparent;
    bool ok = out.bpp == 16 || out.bpp == 32 || (paletteIndex && out.bpp == 8 && !out.windowed);
    if (!ok) {
        // (A window never meets a desktop of another depth here, so the
        // message about matching the desktop's colours has no case.)
        error = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
        return false;
    }
    out.sizingBorder = d3d && out.windowed && ini.WindowMode == 2;
    // Like VSync and Bpp, the stretch setting is written back into the ini record, here cleared
    // for 8-bit modes.
    if (out.bpp == 8) ini.DD_VideoStretch = 0;
    return true;
}

cPresentPlan PlanPresent(bool d3d, bool windowed, bool vsyncWanted, int refreshRate)
{
    cPresentPlan p;
    // A rate of 0 or below is treated as 60, so Direct3D keeps vertical sync when the display does
    // not report its rate.
    p.refreshRate = refreshRate > 0 ? refreshRate : 60;
    if (d3d) {
        // For example, vertical sync wanted at 75 Hz gives vsync false and rateRefused true.
        p.vsync = vsyncWanted && p.refreshRate == 60;
        p.rateRefused = vsyncWanted && !p.vsync;
        return p;
    }
    p.copyInsteadOfFlip = windowed || !vsyncWanted || p.refreshRate < 60;
    p.vsync = !p.copyInsteadOfFlip;
    return p;
}

bool AskDrawingMode(cBootData& boot, const ChoiceAsker& ask, const std::string& title, bool english)
{
    if (boot.bNoAsk != 0) return true;
    const std::string text = english ? "Drawing mode\n\nConfigure the detail settings at \"System.ini\"."
                                     : "描画モード\n\n詳細な設定は環境設定ファイル「System.ini」で行って下さい。";
    const std::vector<std::string> buttons = {"Direct3D", "DirectDraw", english ? "Cancel" : "ゲーム中止"};
    // The focus follows the stored mode: nDrawMode 1 (Direct3D) focuses button 0, anything else
    // DirectDraw.
    const int choice = ask(text, title, buttons, boot.nDrawMode == 1 ? 0 : 1);
    // The cancel button (2) and -1 both return here without touching the boot record.
    if (choice != 0 && choice != 1) return false;
    boot.nDrawMode = choice == 0 ? 1 : 0;
    const std::vector<std::string> yesNo = english ? std::vector<std::string>{"Yes", "No"}
                                                   : std::vector<std::string>{"はい", "いいえ"};
    const int again = ask(english ? "Do not ask this dialog again" : "次回からこのダイアログを表示しない", title,
                          yesNo, 1);
    // Only "Yes" (button 0) stops future asking; the focus starts on "No".
    boot.bNoAsk = again == 0 ? 1 : 0;
    return true;
}

}  // namespace ulv
