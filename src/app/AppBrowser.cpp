// The game browser: what the player shows when it is started without a
// game. It lists the games it finds with their title pictures; a choice
// starts the game as `--game` would, in a process of its own, and when the
// game ends the browser is back. The browser writes no report and takes no
// single-copy lock: the game it starts does both.
#include "app/App.h"
#include "app/GameBrowser.h"
#include "core/FramePacer.h"
#include "core/Process.h"
#include "core/Report.h"
#include "gfx/Bitmap.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "platform/FileSystem.h"
#include "platform/Screenshot.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so posix_spawn hands the started game the browser's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace ulv {

namespace {

// Nine rows of 36 pixels from y 64 fill the list down to y 384 (64 + 8 × 36 + 32), above the
// message line at 420.
constexpr int kRows = 9;       // games shown at once
constexpr int kRowHeight = 36;
constexpr int kListTop = 64;
constexpr int kPictureX = 392, kPictureY = 64, kPictureW = 224, kPictureH = 168;

// Colours of the browser, as 0x00RRGGBB.
constexpr uint32_t kBack = 0x101828, kRowBack = 0x1c2840, kChosen = 0x38508c, kFrame = 0x8090b8;

// The colour is made fully opaque, then converted to the back buffer's pixel format.
uint32_t Pixel(uint32_t rgb)
{
    return FromArgb(0xFF000000u | rgb, Display().backBuffer.fmt);
}

// Text longer than maxChars bytes is cut there and ends in "..."; the font takes CP932, so the
// UTF-8 is converted last.
void Text(int font, int x, int y, const std::string& utf8, size_t maxChars = 60)
{
    std::string shown = utf8;
    if (shown.size() > maxChars) shown = shown.substr(0, maxChars) + "...";
    FontDraw(SystemFont(font), &Display().backBuffer, x, y, Utf8ToCp932(shown), true);
}

// A game's title picture, decoded for the browser (none when it has none).
std::unique_ptr<DDSURFACEDATA> TitlePicture(const std::string& game)
{
    // Files over 64 MiB are not read. Any failure in reading, decoding or making the surface gives
    // null, and the browser then draws an empty frame.
    std::vector<uint8_t> bytes;
    cBitmap bm;
    std::string error;
    if (!ReadWholeFile((fs::path(game) / "bmp" / "Title.bmp").string(), bytes, size_t{64} << 20) ||
        !DecodeBmp(bytes, bm, error))
        return nullptr;
    auto sd = std::make_unique<DDSURFACEDATA>();
    if (DDCreateSurfaceFromBitmap(sd.get(), bm, "Title.bmp", 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0) != SURFACE_OK)
        return nullptr;
    return sd;
}

}  // namespace

// The browser's state between frames.
struct cApp::Browser {
    // chosen indexes games and top is the first row shown. lastDir and lastButtons are the
    // previous frame's input, used for key repeat and press detection. held counts frames the same
    // direction has stayed, and pictureOf names the game whose picture is cached.
    cBrowserPlaces places = DefaultBrowserPlaces();
    std::vector<cGameEntry> games;
    int chosen = 0;
    int top = 0;
    uint16_t lastDir = 0, lastButtons = 0;
    int held = 0;
    std::string message;
    std::string pictureOf;
    std::unique_ptr<DDSURFACEDATA> picture;
};

int cApp::RunBrowser()
{
    // Run hands over to the browser before any of its own start-up, so the browser sets up its own
    // clock, window, display, fonts and input.
    if (m_opts.fast) m_clock = std::make_unique<VirtualClock>();
    else m_clock = std::make_unique<RealClock>();
    if (!CreateWindow()) {
        std::fprintf(stderr, "ulvoran: the window cannot be created\n");
        return kExitStartupFailed;
    }
    InstallTerminateHandlers();
    m_window->SetTitle("ulvoran");
    if (!DDInit(BACKEND_DIRECT3D, kScreenWidth, kScreenHeight, 32, 0, m_window->Fullscreen() ? 0 : 1)) {
        std::fprintf(stderr, "ulvoran: the display cannot be started\n");
        return kExitStartupFailed;
    }
    DDSetPaletteRgb(BuiltInPalette());
    DDTakeBasePalette();
    DDSetTransmit(255, 0, 255);
    if (!CreateSystemFonts()) {
        std::fprintf(stderr, "ulvoran: the fonts cannot be created\n");
        return kExitStartupFailed;
    }
    if (!m_opts.inputScript.empty()) {
        std::unique_ptr<cScriptedInput> script;
        if (!cScriptedInput::FromFile(m_opts.inputScript, script)) {
            std::fprintf(stderr, "ulvoran: %s cannot be read\n", m_opts.inputScript.c_str());
            return kExitStartupFailed;
        }
        Input().SetBackend(std::move(script));
    } else {
        Input().SetBackend(m_opts.headless ? CreateNullInput() : CreateSdlInput());
    }

    Browser b;
    b.games = FindGames(b.places);
    cFramePacer pacer(*m_clock);
    // With --frames the loop runs that many frames, else until Esc, a close, a quit signal or
    // button 2. Each frame pumps, polls, steps, draws, paces to 60 and presents.
    for (long long frame = 0; m_opts.frames < 0 || frame < m_opts.frames; ++frame) {
        const WindowEvents ev = m_window->Pump();
        if (ev.escapePressed || ev.closeRequested || QuitSignalled()) break;
        Input().Poll();
        if (!BrowserStep(b)) break;
        DrawBrowser(b);
        pacer.Direct3DWait(60);
        DDPresent(m_window.get(), !m_opts.screenshot.empty());
    }
    int status = kExitOk;
    // The screenshot is of the last frame drawn before the loop ended.
    if (!m_opts.screenshot.empty() &&
        !SaveScreenshot(m_opts.screenshot, DDComposeFrame().data(), kScreenWidth, kScreenHeight)) {
        std::fprintf(stderr, "ulvoran: screenshot %s could not be written\n", m_opts.screenshot.c_str());
        status = kExitStartupFailed;
    }
    DDRelease();
    return status;
}

bool cApp::BrowserStep(Browser& b)
{
    const cInputDevice& in = Input().Device(0);
    const uint16_t dir = in.wDir, buttons = in.wButton;
    // A direction moves once when pressed, then every 6 frames after 18.
    b.held = dir == b.lastDir ? b.held + 1 : 0;
    const bool step = dir != 0 && (b.held == 0 || (b.held >= 18 && (b.held - 18) % 6 == 0));
    const int count = static_cast<int>(b.games.size());
    if (step && count > 0) {
        // The choice wraps: with 5 games, Up from 0 gives (0 + 4) % 5 = 4.
        if (dir & kDirUp) b.chosen = (b.chosen + count - 1) % count;
        if (dir & kDirDown) b.chosen = (b.chosen + 1) % count;
        b.message.clear();
    }
    // top is kept so chosen stays in view. For example, chosen 12 and top 0 give clamp(0, 4, 12) =
    // 4, showing rows 4 to 12.
    b.top = std::clamp(b.top, std::max(0, b.chosen - kRows + 1), b.chosen);
    // Only a press counts, not a held button; the last state is stored before any return, so a
    // held button never fires twice.
    const bool play = (buttons & 1) && !(b.lastButtons & 1);
    const bool quit = (buttons & 2) && !(b.lastButtons & 2);
    b.lastDir = dir;
    b.lastButtons = buttons;
    if (quit) return false;
    if (!play || count == 0) return true;
    const cGameEntry& game = b.games[static_cast<size_t>(b.chosen)];
    if (!game.problem.empty()) {
        b.message = "This game cannot start: " + game.problem;
        return true;
    }
    // When the game ends, the list is read again. The choice goes back to the first entry, so the
    // index is valid in the new list.
    RememberGame(b.places, game.path);
    const int status = PlayFromBrowser(game.path);
    b.message = status == 0 ? std::string() : "The game ended with exit status " + std::to_string(status);
    b.games = FindGames(b.places);
    b.chosen = 0;
    b.top = 0;
    return !QuitSignalled();
}

int cApp::PlayFromBrowser(const std::string& game)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The game is the browser's own executable, found through /proc/self/exe. The browser's
    // options go with it, but --frames carries playFrames, not the browser's own frame count.
    std::vector<std::string> args = {ec ? std::string("ulvoran") : self.string(), "--game", game};
    if (m_opts.headless) args.push_back("--headless");
    if (m_opts.fast) args.push_back("--fast");
    if (!m_opts.draw.empty()) args.insert(args.end(), {"--draw", m_opts.draw});
    if (m_opts.answer) args.insert(args.end(), {"--answer", *m_opts.answer ? "yes" : "no"});
    if (m_opts.seed) args.insert(args.end(), {"--seed", std::to_string(*m_opts.seed)});
    if (m_opts.playFrames >= 0) args.insert(args.end(), {"--frames", std::to_string(m_opts.playFrames)});
    std::vector<char*> argv;
    // argv points into the strings of args, which must outlive the posix_spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return kExitStartupFailed;
    // The window is hidden while the game runs. waitpid polls without blocking every 20 ms and is
    // retried on EINTR, and the window is pumped so it keeps answering.
    m_window->SetVisible(false);
    int wstatus = 0;
    bool forwarded = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        // A quit asked of the browser is passed on to the game.
        if (QuitSignalled() && !forwarded) {
            ::kill(pid, SIGTERM);
            // SIGTERM is sent only once, however long the quit signal stays set.
            forwarded = true;
        }
        m_window->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_window->SetVisible(true);
    // A normal exit gives its own status. A death by signal gives 128 plus the signal number, so
    // SIGTERM (15) gives 143.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
}

void cApp::DrawBrowser(Browser& b)
{
    DDSURFACEDATA* back = &Display().backBuffer;
    FillRaw(back, 0, 0, kScreenWidth, kScreenHeight, Pixel(kBack));
    Text(1, 24, 20, "Games");
    if (b.games.empty()) {
        Text(0, 24, kListTop, "No games found. Put game folders in");
        Text(0, 24, kListTop + 16, "~/Games or ~/.local/share/ulvoran/games,");
        Text(0, 24, kListTop + 32, "or name their folders in ULVORAN_GAME_PATH.");
    }
    // At most kRows rows are drawn, starting at top, and fewer near the end of the list.
    for (int row = 0; row < kRows && b.top + row < static_cast<int>(b.games.size()); ++row) {
        const int i = b.top + row;
        const cGameEntry& g = b.games[static_cast<size_t>(i)];
        const int y = kListTop + row * kRowHeight;
        FillRaw(back, 16, y, 360, kRowHeight - 4, Pixel(i == b.chosen ? kChosen : kRowBack));
        // Recent games are marked "* ". Titles are cut to 20 bytes and paths or problems to 34.
        Text(1, 24, y + 1, (g.recent ? "* " : "") + g.title, 20);
        Text(0, 24, y + 18, g.problem.empty() ? g.path : "! " + g.problem, 34);
    }
    if (!b.games.empty()) {
        const cGameEntry& g = b.games[static_cast<size_t>(b.chosen)];
        // The picture is decoded only when the chosen game changes; every other frame reuses the
        // cached surface.
        if (b.pictureOf != g.path) {
            b.picture = TitlePicture(g.path);
            b.pictureOf = g.path;
        }
        FillRaw(back, kPictureX - 2, kPictureY - 2, kPictureW + 4, kPictureH + 4, Pixel(kFrame));
        FillRaw(back, kPictureX, kPictureY, kPictureW, kPictureH, Pixel(kBack));
        // The whole picture is stretched to 224×168, whatever its own size or aspect.
        if (b.picture)
            DDBltStretch(back, kPictureX, kPictureY, kPictureW, kPictureH, b.picture.get(), 0, 0, b.picture->width,
                         b.picture->height, 0);
        Text(1, kPictureX, kPictureY + kPictureH + 12, g.title, 14);
    }
    Text(0, 24, 420, b.message, 64);
    Text(0, 24, 448, "Up/Down choose   Z (button 1) play   X or Esc quit");
}

}  // namespace ulv
