// Start-up of the display: the device, the palette and transparent colour,
// the system pictures and the fonts, and the colour theme of 8-bit screens.
#include "app/App.h"
#include "app/DisplayMode.h"
#include "core/Report.h"
#include "data/SystemData.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/GfxSettings.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "platform/FileSystem.h"

#include <filesystem>

namespace ulv {

namespace {

const char* const kPalettePicture = "bmp\\plt\\Palette.bmp";

void ApplyDrawOption(const std::string& draw, cGfxSettings& s)
{
    if (draw.empty()) return;
    s.backEnd = draw.rfind("d3d", 0) == 0 ? BACKEND_DIRECT3D : BACKEND_DIRECTDRAW;
    s.bpp = std::stoi(draw.substr(s.backEnd == BACKEND_DIRECT3D ? 3 : 2));
}

// The project's choices that the graphics follow.
void TakeProjectSettings(const cSystemData& sys, cGfxSettings& s)
{
    s.bRgbTransparent = sys.bRgbTransparent;
    s.nTransRed = sys.nTransRed;
    s.nTransGreen = sys.nTransGreen;
    s.nTransBlue = sys.nTransBlue;
    s.nDepthD3D = sys.nDepthD3D;
    s.nDepthDD = sys.nDepthDD;
    s.bFontSymbols = sys.bFontSymbols;
    s.bFontCentre = sys.bFontCentre;
    std::string face = sys.FontFace();
    if (!face.empty()) s.fontFace = face;
}

bool HasPalettePicture()
{
    std::optional<std::string> p = ResolveGamePath(kPalettePicture);
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
}

}  // namespace

bool cApp::StartDisplay()
{
    cGfxSettings& s = GfxSettings();
    TakeProjectSettings(SystemData(), s);
    ApplyDrawOption(m_opts.draw, s);
    s.windowed = m_window->Fullscreen() ? 0 : 1;

    if (!DDInit(s.backEnd, kScreenWidth, kScreenHeight, s.bpp, s.vsync, s.windowed)) {
        bool retried = false;
        if (s.backEnd == BACKEND_DIRECT3D) {
            s.backEnd = BACKEND_DIRECTDRAW;
            retried = DDInit(s.backEnd, kScreenWidth, kScreenHeight, s.bpp, s.vsync, s.windowed);
        }
        if (!retried) {
            Trace("DDInit失敗");
            Report("DDInit失敗");
            return false;
        }
    }
    cDisplayContext& d = Display();
    if (d.IsD3D())
        d.textureFailText =
            "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
            "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";
    m_scenes->SetPacing(d.IsD3D() ? PacingRule::Direct3D : PacingRule::DirectDraw);
    Report("Mode : %s", m_window->Fullscreen() ? "Fullscreen" : "Window");
    Report("Bpp : %d", d.bpp);
    Report("Draw : %s", d.IsD3D() ? "Direct3D" : "DirectDraw");

    // The palette and the transparent colour. A game folder without its
    // system pictures (a bare data folder, as the tests make) runs on a
    // built-in palette and draws what it can without them.
    bool pictures = HasPalettePicture();
    if (pictures) {
        if (!DDLoadPaletteFromFile(d.palette, kPalettePicture, d.windowed)) {
            Trace("DDLoadPaletteFromFile失敗");
            return false;
        }
    } else {
        Report("%s is missing: the built-in palette is used and the system pictures are not loaded", kPalettePicture);
        DDSetPaletteRgb(BuiltInPalette());
    }
    DDTakeBasePalette();
    bool transmitted = true;
    if (!pictures) {
        transmitted = DDSetTransmit(255, 0, 255);
    } else if (s.bRgbTransparent) {
        if (d.IsD3D() && d.bpp == 16) transmitted = DDSetTransmit(kPalettePicture);
        transmitted = transmitted && DDSetTransmit(static_cast<uint8_t>(s.nTransRed), static_cast<uint8_t>(s.nTransGreen),
                                                   static_cast<uint8_t>(s.nTransBlue));
    } else {
        transmitted = DDSetTransmit(kPalettePicture);
    }
    if (!transmitted) {
        Trace("DDSetTransmit失敗");
        return false;
    }
    // The display's refresh rate decides vertical sync and, under the
    // DirectDraw rules, flipping (a window always presents by copying).
    const cPresentPlan plan = PlanPresent(d.IsD3D(), d.windowed != 0, d.vsync != 0, m_window->RefreshRate());
    d.refreshRate = plan.refreshRate;
    d.copyInsteadOfFlip = plan.copyInsteadOfFlip;
    if (d.IsD3D()) {
        Report("RefreshRate : %d", plan.refreshRate);
        if (plan.rateRefused) Report("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
    } else {
        Report("RR : %d", plan.refreshRate);
    }
    d.vsync = plan.vsync ? 1 : 0;

    if (pictures && !LoadAllSystemSurfaces()) return false;
    if (!CreateSystemFonts()) return false;
    if (!d.IsD3D() && d.bpp == 8 && pictures && !DDSelectColorTheme(s.nColorSet, kPalettePicture)) return false;
    return true;
}

}  // namespace ulv
