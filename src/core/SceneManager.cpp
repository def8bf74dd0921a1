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
    if (m_pacing == PacingRule::DirectDraw && !RestoreSurfaces()) return false;
    PollInput();
    SwitchScene(nScene);
    if (cScene* scene = SceneObject(nScene)) {
        try {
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
    // Under the Direct3D rule the device's present waits for the frame time.
    if (m_pacing == PacingRule::Direct3D) m_pacer.Direct3DWait(nFps);
    m_host.Present();
}

void cSceneManager::SwitchScene(int kind)
{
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
    if (!m_scenes[kind]) {
        Report("scene %d could not be created", kind);
        PostClose();
    }
}

void cSceneManager::RequestBgm(int musicId, bool loop, int slot)
{
    if (musicId != 0 && loop && musicId == nBgmId && loop == bBgmLoop) return;
    nBgmId = musicId;
    bBgmLoop = loop;
    m_host.PlayBgm(slot, musicId, loop);
}

void cSceneManager::DestroyAllScenes()
{
    for (int k : {SCENE_TITLE, SCENE_WORLDMAP, SCENE_STORYMENU, SCENE_CHALLENGE, SCENE_OPTION, SCENE_PLAY})
        m_scenes[k].reset();
}

cScene* cSceneManager::SceneObject(int kind) const
{
    if (kind < 0 || kind >= kSceneKinds) return nullptr;
    return m_scenes[kind].get();
}

}  // namespace ulv
