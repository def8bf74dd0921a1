// Start-up of the player from its settings: System.ini, the drawing-mode
// choice and Boot.dat, the display decision (the rules, depth, vertical
// sync, window or full screen), the frame-rate display; the display lines
// of the report; replays asked for on the command line (--replay, --record)
// and the font-cache lines at shutdown.
#include "app/App.h"
#include "app/DataFolders.h"
#include "app/DisplayMode.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "core/Report.h"
#include "data/SystemIni.h"
#include "data/SystemData.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/GfxSettings.h"
#include "input/Replay.h"
#include "modes/ModeFlow.h"
#include "platform/ChoiceBox.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "stage/PlayReplay.h"
#include "stage/PlayScene.h"

#include <cstdio>

namespace ulv {

namespace {

// The drawing-mode choice: Direct3D 2 or more asks (unless Boot.dat says
// not to) and becomes 0 or 1. False when the player cancelled.
bool ChooseDrawingMode(SYSTEMINIDATA& ini, Window& window, bool ask)
{
    if (ini.Direct3D < 2) {
        ini.Direct3D = ini.Direct3D == 1 ? 1 : 0;
        return true;
    }
    cBootData boot;
    LoadOptional(boot, paths::kBootDat);
    if (ask && boot.bNoAsk == 0) {
        ChoiceAsker asker = [&window](const std::string& text, const std::string& caption,
                                      const std::vector<std::string>& buttons, int defaultButton) {
            return ShowChoiceBox(NativeWindow(window), caption, text, buttons, defaultButton);
        };
        if (!AskDrawingMode(boot, asker, Cp932ToUtf8(SystemData().strTitle), EnglishTexts())) return false;
        if (!SaveRecordFile(boot, paths::kBootDat)) Report("%s could not be written", "user_data/Boot.dat");
    }
    ini.Direct3D = boot.nDrawMode == 1 ? 1 : 0;
    return true;
}

}  // namespace

bool cApp::ApplyStartupSettings()
{
    SYSTEMINIDATA& ini = SystemIni();
    LoadSystemIni(MakeAbsolute(ResolvePath("System.ini")), SystemData().vIniKey, ini);

    // --draw chooses the rules and the depth itself: nothing is asked.
    const bool drawGiven = !m_opts.draw.empty();
    if (!ChooseDrawingMode(ini, *m_window, !drawGiven && !m_opts.headless)) {
        m_startCancelled = true;
        return false;
    }
    // A stage named on the command line replaces the one of System.ini.
    if (m_freeStage.empty() && !ini.FreeStage.empty()) m_freeStage = MakeAbsolute(ResolvePath(ini.FreeStage));

    cDisplayDecision mode;
    std::string error;
    if (!DecideDisplayMode(ini, SystemData(), mode, error)) {
        if (!drawGiven) {
            ReportError("%s", error.c_str());
            return false;
        }
        Report("System.ini: %s (--draw is used)", error.c_str());
    }
    cGfxSettings& s = GfxSettings();
    s.backEnd = mode.backEnd;
    s.bpp = mode.bpp;
    s.vsync = mode.vsync;
    s.d3dFontCache = ini.D3D_FontCache;
    s.ddFontCache = ini.DD_FontCache;
    if (!mode.windowed) m_window->SetFullscreen(true);

    // The frame-rate display; headless it is drawn only for a screenshot.
    m_scenes->SetShowFps(m_opts.headless && m_opts.screenshot.empty() ? 0 : ini.ShowFps);
    return true;
}

void cApp::FinishDisplayStart()
{
    const cDisplayContext& d = Display();
    // Vertical sync paces presenting only where frames are paced at all;
    // where it is on, the display paces the frames and the timer waits no
    // more (the Direct3D rules; the DirectDraw rules always keep their own
    // frame timer).
    bool vsync = false;
    if (d.vsync && !m_opts.fast) vsync = m_window->SetVSync(true);
    m_scenes->SetTimerPacing(!vsync);
    Report("Present : %s", vsync ? "with vertical sync" : d.vsync ? "vertical sync not available" : "without vertical sync");
    Report("Renderer : %s", m_window->RendererName().c_str());
}

bool cApp::StartReplays()
{
    Replays().strRecordTo = m_opts.record;
    if (m_opts.replay.empty()) return true;
    if (!Replays().LoadForPlayback(m_opts.replay)) return false;
    Report("replay: %s, %lld frames", m_opts.replay.c_str(),
           static_cast<long long>(Replays().Playback()->recording.Frames()));
    m_freeStage.clear();
    m_scenes->nScene = SCENE_PLAY;
    m_scenes->nPrevScene = SCENE_TITLE;
    m_scenes->nGameMode = MODE_REPLAY;
    m_scenes->nPlayKind = PLAY_REPLAY;
    const cSystemData& sys = SystemData();
    m_scenes->bKindFlag = sys.vPlayKind.InRange(PLAY_REPLAY) ? sys.vPlayKind[PLAY_REPLAY].bRanking : 0;
    m_scenes->bChallengeSeq = 0;
    // The run ends with the replay: one line with what it came to.
    ReplayEndHook() = [](const cPlayScene& scene, int outcome) {
        const std::string line =
            Format("%s score %d time %d hash %016llx", ReplayOutcomeName(outcome), scene.nStageScore, scene.nPlayTime,
                   static_cast<unsigned long long>(scene.StateHash()));
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        Report("replay: %s", line.c_str());
        PostQuitSignal();
        return true;
    };
    return true;
}

void cApp::ReportFontCaches()
{
    if (!Display().initialised) return;
    auto cached = [](const cFont& f) { return f.cache ? static_cast<int>(f.fullEntries.size()) : 0; };
    Report("Font10 : %d", cached(SystemFont(0)));
    Report("Font16 : %d", cached(SystemFont(1)));
}

}  // namespace ulv
