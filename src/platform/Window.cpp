/*
 * Implements Window in two ways. SdlWindow shows a fixed-size frame of 32-bit pixels through an
 * SDL renderer, scaled by whole multiples; HeadlessWindow ignores every call and reports no
 * placement or desktop size. SdlWindow::Open must succeed before the window is used, and
 * CreateSdlWindow returns null otherwise. Pump drains SDL's queue into one WindowEvents and
 * toggles full screen itself on F11 or Alt+Enter. Move and resize events keep m_normal, the
 * placement GetPlacement reports while the window is maximised or full screen.
 */
#include "platform/Window.h"

#include <SDL.h>

namespace ulv {

namespace {

class SdlWindow final : public Window {
public:
    ~SdlWindow() override
    {
        // Texture and renderer go before the window they belong to; each pointer is null if Open
        // stopped before creating it.
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const std::string& title, bool fullscreen, std::string& error)
    {
        // The player handles SIGINT and SIGTERM itself (a cooperative quit).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Created hidden and shown only after full screen is applied, so the window does not first
        // appear in the other mode.
        m_window = SDL_CreateWindow(title.c_str(), 100, 100, kScreenWidth, kScreenHeight,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!m_window) {
            error = SDL_GetError();
            return false;
        }
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        // Falls back to the software renderer when no accelerated one can be made.
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer) {
            error = SDL_GetError();
            return false;
        }
        // Set before the texture is created, because SDL reads the scale quality hint at texture
        // creation; nearest keeps the pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The logical size with integer scaling draws the frame at a whole multiple of its size
        // and leaves the rest of the window as border.
        SDL_RenderSetLogicalSize(m_renderer, kScreenWidth, kScreenHeight);
        SDL_RenderSetIntegerScale(m_renderer, SDL_TRUE);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      kScreenWidth, kScreenHeight);
        if (!m_texture) {
            error = SDL_GetError();
            return false;
        }
        // Records the opening placement before full screen can change it.
        RememberNormal();
        SetFullscreen(fullscreen);
        SDL_ShowWindow(m_window);
        return true;
    }

    bool Headless() const override { return false; }
    void SetTitle(const std::string& utf8) override { SDL_SetWindowTitle(m_window, utf8.c_str()); }

    void Present(const uint32_t* pixels) override
    {
        // The pitch is kScreenWidth * 4 bytes, so pixels must hold kScreenWidth × kScreenHeight
        // 32-bit values.
        SDL_UpdateTexture(m_texture, nullptr, pixels, kScreenWidth * 4);
        // Clearing to black fills the border around the scaled frame.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

    WindowEvents Pump() override
    {
        WindowEvents ev;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e, ev);
        return ev;
    }

    void WaitEvent(int timeoutMs) override
    {
        SDL_Event e;
        // The event taken by the wait is pushed back, so the next Pump still handles it.
        if (SDL_WaitEventTimeout(&e, timeoutMs)) SDL_PushEvent(&e);
    }

    void SetFullscreen(bool on) override
    {
        SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Records the mode that was asked for, not what SDL reports.
        m_fullscreen = on;
    }
    bool Fullscreen() const override { return m_fullscreen; }

    bool GetPlacement(WindowPlacement& out) const override
    {
        Uint32 flags = SDL_GetWindowFlags(m_window);
        // No placement while minimised; the caller keeps what it had.
        if (flags & SDL_WINDOW_MINIMIZED) return false;
        out = m_normal;
        out.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
        // While maximised or full screen the remembered normal placement is reported, so a later
        // restore gives the unmaximised size.
        if (!out.maximized && !m_fullscreen) {
            SDL_GetWindowPosition(m_window, &out.left, &out.top);
            SDL_GetWindowSize(m_window, &out.width, &out.height);
        }
        return true;
    }

    void SetPlacement(const WindowPlacement& p) override
    {
        SDL_SetWindowPosition(m_window, p.left, p.top);
        // A saved size under half the frame in either direction is ignored, and the window keeps
        // its current size.
        if (p.width >= kScreenWidth / 2 && p.height >= kScreenHeight / 2) SDL_SetWindowSize(m_window, p.width, p.height);
        // Taken before maximising, so the normal placement is the one just set.
        RememberNormal();
        if (p.maximized) SDL_MaximizeWindow(m_window);
    }

    void DesktopSize(int& width, int& height) const override
    {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(m_window);
        // A negative display index falls back to display 0; if the mode cannot be read, both sizes
        // are 0.
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = height = 0;
        }
    }

    bool SetVSync(bool on) override { return SDL_RenderSetVSync(m_renderer, on ? 1 : 0) == 0; }
    void SetVisible(bool on) override
    {
        if (on) SDL_ShowWindow(m_window);
        else SDL_HideWindow(m_window);
    }

    std::string RendererName() const override
    {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name ? info.name : "unknown";
    }

    int RefreshRate() const override
    {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(m_window);
        // 0 when the current mode cannot be read.
        return SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    }

    SDL_Window* Native() const { return m_window; }

private:
    void Handle(const SDL_Event& e, WindowEvents& ev)
    {
        switch (e.type) {
        case SDL_QUIT:
            ev.closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ev.activeChange = 1;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ev.activeChange = 0;
            // RememberNormal ignores these while the window is maximised, minimised or full
            // screen.
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                RememberNormal();
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Key repeats are ignored, so holding a key gives one action.
            if (k == SDLK_ESCAPE && !e.key.repeat) ev.escapePressed = true;
            if (k == SDLK_F12 && !e.key.repeat) ev.screenshotPressed = true;
            // Toggled here, within Pump, so the mode changes without any action from the caller.
            if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))))
                SetFullscreen(!m_fullscreen);
            break;
        }
        default:
            break;
        }
    }

    // Keeps the last placement the window had while neither maximised,
    // minimised nor full screen: that is what a later start restores.
    void RememberNormal()
    {
        Uint32 flags = SDL_GetWindowFlags(m_window);
        if (m_fullscreen || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
        SDL_GetWindowPosition(m_window, &m_normal.left, &m_normal.top);
        SDL_GetWindowSize(m_window, &m_normal.width, &m_normal.height);
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    WindowPlacement m_normal;
    SDL_Texture* m_texture = nullptr;
    bool m_fullscreen = false;
};

class HeadlessWindow final : public Window {
public:
    bool Headless() const override { return true; }
    void SetTitle(const std::string&) override {}
    void Present(const uint32_t*) override {}
    WindowEvents Pump() override { return {}; }
    void WaitEvent(int) override {}
    void SetFullscreen(bool) override {}
    bool Fullscreen() const override { return false; }
    bool GetPlacement(WindowPlacement&) const override { return false; }
    void SetPlacement(const WindowPlacement&) override {}
    void DesktopSize(int& width, int& height) const override { width = height = 0; }
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const std::string& titleUtf8, bool fullscreen, std::string& error)
{
    auto w = std::make_unique<SdlWindow>();
    // On failure the unique_ptr destroys the partly opened window, releasing whatever Open
    // created.
    if (!w->Open(titleUtf8, fullscreen, error)) return nullptr;
    return w;
}

std::unique_ptr<Window> CreateHeadlessWindow()
{
    return std::make_unique<HeadlessWindow>();
}

SDL_Window* NativeWindow(Window& w)
{
    // Null for a headless window, so callers must check before using the SDL handle.
    auto* sdl = dynamic_cast<SdlWindow*>(&w);
    return sdl ? sdl->Native() : nullptr;
}

}  // namespace ulv
