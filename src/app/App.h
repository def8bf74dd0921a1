// The player process: entry, the start-up sequence, the main loop that pumps
// window events and runs frames, the close sequence and the shutdown.
#pragma once

#include "app/CommandLine.h"
#include "core/SceneManager.h"
#include "audio/Mixer.h"
#include "audio/MusicManager.h"
#include "audio/SoundTable.h"
#include "platform/AudioOut.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

// Exit statuses of the player.
enum ExitStatus : int {
    kExitOk = 0,
    kExitStartupFailed = 1,
    kExitUsage = 2,
    kExitNotStarted = 3,  // another copy runs and the player chose not to replace it
};

// What the sound start-up takes from the player's options and the records:
// music on/off and the volume step (options), the sound files (project
// settings and sound database), the scene music and the music database.
struct AudioStartup {
    bool musicOn = true;
    int volumeStep = 10;
    SoundTableInput sounds;
    MusicSetup music;
};

// SIGTERM and SIGINT ask the player to quit, as the window's close does.
void InstallTerminateHandlers();

class cApp final : public FrameHost {
public:
    explicit cApp(Options options);
    ~cApp() override;

    // The whole life of the process; returns the exit status.
    int Run();

    // FrameHost
    bool RestoreSurfaces() override;
    void DrawFpsText(const std::string& text, int showFps) override;
    void Present() override;
    void PlayBgm(int slot, int musicId, bool loop) override;
    void PollInput() override;
    bool BeginNestedFrame() override;
    void EndNestedLoop() override;

private:
    // The game browser (AppBrowser.cpp), run when there is no game to play.
    struct Browser;
    int RunBrowser();
    // Moves the choice or starts the chosen game; false when the browser ends.
    bool BrowserStep(Browser& b);
    // Plays a game in a process of its own; its exit status.
    int PlayFromBrowser(const std::string& game);
    void DrawBrowser(Browser& b);

    bool OpenReport();
    void ReportMachine();
    bool EnforceSingleInstance();
    bool CreateWindow();
    bool StartupSequence();
    // System.ini, the drawing-mode choice and the display decision
    // (AppStartup.cpp); false ends the start (m_startCancelled when the
    // player cancelled the choice).
    bool ApplyStartupSettings();
    bool StartDisplay();
    // Vertical sync and the display lines of the report, once it runs.
    void FinishDisplayStart();
    // --record and --replay: false when the replay named is refused.
    bool StartReplays();
    void ReportFontCaches();
    void SaveScreenshotKey();
    bool StartInput();
    bool LoadWorldAndPalette();
    void MainLoop();
    // The close of the game; false when the player chose to keep playing.
    bool CloseSequence(bool confirm);
    void Shutdown();
    void RestoreWindowPlacement();
    void SaveWindowPlacement();
    // The play state as JSON into the --state file.
    void WriteState();
    void NotifyEditor(int dwData, int value);
    // The mixer and its output: the sound card, or silence when there is
    // none (and always headless).
    void OpenAudio();
    void StartSound();

    MsgAnswer Ask(const std::string& text, const std::string& caption, MsgButtons buttons,
                  MsgAnswer defaultAnswer);

    Options m_opts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<MessageBox> m_box;
    bool m_nativeBox = false;  // boxes of the desktop, on screen
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<cSceneManager> m_scenes;
    bool m_presented = false;
    long long m_framesRun = 0;  // frames run, the frames of waits included (--frames)
    // Whether frame number `frame` (from 1) is drawn headless.
    bool ComposesFrameNo(long long frame) const;
    AudioStartup m_audio;
    std::unique_ptr<AudioOut> m_audioOut;
    std::unique_ptr<cMixer> m_mixer;
    std::unique_ptr<cMusicManager> m_music;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_hashLog;  // --hash-log
    std::string m_freeStage;  // the stage to play directly at start (local path)
    bool m_startCancelled = false;  // the player gave up at the drawing-mode choice
    // Set when something the command line asked for failed (a stage that
    // could not be played, a screenshot or state file that could not be
    // written): the exit status of a run that otherwise ended normally.
    int m_exitStatus = kExitOk;
    // Lines of the start (the game folder, the single-instance check),
    // reported once the report is open.
    std::vector<std::string> m_startNotes;
    // How long a running copy asked to quit is waited for.
    static constexpr int kInstanceQuitWaitMs = 3000;
};

}  // namespace ulv
