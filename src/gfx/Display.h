// The display context: the one 640x480 back buffer, the rule mode of the
// pixel engine (the DirectDraw rules at 8, 16 and 32 bits, the Direct3D rules
// at 16 and 32 bits), the palette and transparent colour, the drawing state,
// and present, which turns the back buffer into a 32-bit frame for the
// window. Our surfaces are never really lost; the loss paths are reachable
// through a test hook.
#pragma once

#include "gfx/Surface.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ulv {

class Window;

enum BackEnd : int { BACKEND_DIRECTDRAW = 0, BACKEND_DIRECT3D = 1 };

// Place and largest value of one colour channel of the screen format.
struct ChannelFormat {
    int shift = 0;
    uint32_t max = 0;
};

struct cDisplayContext {
    int backEnd = BACKEND_DIRECT3D;
    int windowed = 1;
    int backBufferCount = 1;
    int vsync = 0;
    int refreshRate = 60;
    int width = 640, height = 480;
    int bpp = 32, bytesPerPixel = 4;
    int initialised = 0;
    int inGameMessageBoxes = 0;

    DDSURFACEDATA backBuffer;     // "BackBuffer"
    DDSURFACEDATA virBackBuffer;  // "VirBackBuffer" (Direct3D)
    DDSURFACEDATA workSD;         // "WorkSD"

    std::array<PalEntry, 256> palette{};      // the current palette
    std::array<PalEntry, 256> basePalette{};  // what fades lead back to
    std::vector<uint8_t> blendTable;          // 65536 bytes, 8-bit screens

    ChannelFormat red, green, blue, alpha;  // the screen colour format
    uint32_t colorKeyValue = 0;  // the transparent colour as a pixel of the screen format
    PalEntry rgbTransmit{};      // the transparent colour itself
    uint16_t wTransmit16 = 0;    // Direct3D 16 bits: its 1-5-5-5 value

    // Drawing state of textured copies (Direct3D).
    uint32_t diffuse = 0xFFFFFFFF;
    int colorOp = 4;
    int alphaOp = 4;

    bool virtualBackBuffer = false;  // drawing to the back buffer goes to VirBackBuffer
    bool copyingVirtual = false;
    bool copyInsteadOfFlip = false;
    bool dialogMode = false;
    std::string textureFailText;  // shown when a texture cannot be made

    std::vector<uint32_t> frame;  // the last presented frame, 0x00RRGGBB

    bool IsD3D() const { return backEnd == BACKEND_DIRECT3D; }
    // The format of surfaces (the texture format under Direct3D).
    PixFmt SurfaceFormat() const;
    PixFmt BackBufferFormat() const;
};

cDisplayContext& Display();

// Creates the display at the given back end and depth (8, 16 or 32 under
// DirectDraw; 16 or 32 under Direct3D). Initialising again releases first.
bool DDInit(int backEnd, int width, int height, int bpp, int vsync, int windowed);
// Releases every system surface and the display's own surfaces.
void DDRelease();

// Direct3D: drawing addressed to the back buffer goes to the virtual back
// buffer while on; switching it off copies it onto the back buffer.
void DDSetVirtualBackBuffer(bool on);
// The surface that drawing addressed to `sd` really reaches.
DDSURFACEDATA* DDTarget(DDSURFACEDATA* sd);
bool DDIsRenderTarget(const DDSURFACEDATA* sd);
// The clear value of a Direct3D render target: the back buffer clears to the
// transparent colour as an opaque pixel, every other target to 0.
uint32_t DDClearValue(const DDSURFACEDATA* sd);

// Converts the back buffer (through the palette at 8 bits) into `frame`.
const std::vector<uint32_t>& DDComposeFrame();
// Shows the frame in the window (headless: converts only when keepFrame).
// False when the device was lost (only through the test hook).
bool DDPresent(Window* window, bool keepFrame);

// Dialog mode around system dialogs over a full-screen game.
bool DDDialogMode(bool on);
// A message box over the game.
void DDMesBox(const std::string& text, const std::string& caption);
void SetMesBoxHandler(std::function<void(const std::string& text, const std::string& caption)> handler);

// Recovery after lost surfaces (DirectDraw) or a lost device (Direct3D).
bool DDRestore();
bool DDResetDevice();
// Test hook: marks every surface lost and makes the next present report a
// lost device under Direct3D.
void DDSimulateLoss();
bool DDIsLost();

}  // namespace ulv
