/*
 * Keeps the one display context and runs its lifetime, the virtual back buffer redirect, frame
 * composition and the simulated loss and recovery paths. DDInit checks the mode, resets the
 * palette, channel format and drawing state, then allocates BackBuffer and WorkSD, plus
 * VirBackBuffer under Direct3D. DDRelease frees the fonts, the system surfaces and those buffers.
 * Drawing code asks DDTarget where back-buffer drawing really lands. DDPresent folds the virtual
 * buffer back, converts the back buffer into the 32-bit frame and hands it to the window. Only
 * DDSimulateLoss sets g_lost; it makes Direct3D presents fail until DDResetDevice, and DDRestore
 * clears it under DirectDraw.
 */
#include "gfx/Display.h"

#include "core/Report.h"
#include "gfx/Blit.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "platform/Window.h"

namespace ulv {

namespace {

cDisplayContext g_display;
bool g_lost = false;
// While empty, DDMesBox only reports the text and caption.
std::function<void(const std::string&, const std::string&)> g_mesBox;

// Entry i starts as (r=i, g=i, b=0). Under windowed DirectDraw, entries 0–9 and 246–255 get green
// cleared and flags 1. Entry 0 is then given blue 255, and basePalette copies the finished table
// so fades start from it.
void InitPalette(cDisplayContext& d)
{
    for (int i = 0; i < 256; ++i) {
        PalEntry e{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 0};
        bool system = d.windowed && !d.IsD3D() && (i < 10 || i >= 246);
        if (system) {
            e.g = 0;
            e.flags = 1;
        }
        d.palette[i] = e;
    }
    d.palette[0].b = 255;
    d.basePalette = d.palette;
}

// All four channels are zeroed first, so an 8-bit screen leaves them empty. Under Direct3D at 16
// bits the layout is 1-5-5-5 (red shift 10, max 31, alpha max 1). DirectDraw 16 bits is 5-6-5 with
// green max 63, and 32-bit DirectDraw has no alpha channel.
void SetScreenFormat(cDisplayContext& d)
{
    d.red = d.green = d.blue = d.alpha = ChannelFormat{};
    if (d.bpp == 8) return;
    if (d.IsD3D()) {
        if (d.bpp == 32) {
            d.red = {16, 255}, d.green = {8, 255}, d.blue = {0, 255}, d.alpha = {24, 255};
        } else {
            d.red = {10, 31}, d.green = {5, 31}, d.blue = {0, 31}, d.alpha = {15, 1};
        }
    } else if (d.bpp == 16) {
        d.red = {11, 31}, d.green = {5, 63}, d.blue = {0, 31};
    } else {
        d.red = {16, 255}, d.green = {8, 255}, d.blue = {0, 255};
    }
}

// Releases any earlier pixels so re-initialising reuses the member. fileName "E" makes
// RebuildSurfaces clear the surface instead of reloading it. memClass 1 keeps it out of the
// DirectDraw loss and rebuild loops, which only touch memClass 0.
void MakeScreenSurface(DDSURFACEDATA& sd, const char* name, PixFmt fmt, bool renderTarget)
{
    sd.Release();
    sd.Allocate(g_display.width, g_display.height, fmt, 0);
    sd.name = name;
    sd.fileName = "E";
    sd.renderTarget = renderTarget;
    sd.memClass = 1;
}

// The virtual back buffer copied onto the back buffer, all pixels opaque.
void CopyVirtualOntoBack()
{
    cDisplayContext& d = g_display;
    // Does nothing unless both buffers hold pixels.
    if (!d.virBackBuffer.HasPixels() || !d.backBuffer.HasPixels()) return;
    size_t n = static_cast<size_t>(d.width) * d.height;
    if (d.bpp == 32) {
        // Drops the alpha byte, because the back buffer is X8R8G8B8.
        for (size_t i = 0; i < n; ++i) d.backBuffer.px32[i] = d.virBackBuffer.px32[i] & 0x00FFFFFF;
    } else {
        for (size_t i = 0; i < n; ++i) {
            uint32_t p = d.virBackBuffer.px16[i];
            // Converts 1-5-5-5 to 5-6-5: red moves up one bit, green moves up one bit with its new
            // low bit 0, and the alpha bit is dropped; 0x7FFF becomes 0xF800 | 0x07C0 | 0x1F =
            // 0xFFDF.
            d.backBuffer.px16[i] = static_cast<uint16_t>(((p & 0x7C00) << 1) | ((p & 0x03E0) << 1) | (p & 0x1F));
        }
    }
}

}  // namespace

PixFmt cDisplayContext::SurfaceFormat() const
{
    if (IsD3D()) return bpp == 16 ? PixFmt::A1R5G5B5 : PixFmt::A8R8G8B8;
    return bpp == 8 ? PixFmt::I8 : bpp == 16 ? PixFmt::R5G6B5 : PixFmt::X8R8G8B8;
}

PixFmt cDisplayContext::BackBufferFormat() const
{
    // The Direct3D back buffer carries no alpha, unlike the texture format SurfaceFormat gives.
    if (IsD3D()) return bpp == 16 ? PixFmt::R5G6B5 : PixFmt::X8R8G8B8;
    return SurfaceFormat();
}

cDisplayContext& Display()
{
    return g_display;
}

bool DDInit(int backEnd, int width, int height, int bpp, int vsync, int windowed)
{
    Report("VSync : %d", vsync);
    cDisplayContext& d = g_display;
    // Runs before validation, so a rejected mode after an earlier init leaves the display
    // released.
    if (d.initialised) DDRelease();
    bool d3d = backEnd == BACKEND_DIRECT3D;
    bool depthOk = d3d ? (bpp == 16 || bpp == 32) : (bpp == 8 || bpp == 16 || bpp == 32);
    // Depth and a size of 1..4096 are checked before any field is written.
    if (!depthOk || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Report("SetDisplayMode Err");
        Trace("SETDISPLAYMODE_ERR");
        return false;
    }
    d.backEnd = backEnd;
    d.width = width;
    d.height = height;
    d.bpp = bpp;
    d.bytesPerPixel = bpp / 8;
    d.vsync = vsync;
    d.windowed = windowed;
    d.refreshRate = 60;
    d.backBufferCount = 1;
    d.colorKeyValue = 0;
    d.rgbTransmit = {};
    d.wTransmit16 = 0;
    d.virtualBackBuffer = false;
    d.copyingVirtual = false;
    d.dialogMode = false;
    d.blendTable.clear();
    InitPalette(d);
    SetScreenFormat(d);
    DDResetDiffuse();
    DDResetColorOp();
    // alphaOp is set directly to 4; no reset call is used for it.
    d.alphaOp = 4;
    // Ends any batch still open before the screen surfaces are remade.
    DDEndBatch();

    MakeScreenSurface(d.backBuffer, "BackBuffer", d.BackBufferFormat(), true);
    if (d3d) {
        // Direct3D makes VirBackBuffer and WorkSD in the texture format as render targets. Under
        // DirectDraw VirBackBuffer is freed and WorkSD is not a render target.
        MakeScreenSurface(d.virBackBuffer, "VirBackBuffer", d.SurfaceFormat(), true);
        MakeScreenSurface(d.workSD, "WorkSD", d.SurfaceFormat(), true);
        Report("Device HAL-SOFT");
        Report("%s", bpp == 32 ? "X8R8G8B8" : "R5G6B5");
    } else {
        d.virBackBuffer.Release();
        MakeScreenSurface(d.workSD, "WorkSD", d.SurfaceFormat(), false);
    }
    // One zeroed 0x00RRGGBB entry per pixel.
    d.frame.assign(static_cast<size_t>(width) * height, 0);
    g_lost = false;
    d.inGameMessageBoxes = 1;
    d.initialised = 1;
    return true;
}

// Frees only surfaces and clears the two flags; size, depth, palette and drawing state stay as
// they were.
void DDRelease()
{
    cDisplayContext& d = g_display;
    FontReleaseAll();
    for (DDSURFACEDATA& sd : SystemSurfaces()) DDReleaseSurface(&sd);
    d.workSD.Release();
    d.virBackBuffer.Release();
    d.backBuffer.Release();
    d.initialised = 0;
    d.inGameMessageBoxes = 0;
}

void DDSetVirtualBackBuffer(bool on)
{
    cDisplayContext& d = g_display;
    // Ignored under DirectDraw. The copy at 207 happens only on an on-to-off change.
    if (!d.IsD3D()) return;
    if (!on && d.virtualBackBuffer) CopyVirtualOntoBack();
    d.virtualBackBuffer = on;
}

DDSURFACEDATA* DDTarget(DDSURFACEDATA* sd)
{
    cDisplayContext& d = g_display;
    // Only the back buffer pointer is redirected, and only while virtualBackBuffer is on and
    // copyingVirtual is off. Any other pointer, null included, comes back unchanged.
    if (sd == &d.backBuffer && d.virtualBackBuffer && !d.copyingVirtual) return &d.virBackBuffer;
    return sd;
}

bool DDIsRenderTarget(const DDSURFACEDATA* sd)
{
    const cDisplayContext& d = g_display;
    // Always false under DirectDraw or for null. Under Direct3D the three display surfaces count
    // always, and other surfaces by their own flag.
    if (!d.IsD3D() || !sd) return false;
    return sd == &d.backBuffer || sd == &d.virBackBuffer || sd == &d.workSD || sd->renderTarget;
}

uint32_t DDClearValue(const DDSURFACEDATA* sd)
{
    const cDisplayContext& d = g_display;
    if (sd != &d.backBuffer) return 0;
    // Every surface except the back buffer clears to 0. At 32 bits a transparent colour of (255,
    // 0, 255) gives 0x00FF00FF.
    if (d.bpp == 32) return (uint32_t{d.rgbTransmit.r} << 16) | (uint32_t{d.rgbTransmit.g} << 8) | d.rgbTransmit.b;
    uint32_t w = d.wTransmit16;
    // The 16-bit value is turned from 1-5-5-5 into the 5-6-5 back buffer layout, the same way
    // CopyVirtualOntoBack does it.
    return ((w & 0x7C00) << 1) | ((w & 0x03E0) << 1) | (w & 0x1F);
}

const std::vector<uint32_t>& DDComposeFrame()
{
    cDisplayContext& d = g_display;
    const DDSURFACEDATA& bb = d.backBuffer;
    size_t n = static_cast<size_t>(d.width) * d.height;
    // The frame is sized to width × height on every call; without back buffer pixels it is
    // returned with its previous contents.
    d.frame.resize(n);
    if (!bb.HasPixels()) return d.frame;
    switch (bb.fmt) {
    case PixFmt::I8: {
        uint32_t lut[256];
        // Builds a 256-entry table from the palette once per frame, so each pixel costs one
        // lookup.
        for (int i = 0; i < 256; ++i) lut[i] = ToArgb(static_cast<uint32_t>(i), PixFmt::I8, d.palette.data()) & 0xFFFFFF;
        for (size_t i = 0; i < n; ++i) d.frame[i] = lut[bb.px8[i]];
        break;
    }
    case PixFmt::R5G6B5:
        for (size_t i = 0; i < n; ++i) d.frame[i] = ToArgb(bb.px16[i], PixFmt::R5G6B5, nullptr) & 0xFFFFFF;
        break;
    default:
        // Every other format is copied with its top byte masked off, keeping the frame 0x00RRGGBB.
        for (size_t i = 0; i < n; ++i) d.frame[i] = bb.px32[i] & 0xFFFFFF;
        break;
    }
    return d.frame;
}

bool DDPresent(Window* window, bool keepFrame)
{
    cDisplayContext& d = g_display;
    // Folds the virtual buffer back before the loss check, so the copy happens even on a lost
    // frame.
    if (d.IsD3D() && d.virtualBackBuffer) CopyVirtualOntoBack();
    if (d.IsD3D() && g_lost) return false;
    bool show = window && !window->Headless();
    // A headless window is never presented to, but keepFrame still composes the frame so it can be
    // read afterwards.
    if (show || keepFrame) DDComposeFrame();
    if (show) window->Present(d.frame.data());
    return true;
}

bool DDDialogMode(bool on)
{
    cDisplayContext& d = g_display;
    // Windowed screens leave dialogMode as it is; both paths return true.
    if (d.windowed) return true;
    d.dialogMode = on;
    return true;
}

void SetMesBoxHandler(std::function<void(const std::string&, const std::string&)> handler)
{
    g_mesBox = std::move(handler);
}

void DDMesBox(const std::string& text, const std::string& caption)
{
    if (!DDDialogMode(true)) {
        Report("DDMesBox 失敗! %s, %s", text.c_str(), caption.c_str());
        return;
    }
    // A set handler replaces the report entirely.
    if (g_mesBox) {
        g_mesBox(text, caption);
    } else {
        Report("[%s] %s", caption.c_str(), text.c_str());
    }
    DDDialogMode(false);
}

void DDSimulateLoss()
{
    // Video-memory contents are what a real device loses.
    for (DDSURFACEDATA& sd : SystemSurfaces()) {
        // A surface counts as video memory by its d3dType under Direct3D and by memClass 0 under
        // DirectDraw. Only those surfaces with pixels are zeroed raw.
        bool video = g_display.IsD3D() ? sd.d3dType != DTMEMORYTYPE_SYSTEM : sd.memClass == 0;
        if (video && sd.HasPixels()) FillRaw(&sd, 0, 0, sd.width, sd.height, 0);
    }
    g_lost = true;
}

bool DDIsLost()
{
    return g_lost;
}

namespace {

// Rebuilds every lost surface of the table: from its file when it has one,
// else empty with bLost set for its owner to redraw.
bool RebuildSurfaces(bool d3d)
{
    // ok turns false only when a reload fails; surfaces that are cleared instead count as success.
    bool ok = true;
    for (DDSURFACEDATA& sd : SystemSurfaces()) {
        if (!sd.HasPixels()) continue;
        bool video = d3d ? sd.d3dType != DTMEMORYTYPE_SYSTEM : sd.memClass == 0;
        if (!video) continue;
        if (!sd.fileName.empty() && sd.fileName != "E") {
            if (!DDReloadSurface(&sd)) {
                if (d3d) Trace("Err");
                ok = false;
            }
        } else {
            // DirectDraw clears to the pixel of palette entry 0, Direct3D to raw 0.
            FillRaw(&sd, 0, 0, sd.width, sd.height, d3d ? 0 : PalNumToPixel(0));
            sd.bLost = 1;
        }
    }
    // Runs after the clears, so font sheets and digit strips on cleared surfaces are drawn again.
    FontRefreshAll();
    return ok;
}

}  // namespace

bool DDRestore()
{
    // Under Direct3D it returns true and leaves g_lost set, so Direct3D recovery must go through
    // DDResetDevice.
    if (g_display.IsD3D()) {
        Trace("D3DではDDRestoreは未対応");
        return true;
    }
    if (!g_lost) return true;
    // Cleared before rebuilding, so a failed reload still leaves the display not lost.
    g_lost = false;
    return RebuildSurfaces(false);
}

bool DDResetDevice()
{
    // Refused under DirectDraw. Under Direct3D the rebuild result is ignored and the call always
    // returns true.
    if (!g_display.IsD3D()) {
        Trace("DDではDDRestoreSurfaceは未対応");
        return false;
    }
    Trace("Restore In");
    g_lost = false;
    RebuildSurfaces(true);
    Trace("Restore Out");
    return true;
}

}  // namespace ulv
