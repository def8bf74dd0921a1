/*
 * Runs the frame cycle in this order: the DirectDraw wait, the statistics start, the surface
 * restore, input, the scene switch, the scene's frame, the statistics end, the optional frame-rate
 * text, then present. Scene objects are made by the factory when first needed, and switching
 * destroys every other kind first. Exceptions from creating or running a scene are reported and
 * turned into a posted close, so none leaves Frame.
 */
#include "core/SceneManager.h"

#include "core/Process.h"
#include "core/Report.h"

#include <exception>

namespace ulv {

cSceneManager::cSceneManager(Clock& clock, FrameHost& host, SceneFactory factory)
    : m_clock(clock), m_host(host), m_factory(std::move(factory)), m_pacer(clock)
{
}

bool cSceneManager::Frame()
{
    WaitFrame();
    m_stats.FrameStart(m_clock.NowMs());
    // Surfaces are restored only under the DirectDraw rule; a failed restore ends the game through
    // the false return.
    if (m_pacing == PacingRule::DirectDraw && !RestoreSurfaces()) return false;
    PollInput();
    // Switching before the scene runs applies the nScene change of the last frame, with the old
    // scene destroyed first.
    SwitchScene(nScene);
    if (cScene* scene = SceneObject(nScene)) {
        try {
            // Only std::exception is caught; the frame still ends with statistics and present.
            scene->Frame();
        } catch (const std::exception& e) {
            Trace("%s", e.what());
            Report("scene %d failed: %s", nScene, e.what());
            PostClose();
        }
    }
    m_stats.FrameEnd(m_clock.NowMs());
    if (m_showFps != 0) {
        m_stats.Sample();
        m_host.DrawFpsText(m_stats.Text(), m_showFps);
    }
    Present();
    return true;
}

void cSceneManager::WaitFrame()
{
    if (m_pacing == PacingRule::DirectDraw) m_pacer.DirectDrawWait(nFps);
}

void cSceneManager::Present()
{
    // Under the Direct3D rule the device's present waits for the frame time,
    // or for the display when it presents with vertical sync.
    if (m_pacing == PacingRule::Direct3D && m_timerPacing) m_pacer.Direct3DWait(nFps);
    m_host.Present();
    if (m_pacing == PacingRule::Direct3D && !m_timerPacing) WatchDisplayPacing();
}

void cSceneManager::WatchDisplayPacing()
{
    // Vertical sync that does not hold the frames back (a display that
    // ignores it, a compositor that drops it) would run the game fast:
    // 120 frames in under 1.6 s (75 a second) hand the pacing to the timer.
    constexpr int kFrames = 120;
    // 120 * 1000 / 75 = 1600 ms.
    constexpr double kFastestMs = kFrames * 1000.0 / 75;
    const double now = m_clock.NowMsPrecise();
    if (m_paceFrames == 0) m_paceStart = now;
    // Frames 1 to 120 only count; the 121st measures the span, so 120 frame intervals are timed.
    if (++m_paceFrames <= kFrames) return;
    const double took = now - m_paceStart;
    m_paceFrames = 0;
    // Once timer pacing is on, Present no longer calls this check.
    if (took >= kFastestMs) return;
    m_timerPacing = true;
    Report("Present : vertical sync lets %d frames through in %.0f ms, the timer paces the frames", kFrames, took);
}

void cSceneManager::SwitchScene(int kind)
{
    // Resetting the others first keeps at most one scene object alive. An out-of-range kind
    // destroys all of them and creates none.
    for (int k = 0; k < kSceneKinds; ++k)
        if (k != kind) m_scenes[k].reset();
    if (kind < 0 || kind >= kSceneKinds || m_scenes[kind]) return;
    try {
        m_scenes[kind] = m_factory ? m_factory(kind) : nullptr;
    } catch (const std::bad_alloc&) {
        ReportError("メモリが不足しています！");
        PostClose();
        return;
    } catch (const std::exception& e) {
        Trace("%s", e.what());
        Report("scene %d could not be created: %s", kind, e.what());
        PostClose();
        return;
    }
    // A factory that returns null, or no factory at all, is handled as a failure.
    if (!m_scenes[kind]) {
        Report("scene %d could not be created", kind);
        PostClose();
    }
}

void cSceneManager::RequestBgm(int musicId, bool loop, int slot)
{
    // Only a repeated request for the same non-zero looping music is skipped. For example (5,
    // true) twice sends once, while (5, false) twice sends both.
    if (musicId != 0 && loop && musicId == nBgmId && loop == bBgmLoop) return;
    nBgmId = musicId;
    bBgmLoop = loop;
    m_host.PlayBgm(slot, musicId, loop);
}

void cSceneManager::DestroyAllScenes()
{
    // The play scene is destroyed last.
    for (int k : {SCENE_TITLE, SCENE_WORLDMAP, SCENE_STORYMENU, SCENE_CHALLENGE, SCENE_OPTION, SCENE_PLAY})
        m_scenes[k].reset();
}

cScene* cSceneManager::SceneObject(int kind) const
{
    if (kind < 0 || kind >= kSceneKinds) return nullptr;
    return m_scenes[kind].get();
}

}  // namespace ulv
