// The player process: entry, the start-up sequence, the main loop that pumps
// window events and runs frames, the close sequence and the shutdown.
#pragma once

#include "app/CommandLine.h"
#include "app/SceneManager.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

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

class cApp final : public FrameHost {
public:
    explicit cApp(Options options);
    ~cApp() override;

    // The whole life of the process; returns the exit status.
    int Run();

    // FrameHost
    void Present() override;
    void PollInput() override;

private:
    bool OpenReport();
    void ReportMachine();
    bool EnforceSingleInstance();
    bool CreateWindow();
    bool StartupSequence();
    void StartInput();
    void MainLoop();
    // The close of the game; false when the player chose to keep playing.
    bool CloseSequence(bool confirm);
    void Shutdown();
    void NotifyEditor(int dwData, int value);

    MsgAnswer Ask(const std::string& text, const std::string& caption, MsgButtons buttons,
                  MsgAnswer defaultAnswer);

    Options m_opts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<MessageBox> m_box;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<cSceneManager> m_scenes;
    std::vector<uint32_t> m_backBuffer;
    std::string m_freeStage;  // the stage to play directly at start (local path)
};

}  // namespace ulv
