#include "app/App.h"

#include "app/DataFolders.h"
#include "app/UserGameFolder.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "core/Random.h"
#include "core/Report.h"
#include "data/SystemIni.h"
#include "core/Thread.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/PlayerSettings.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/GfxSettings.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/InputSystem.h"
#include "input/Replay.h"
#include "input/ScriptedInput.h"
#include "modes/FreePlay.h"
#include "modes/OptionScene.h"
#include "modes/Scenes.h"
#include "platform/FileSystem.h"
#include "platform/Screenshot.h"
#include "platform/SystemInfo.h"
#include "platform/TextCodec.h"
#include "stage/PlayScene.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ulv {

namespace {

// The sound files and the music the project settings and the database name.
void ReadAudioSetup(AudioStartup& audio)
{
    const cSystemData& sys = SystemData();
    const cDatabase& db = Database();
    audio.sounds.systemFiles.assign(sys.vSysSound.begin(), sys.vSysSound.end());
    audio.sounds.databaseFiles.clear();
    for (const cDbSound& s : db.vSound) audio.sounds.databaseFiles.push_back(s.strFile);
    for (size_t i = 0; i < audio.music.slotMusicId.size(); ++i) {
        audio.music.slotMusicId[i] = i < sys.vSceneBgm.size() ? sys.vSceneBgm[i] : 0;
        audio.music.slotLoop[i] = i < sys.vSceneBgmLoop.size() ? sys.vSceneBgmLoop[i] != 0 : true;
    }
    audio.music.entries.clear();
    for (const cDbBgm& b : db.vBgm)
        audio.music.entries.push_back(MusicEntry{b.strFile, std::clamp(b.nMusicParam, 0, 100)});
}

void OnTerminateSignal(int)
{
    PostQuitSignal();
}

bool HasGameFolders(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "data", ec) || fs::is_directory(dir / "default", ec);
}

// The game folder: --game, else the current folder, else the folder of the
// executable when only that one holds game data. `found` tells whether a
// game folder was found without --game.
bool EnterGameFolder(const std::string& requested, bool& found)
{
    std::error_code ec;
    found = true;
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
    if (!ec && HasGameFolders(exe.parent_path())) {
        fs::current_path(exe.parent_path(), ec);
        return true;
    }
    found = false;
    return true;
}

}  // namespace

void InstallTerminateHandlers()
{
    struct sigaction sa = {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

cApp::cApp(Options options) : m_opts(std::move(options)) {}

cApp::~cApp()
{
    SetErrorBoxHandler(nullptr);
    SetMesBoxHandler(nullptr);
}

MsgAnswer cApp::Ask(const std::string& text, const std::string& caption, MsgButtons buttons,
                    MsgAnswer defaultAnswer)
{
    if (buttons == MsgButtons::YesNo && m_opts.answer) {
        MsgAnswer a = *m_opts.answer ? MsgAnswer::Yes : MsgAnswer::No;
        Report("[%s] %s -> %s", caption.c_str(), text.c_str(), a == MsgAnswer::Yes ? "yes" : "no");
        return a;
    }
    if (!m_nativeBox) {
        Report("[%s] %s", caption.c_str(), text.c_str());
        return m_box->Show(text, caption, buttons, defaultAnswer);
    }
    SetQuitEndsProcess(true);
    const MsgAnswer a = m_box->Show(text, caption, buttons, defaultAnswer);
    SetQuitEndsProcess(false);
    return a;
}

int cApp::Run()
{
    SetTraceFile("EC_Game.txt", false);
    bool found = true;
    if (!EnterGameFolder(m_opts.gameDir, found)) return kExitStartupFailed;
    // No game to play: the game browser chooses one.
    if (!found && m_opts.stagePath.empty() && m_opts.replay.empty()) {
        m_box = std::make_unique<HeadlessMessageBox>();
        return RunBrowser();
    }
    {
        // A game the user cannot write (an installed one) is played from a
        // folder of the user's own.
        std::error_code ec;
        const fs::path game = fs::current_path(ec);
        if (HasGameFolders(game)) {
            std::string note, error;
            const fs::path play = PlayFolderFor(game, note, error);
            if (play.empty()) {
                std::fprintf(stderr, "ulvoran: %s\n", error.c_str());
                return kExitStartupFailed;
            }
            if (play != game) fs::current_path(play, ec);
            if (ec) {
                std::fprintf(stderr, "ulvoran: cannot enter %s: %s\n", play.c_str(), ec.message().c_str());
                return kExitStartupFailed;
            }
            if (!note.empty()) m_startNotes.push_back(note);
        }
        ConfineWritesToGameFolder(fs::current_path(ec).string());
    }
    // A run bounded by --frames must end on its own: its boxes are written
    // out and answered as headless, never left waiting on screen.
    m_nativeBox = !m_opts.headless && m_opts.frames < 0;
    if (m_nativeBox) {
        m_box = std::make_unique<SdlMessageBox>();
    } else {
        m_box = std::make_unique<HeadlessMessageBox>();
    }
    SetErrorBoxHandler([this](const std::string& text) { Ask(text, "エラー", MsgButtons::Ok, MsgAnswer::Ok); });
    SetMesBoxHandler([this](const std::string& text, const std::string& caption) {
        Ask(text, caption, MsgButtons::Ok, MsgAnswer::Ok);
    });
    // The copy that runs keeps its report: the question of a second copy is
    // settled before this one starts its own.
    if (!EnforceSingleInstance()) return kExitNotStarted;
    if (!OpenReport()) {
        std::fprintf(stderr, "ulvoran: cannot create Report_Game.txt in the game folder: %s\n", ReadErrorText().c_str());
        return kExitStartupFailed;
    }
    Report("App : ver %d", kDataVersion);
    ReportMachine();
    for (const std::string& line : m_startNotes) Report("%s", line.c_str());
    m_startNotes.clear();

    ProcessState& ps = Process();
    ps.bStartedByEditor = m_opts.editor;

    if (m_opts.fast) {
        m_clock = std::make_unique<VirtualClock>();
    } else {
        m_clock = std::make_unique<RealClock>();
    }

    RemoveLeftovers();
    if (!CreateWindow()) {
        ErrorBox("ウインドウが生成出来ません！");
        return kExitStartupFailed;
    }
    InstallTerminateHandlers();
    if (ps.bStartedByEditor) NotifyEditor(1, 1);

    m_scenes = std::make_unique<cSceneManager>(*m_clock, *this,
                                               [this](int kind) { return CreateScene(kind, *m_scenes); });
    if (!StartupSequence()) {
        Shutdown();
        if (ps.bStartedByEditor) NotifyEditor(0, 0);
        return m_startCancelled ? kExitOk : kExitStartupFailed;
    }
    ps.bInitDone = true;
    ps.bActive = 1;
    MainLoop();
    Shutdown();
    return m_exitStatus;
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
        m_startNotes.push_back(Format("single-instance lock %s could not be opened", m_lock->Path().c_str()));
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
    // The running copy saves and quits on its own. Two copies never run
    // side by side (they would write the same saves): one that does not
    // quit in time (a box of its own open, say) keeps running alone.
    for (int waited = 0; waited < kInstanceQuitWaitMs; waited += 10) {
        if (m_lock->TryAcquire() == InstanceLock::Result::Acquired) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Ask(Format("実行中のプログラムが終了しませんでした。\n(process %d)", static_cast<int>(holder)), "二重起動",
        MsgButtons::Ok, MsgAnswer::Ok);
    std::fprintf(stderr, "ulvoran: the running copy (process %d) did not quit within %d ms; not started\n",
                 static_cast<int>(holder), kInstanceQuitWaitMs);
    return false;
}

bool cApp::CreateWindow()
{
    if (m_opts.headless) {
        m_window = CreateHeadlessWindow();
        return true;
    }
    std::string error;
    m_window = CreateSdlWindow("", false, error);
    if (!m_window) {
        Report("window: %s", error.c_str());
        return false;
    }
    if (m_nativeBox) static_cast<SdlMessageBox*>(m_box.get())->SetParent(NativeWindow(*m_window));
    return true;
}

bool cApp::StartupSequence()
{
    ProcessState& ps = Process();
    ps.bHeadless = m_opts.headless;
    ps.bFixedSeed = m_opts.seed.has_value();
    ps.nFixedSeed = m_opts.seed.value_or(0);
    GameRandom().Seed(m_opts.seed ? *m_opts.seed
                                  : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() /
                                                          std::chrono::milliseconds(1)));

    EnsureDataHooks hooks;
    hooks.askCreate = [this] {
        return Ask("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認",
                   MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes;
    };
    std::string failure;
    if (!EnsureDataFolder(hooks, &failure)) {
        ReportError("%s", failure.c_str());
        return false;
    }
    CreatePlayerFolders();

    if (!LoadDatabase()) {
        ReportError("データベースの読み込みに失敗…");
        return false;
    }
    if (!Load(SystemData(), paths::kSystemDat)) {
        ReportReadProblem(paths::kSystemDat);
        const std::string path = Cp932ToUtf8(paths::kSystemDat);
        if (g_bNewerFile)
            ReportError("%s の読み込みに失敗…\nソフトより上位のバージョンのファイルは使用できません。", path.c_str());
        else
            ReportError("%s の読み込みに失敗…", path.c_str());
        return false;
    }

    m_freeStage = m_opts.stagePath;
    if (!ApplyStartupSettings()) return false;
    m_scenes->nFps = 60;
    m_scenes->nFadeSteps = 10;
    Input().SetRepeat(18, 6);

    m_window->SetTitle(Cp932ToUtf8(SystemData().strTitle));
    RestoreWindowPlacement();
    // A missing or unreadable options file leaves the defaults.
    LoadOptional(OptionData(), paths::kOptionDat);
    GfxSettings().nColorSet = OptionData().nColorSet;
    if (!StartDisplay()) return false;
    FinishDisplayStart();
    if (!StartInput()) return false;
    StartSound();
    if (!LoadWorldAndPalette()) return false;
    if (!StartReplays()) return false;

    if (!m_freeStage.empty()) {
        std::optional<std::string> stage = NewestVersion(m_freeStage, "stg4", PathCode::Utf8);
        std::error_code ec;
        if (stage && std::filesystem::is_directory(*stage, ec)) stage.reset();
        if (!stage) {
            Report("「%s」の読み込みに失敗しました！", m_freeStage.c_str());
            m_freeStage.clear();
            // The game still starts at the title, but a script that named the
            // stage learns from the exit status that it was not played.
            m_exitStatus = kExitStartupFailed;
            // No test play after all: the palette loses its test-play flows.
            CommonPalette().PrepareForPlay(false);
        } else {
            m_freeStage = *stage;
            ps.bTestPlay = true;
            Report("test play: %s", m_freeStage.c_str());
            if (!StartFree(Utf8ToCp932(m_freeStage), false, true)) return false;
            // The play scene takes the stage from here.
            Report("test play: stage loaded, hero placement %d", CurrentStage().FindHero());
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

// Start-up step 22: the world map and the common palette, both required.
bool cApp::LoadWorldAndPalette()
{
    if (!Load(WorldMap(), paths::kWorldMap)) {
        ReportError("%s のロードに失敗！", Cp932ToUtf8(paths::kWorldMap).c_str());
        return false;
    }
    if (!LoadCommonPalette(paths::kCommonPalette, !m_freeStage.empty())) {
        ReportError("%s のロードに失敗！", Cp932ToUtf8(paths::kCommonPalette).c_str());
        return false;
    }
    return true;
}

void cApp::MainLoop()
{
    ProcessState& ps = Process();
    for (;;) {
        WindowEvents ev = m_window->Pump();
        if (ev.activeChange >= 0) ps.bActive = ev.activeChange;
        if (ev.escapePressed || ev.closeRequested) PostClose();
        if (ev.screenshotPressed) SaveScreenshotKey();
        if (QuitSignalled()) {
            CloseSequence(false);
            return;
        }
        if (TakeCloseRequest() && CloseSequence(true)) return;
        if (!ps.bActive) {
            m_window->WaitEvent(100);
            continue;
        }
        ps.bComposeFrame = ComposesFrameNo(m_framesRun + 1);
        if (!m_scenes->Frame()) {
            CloseSequence(false);
            return;
        }
        if (cPlayScene* play = ActivePlayScene()) play->nShownFps = m_scenes->Stats().FramesPerSecond();
        if (m_opts.frames >= 0 && ++m_framesRun >= m_opts.frames) {
            CloseSequence(false);
            return;
        }
    }
}

bool cApp::ComposesFrameNo(long long frame) const
{
    // Headless nothing is drawn but the frame a screenshot is taken of: the
    // last one when the run has a length, else every one.
    return m_opts.headless && !m_opts.screenshot.empty() && (m_opts.frames < 0 || frame >= m_opts.frames);
}

bool cApp::BeginNestedFrame()
{
    ProcessState& ps = Process();
    WindowEvents ev = m_window->Pump();
    if (ev.activeChange >= 0) ps.bActive = ev.activeChange;
    if (ev.screenshotPressed) SaveScreenshotKey();
    if (ev.escapePressed || ev.closeRequested) {
        // The main loop asks whether to close once the frame is over.
        PostClose();
        return false;
    }
    if (QuitSignalled()) return false;
    if (!ps.bActive) m_window->WaitEvent(1);
    // A wait's frames count towards the run's length. When the length is
    // reached in a wait, its last frame is the one shown last: the rest of
    // the frame the wait stands in is not drawn again.
    if (m_opts.frames >= 0 && m_framesRun >= m_opts.frames) {
        ps.bComposeFrame = false;
        return false;
    }
    ps.bComposeFrame = ComposesFrameNo(++m_framesRun);
    return true;
}

void cApp::EndNestedLoop()
{
    // The rest of the frame the wait stood in is drawn when it is the frame
    // a screenshot is taken of; not when the run ended in the wait.
    if (m_opts.frames >= 0 && m_framesRun >= m_opts.frames) return;
    Process().bComposeFrame = ComposesFrameNo(m_framesRun + 1);
}

bool cApp::CloseSequence(bool confirm)
{
    ProcessState& ps = Process();
    bool windowed = !m_window->Fullscreen();
    if (confirm && !ps.bStartedByEditor && windowed && m_scenes->nScene != SCENE_TITLE) {
        const bool english = EnglishTexts();
        if (Ask(english ? "Would you like to quit?\n" : "終了しますか？\n", english ? "End confirmation" : "終了確認",
                MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
            return false;
    }
    if (windowed && ps.bInitDone) SaveWindowPlacement();
    ps.bClosing = true;
    Trace("WM_CLOSE 成功！");
    if (m_music) m_music->Stop();
    thLoadStage.Exit();
    if (!m_opts.screenshot.empty()) {
        const std::vector<uint32_t>& frame = m_presented ? Display().frame : DDComposeFrame();
        if (!SaveScreenshot(m_opts.screenshot, frame.data(), kScreenWidth, kScreenHeight)) {
            const std::string why = WriteErrorText(LastWriteError());
            Report("screenshot %s could not be written: %s", m_opts.screenshot.c_str(), why.c_str());
            std::fprintf(stderr, "ulvoran: screenshot %s could not be written: %s\n", m_opts.screenshot.c_str(),
                         why.c_str());
            m_exitStatus = kExitStartupFailed;
        }
    }
    if (!m_opts.stateFile.empty()) WriteState();
    if (Replays().bRecordFailed) m_exitStatus = kExitStartupFailed;
    Trace("WM_DESTROY");
    if (ps.bStartedByEditor) NotifyEditor(0, 1);
    return true;
}

void cApp::RestoreWindowPlacement()
{
    if (m_window->Headless() || m_window->Fullscreen()) return;
    cWindowData saved;
    if (!LoadOptional(saved, paths::kWindowDat)) return;
    int w = 0, h = 0;
    m_window->DesktopSize(w, h);
    // Without a desktop size, a size no display reaches still bounds it.
    constexpr int kLargestDesktop = 16384;
    saved.PlaceOnScreen(w > 0 ? w : kLargestDesktop, h > 0 ? h : kLargestDesktop);
    m_window->SetPlacement({saved.nLeft, saved.nTop, saved.nWidth, saved.nHeight, saved.bMaximized != 0});
}

void cApp::SaveWindowPlacement()
{
    WindowPlacement p;
    if (!m_window->GetPlacement(p)) return;  // headless, or minimised
    cWindowData data;
    data.nLeft = p.left;
    data.nTop = p.top;
    data.nWidth = p.width;
    data.nHeight = p.height;
    data.bMaximized = p.maximized ? 1 : 0;
    if (!SaveRecordFile(data, paths::kWindowDat)) Report("%s could not be written", "user_data/Window.dat");
}

void cApp::Shutdown()
{
    ReportFontCaches();
    SetMusicSwitchHandler(nullptr);
    Sounds().Release();
    m_music.reset();
    if (m_audioOut) m_audioOut->Stop();
    m_audioOut.reset();
    m_mixer.reset();
    if (m_scenes) m_scenes->DestroyAllScenes();
    cPlayScene::AfterPlayFrame() = nullptr;
    m_hashLog.reset();
    Input().SetBackend(CreateNullInput());  // joysticks close before SDL goes
    DDRelease();
    m_window.reset();
    if (m_lock) m_lock->Release();
}

void cApp::WriteState()
{
    const cPlayScene* scene = ActivePlayScene();
    const std::string text = scene ? scene->StateJson() : std::string("{\"stage\": null}\n");
    if (!WriteFileAtomic(m_opts.stateFile, text)) {
        const std::string why = WriteErrorText(LastWriteError());
        Report("state %s could not be written: %s", m_opts.stateFile.c_str(), why.c_str());
        std::fprintf(stderr, "ulvoran: state %s could not be written: %s\n", m_opts.stateFile.c_str(), why.c_str());
        m_exitStatus = kExitStartupFailed;
    }
}

bool cApp::RestoreSurfaces()
{
    return DDRestore();
}

void cApp::DrawFpsText(const std::string& text, int showFps)
{
    DDSURFACEDATA* back = &Display().backBuffer;
    if (showFps == 2) {
        FontDraw(SystemFont(0), back, 549, 469, text);
    } else {
        FontBox(SystemFont(1), back, 495, 463, 0, 0, text, 0);
    }
}

// Joysticks and the key configuration; a scripted input, when given,
// stands in for every device.
bool cApp::StartInput()
{
    cInputSystem& input = Input();
    if (!m_opts.hashLog.empty()) {
        m_hashLog.reset(std::fopen(m_opts.hashLog.c_str(), "w"));
        if (!m_hashLog) {
            ReportError("%s を書き込めません！", m_opts.hashLog.c_str());
            return false;
        }
        std::FILE* log = m_hashLog.get();
        // Frames of the play state since the start, across stages and retries.
        cPlayScene::AfterPlayFrame() = [log, frame = 0LL](const cPlayScene& scene) mutable {
            std::fprintf(log, "%lld %016llx\n", ++frame, static_cast<unsigned long long>(scene.StateHash()));
        };
    }
    if (!m_opts.inputScript.empty()) {
        // An input script that cannot be read would make a scripted run
        // play without its input: that is a failed start, not a silent one.
        std::unique_ptr<cScriptedInput> script;
        if (!cScriptedInput::FromFile(m_opts.inputScript, script)) {
            ReportError("%s の読み込みに失敗しました！", m_opts.inputScript.c_str());
            return false;
        }
        Report("input: %s, %zu changes", m_opts.inputScript.c_str(), script->Changes().size());
        input.SetBackend(std::move(script));
    } else if (m_opts.headless) {
        input.SetBackend(CreateNullInput());
    } else {
        input.SetBackend(CreateSdlInput());
    }
    input.LoadKeyConfig();
    return true;
}

void cApp::PollInput()
{
    Input().Poll();
}

void cApp::Present()
{
    m_presented = true;
    if (!DDPresent(m_window.get(), !m_opts.screenshot.empty()) && !m_window->Fullscreen()) DDResetDevice();
}

void cApp::SaveScreenshotKey()
{
    std::error_code ec;
    fs::create_directories("user_data/screenshot", ec);
    char name[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(name, sizeof name, "user_data/screenshot/%Y%m%d_%H%M%S", &tm);
    std::string path = name;
    for (int n = 1; fs::exists(path + ".png", ec); ++n) path = std::string(name) + "_" + std::to_string(n);
    path += ".png";
    if (SaveScreenshot(path, DDComposeFrame().data(), kScreenWidth, kScreenHeight)) {
        Report("screenshot %s", path.c_str());
    } else {
        Report("screenshot %s could not be written: %s", path.c_str(), WriteErrorText(LastWriteError()).c_str());
    }
}

void cApp::OpenAudio()
{
    constexpr int kRate = 44100;
    if (m_opts.headless) {
        m_audioOut = CreateSilentAudioOut(kRate);
        Report("Sound : silent (headless)");
    } else {
        std::string error;
        m_audioOut = OpenSdlAudioOut(kRate, error);
        if (!m_audioOut) {
            // Machines without a sound card are normal: the game plays on.
            Report("Sound : no audio device (%s); playing silently", error.c_str());
            m_audioOut = CreateSilentAudioOut(kRate);
        } else {
            Report("Sound : %d Hz stereo", m_audioOut->Rate());
        }
    }
    m_mixer = std::make_unique<cMixer>(m_audioOut->Rate());
    cMixer* mixer = m_mixer.get();
    m_audioOut->Start([mixer](int16_t* stereo, int frames) { mixer->Render(stereo, frames); });
}

// Start-up steps 20 and 21: the music manager when music is on (the title
// scene asks for its music itself), then the sound table at the volume of
// the options.
void cApp::StartSound()
{
    const cOptionData& options = OptionData();
    m_audio.musicOn = options.bMusic != 0;
    m_audio.volumeStep = options.nSoundVolume;
    ReadAudioSetup(m_audio);
    OpenAudio();
    const char* soundFont = std::getenv("ULVORAN_SOUNDFONT");
    // Headless nobody hears the music: the synthesizer and its soundfont,
    // the slowest part of reaching the title, are never loaded.
    cMusicManager::SynthFactory synths;
    if (m_opts.headless)
        synths = [](int, std::string& error) {
            error = "not loaded headless";
            return std::unique_ptr<MidiSynth>();
        };
    m_music = std::make_unique<cMusicManager>(*m_mixer, soundFont ? soundFont : "", std::move(synths));
    m_music->SetSetup(m_audio.music);
    if (m_audio.musicOn) m_music->Initialise();

    cSoundTable& sounds = Sounds();
    sounds.Build(m_audio.sounds);
    sounds.Create(*m_mixer);
    sounds.LoadAll(VolumeOfStep(m_audio.volumeStep));
    // The options screen's music switch: the manager starts or releases its
    // players, and the next music request is sent even when it repeats one.
    SetMusicSwitchHandler([this](bool on) {
        m_audio.musicOn = on;
        if (m_music && m_music->ApplyMusicSwitch(on)) m_scenes->nBgmId = 0;
    });
}

void cApp::PlayBgm(int slot, int musicId, bool loop)
{
    if (m_music) m_music->PlayBgm(slot, musicId, loop);
}

void cApp::NotifyEditor(int dwData, int value)
{
    std::printf("notify %d %d\n", dwData, value);
    std::fflush(stdout);
    Report("notify %d %d", dwData, value);
}

}  // namespace ulv
