#include "app/App.h"

#include "app/DataFolders.h"
#include "app/Paths.h"
#include "app/Process.h"
#include "app/Random.h"
#include "app/Report.h"
#include "app/Thread.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "modes/Scenes.h"
#include "platform/Screenshot.h"
#include "platform/SystemInfo.h"

#include <SDL.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ulv {

namespace {

void OnTerminateSignal(int)
{
    PostQuitSignal();
}

void InstallSignalHandlers()
{
    struct sigaction sa = {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool HasGameFolders(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "data", ec) || fs::is_directory(dir / "default", ec);
}

// The game folder: --game, else the current folder, else the folder of the
// executable when only that one holds game data.
bool EnterGameFolder(const std::string& requested)
{
    std::error_code ec;
    if (!requested.empty()) {
        fs::current_path(requested, ec);
        if (ec) {
            std::fprintf(stderr, "ulvoran: cannot enter the game folder %s: %s\n", requested.c_str(),
                         ec.message().c_str());
            return false;
        }
        return true;
    }
    if (HasGameFolders(fs::current_path(ec))) return true;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && HasGameFolders(exe.parent_path())) fs::current_path(exe.parent_path(), ec);
    return true;
}

}  // namespace

cApp::cApp(Options options) : m_opts(std::move(options)), m_backBuffer(kScreenWidth * kScreenHeight, 0) {}

cApp::~cApp()
{
    SetErrorBoxHandler(nullptr);
}

MsgAnswer cApp::Ask(const std::string& text, const std::string& caption, MsgButtons buttons,
                    MsgAnswer defaultAnswer)
{
    if (buttons == MsgButtons::YesNo && m_opts.answer) {
        MsgAnswer a = *m_opts.answer ? MsgAnswer::Yes : MsgAnswer::No;
        Report("[%s] %s -> %s", caption.c_str(), text.c_str(), a == MsgAnswer::Yes ? "yes" : "no");
        return a;
    }
    if (m_opts.headless) Report("[%s] %s", caption.c_str(), text.c_str());
    return m_box->Show(text, caption, buttons, defaultAnswer);
}

int cApp::Run()
{
    SetTraceFile("EC_Game.txt", false);
    if (!EnterGameFolder(m_opts.gameDir)) return kExitStartupFailed;
    if (!OpenReport()) {
        std::fprintf(stderr, "ulvoran: cannot create Report_Game.txt in the game folder\n");
        return kExitStartupFailed;
    }
    Report("App : ver %d", kDataVersion);
    ReportMachine();

    if (m_opts.headless) {
        m_box = std::make_unique<HeadlessMessageBox>();
    } else {
        m_box = std::make_unique<SdlMessageBox>();
    }
    SetErrorBoxHandler([this](const std::string& text) { Ask(text, "エラー", MsgButtons::Ok, MsgAnswer::Ok); });
    ProcessState& ps = Process();
    ps.bStartedByEditor = m_opts.editor;

    if (m_opts.fast) {
        m_clock = std::make_unique<VirtualClock>();
    } else {
        m_clock = std::make_unique<RealClock>();
    }

    if (!EnforceSingleInstance()) return kExitNotStarted;
    if (!CreateWindow()) {
        ErrorBox("ウインドウが生成出来ません！");
        return kExitStartupFailed;
    }
    InstallSignalHandlers();
    if (ps.bStartedByEditor) NotifyEditor(1, 1);

    m_scenes = std::make_unique<cSceneManager>(*m_clock, *this, CreateScene);
    if (!StartupSequence()) {
        Shutdown();
        if (ps.bStartedByEditor) NotifyEditor(0, 0);
        return kExitStartupFailed;
    }
    ps.bInitDone = true;
    ps.bActive = 1;
    MainLoop();
    Shutdown();
    return kExitOk;
}

bool cApp::OpenReport()
{
    return ReportOpen(MakeAbsolute("Report_Game.txt"));
}

void cApp::ReportMachine()
{
    MachineInfo m = ReadMachineInfo();
    Report("OS : %s", m.os.c_str());
    Report("CPU : %s %s %d", m.cpuVendor.c_str(), m.cpuModel.c_str(), m.cpuMhz);
    Report("Mem Total : %.3fMB", m.memTotalMb);
    Report("Mem Free : %3.fMB", m.memFreeMb);
    Report("Vir Total : %.3fMB", m.swapTotalMb);
    Report("Vir Free : %3.fMB", m.swapFreeMb);
    Report("HD Free : %3.fMB", m.diskFreeMb);
}

bool cApp::EnforceSingleInstance()
{
    m_lock = std::make_unique<InstanceLock>(InstanceLock::DefaultPath());
    InstanceLock::Result r = m_lock->TryAcquire();
    if (r == InstanceLock::Result::Acquired) return true;
    if (r == InstanceLock::Result::Error) {
        // Without a lock file the rule cannot be kept; the game still runs.
        Report("single-instance lock %s could not be opened", m_lock->Path().c_str());
        return true;
    }
    MsgAnswer a = Ask("既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nWould you like to restart the game?",
                      "二重起動", MsgButtons::YesNo, MsgAnswer::No);
    if (a != MsgAnswer::Yes) return false;
    pid_t holder = m_lock->HolderPid();
    if (!AskProcessToQuit(holder)) {
        Ask("プログラムの終了に失敗しました。", "二重起動", MsgButtons::Ok, MsgAnswer::Ok);
        return false;
    }
    // The running copy saves and quits on its own; give it up to 500 ms.
    for (int waited = 0; waited < 500; waited += 10) {
        if (m_lock->TryAcquire() == InstanceLock::Result::Acquired) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Report("the running copy (process %d) did not quit within 500 ms", static_cast<int>(holder));
    return true;
}

bool cApp::CreateWindow()
{
    if (m_opts.headless) {
        m_window = CreateHeadlessWindow();
        return true;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string error;
    m_window = CreateSdlWindow("", false, error);
    if (!m_window) {
        Report("window: %s", error.c_str());
        return false;
    }
    static_cast<SdlMessageBox*>(m_box.get())->SetParent(NativeWindow(*m_window));
    return true;
}

bool cApp::StartupSequence()
{
    ProcessState& ps = Process();
    GameRandom().Seed(m_opts.seed ? *m_opts.seed
                                  : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() /
                                                          std::chrono::milliseconds(1)));

    EnsureDataHooks hooks;
    hooks.askCreate = [this] {
        return Ask("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認",
                   MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes;
    };
    if (!EnsureDataFolder(hooks)) {
        ReportError("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
        return false;
    }
    CreatePlayerFolders();

    m_freeStage = m_opts.stagePath;
    m_scenes->nFps = 60;
    m_scenes->nFadeSteps = 10;
    Input().SetRepeat(18, 6);

    m_window->SetTitle("ulvoran");
    Report("Mode : %s", m_window->Fullscreen() ? "Fullscreen" : "Window");
    Report("Bpp : %d", 32);

    StartInput();

    if (!m_freeStage.empty()) {
        std::optional<std::string> stage = NewestVersion(m_freeStage, "stg4", PathCode::Utf8);
        if (!stage) {
            Report("「%s」の読み込みに失敗しました！", m_freeStage.c_str());
            m_freeStage.clear();
        } else {
            m_freeStage = *stage;
            ps.bTestPlay = true;
            Report("test play: %s", m_freeStage.c_str());
            m_scenes->nScene = SCENE_PLAY;
            m_scenes->nPrevScene = SCENE_TITLE;
            m_scenes->nGameMode = 3;
            m_scenes->nPlayKind = PLAY_FREE;
            m_scenes->bKindFlag = 1;
            m_scenes->bChallengeSeq = 0;
        }
    }
    return true;
}

void cApp::MainLoop()
{
    ProcessState& ps = Process();
    long long frames = 0;
    for (;;) {
        WindowEvents ev = m_window->Pump();
        if (ev.activeChange >= 0) ps.bActive = ev.activeChange;
        if (ev.escapePressed || ev.closeRequested) PostClose();
        if (QuitSignalled()) {
            CloseSequence(false);
            return;
        }
        if (TakeCloseRequest() && CloseSequence(true)) return;
        if (!ps.bActive) {
            m_window->WaitEvent(100);
            continue;
        }
        if (!m_scenes->Frame()) {
            CloseSequence(false);
            return;
        }
        if (m_opts.frames >= 0 && ++frames >= m_opts.frames) {
            CloseSequence(false);
            return;
        }
    }
}

bool cApp::CloseSequence(bool confirm)
{
    ProcessState& ps = Process();
    bool windowed = !m_window->Fullscreen();
    if (confirm && !ps.bStartedByEditor && windowed && m_scenes->nScene != SCENE_TITLE) {
        if (Ask("終了しますか？\n", "終了確認", MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes) return false;
    }
    ps.bClosing = true;
    Trace("WM_CLOSE 成功！");
    thLoadStage.Exit();
    if (!m_opts.screenshot.empty() && !SaveScreenshot(m_opts.screenshot, m_backBuffer.data(), kScreenWidth,
                                                      kScreenHeight))
        Report("screenshot %s could not be written", m_opts.screenshot.c_str());
    Trace("WM_DESTROY");
    if (ps.bStartedByEditor) NotifyEditor(0, 1);
    return true;
}

void cApp::Shutdown()
{
    if (m_scenes) m_scenes->DestroyAllScenes();
    Input().SetBackend(CreateNullInput());  // joysticks close before SDL goes
    m_window.reset();
    if (m_lock) m_lock->Release();
}

// Joysticks and the key configuration; a scripted input, when given,
// stands in for every device.
void cApp::StartInput()
{
    cInputSystem& input = Input();
    std::unique_ptr<cScriptedInput> script;
    if (!m_opts.inputScript.empty() && cScriptedInput::FromFile(m_opts.inputScript, script)) {
        Report("input: %s, %zu changes", m_opts.inputScript.c_str(), script->Changes().size());
        input.SetBackend(std::move(script));
    } else if (m_opts.headless) {
        input.SetBackend(CreateNullInput());
    } else {
        input.SetBackend(CreateSdlInput());
    }
    input.LoadKeyConfig();
}

void cApp::PollInput()
{
    Input().Poll();
}

void cApp::Present()
{
    m_window->Present(m_backBuffer.data());
}

void cApp::NotifyEditor(int dwData, int value)
{
    std::printf("notify %d %d\n", dwData, value);
    std::fflush(stdout);
    Report("notify %d %d", dwData, value);
}

}  // namespace ulv
