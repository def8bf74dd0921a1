// The player process: entry, the start-up sequence, the main loop that pumps
// window events and runs frames, the close sequence and the shutdown.
#pragma once

#include "app/CommandLine.h"
#include "app/SceneManager.h"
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
    void PlayBgm(int slot, int musicId) override;
    void PollInput() override;

private:
    bool OpenReport();
    void ReportMachine();
    bool EnforceSingleInstance();
    bool CreateWindow();
    bool StartupSequence();
    bool StartDisplay();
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
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<cSceneManager> m_scenes;
    bool m_presented = false;
    AudioStartup m_audio;
    std::unique_ptr<AudioOut> m_audioOut;
    std::unique_ptr<cMixer> m_mixer;
    std::unique_ptr<cMusicManager> m_music;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_hashLog;  // --hash-log
    std::string m_freeStage;  // the stage to play directly at start (local path)
};

}  // namespace ulv
