// The one game window: shows the 640x480 frame scaled to the window and
// reports what the player did to it. Headless, there is no window at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace ulv {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// What happened to the window since the last pump.
struct WindowEvents {
    bool closeRequested = false;  // close button, or the system asked us to quit
    bool escapePressed = false;
    bool screenshotPressed = false;  // F12
    int activeChange = -1;  // -1 no change, 0 lost focus, 1 gained focus
};

// Where the window sits on the desktop in its normal (not maximised) state.
struct WindowPlacement {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
};

class Window {
public:
    virtual ~Window() = default;
    virtual bool Headless() const = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    // Shows a frame of 0x00RRGGBB pixels, kScreenWidth x kScreenHeight.
    virtual void Present(const uint32_t* pixels) = 0;
    virtual WindowEvents Pump() = 0;
    // Blocks until an event arrives or timeoutMs passes (used while inactive).
    virtual void WaitEvent(int timeoutMs) = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool Fullscreen() const = 0;
    // False when there is no window (headless) or it is minimised.
    virtual bool GetPlacement(WindowPlacement& out) const = 0;
    virtual void SetPlacement(const WindowPlacement& p) = 0;
    // Size of the desktop the window is on (0 x 0 headless).
    virtual void DesktopSize(int& width, int& height) const = 0;
    // Presents in step with the display's refresh; false when the renderer
    // cannot (and headless).
    virtual bool SetVSync(bool) { return false; }
    // Hides the window (while another program has the screen) or shows it.
    virtual void SetVisible(bool) {}
    // For the report: the renderer that shows the frames, and the refresh
    // rate of the display the window is on (0 when unknown).
    virtual std::string RendererName() const { return "none"; }
    virtual int RefreshRate() const { return 0; }
};

// Opens an SDL window with a 640x480 client area at (100, 100), resizable,
// integer-scaled; nullptr (with a message in `error`) when it cannot.
std::unique_ptr<Window> CreateSdlWindow(const std::string& titleUtf8, bool fullscreen,
                                        std::string& error);

// No window: presents nothing, never reports events.
std::unique_ptr<Window> CreateHeadlessWindow();

// The SDL window behind a Window, for modal boxes (nullptr headless).
SDL_Window* NativeWindow(Window& w);

}  // namespace ulv
