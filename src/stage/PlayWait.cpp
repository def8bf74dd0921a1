// The play scene and the presentation commands: the wait loop that stands
// the game still while a message, a picture, an effect or a game wait
// holds it, and the places of the stage composition where pictures,
// effects, the screen effect, the status window and messages draw.
#include "stage/PlayScene.h"

#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/Database.h"
#include "gfx/Blit.h"
#include "gfx/SystemSurfaces.h"
#include "input/InputSystem.h"

#include <optional>

namespace ulv {

namespace {

// System sounds: the key that closes a message, and any other wait.
constexpr int kSeMessageClosed = 12;
constexpr int kSeWaitClosed = 1;
constexpr uint16_t kConfirmButton = 1;
// Frames a key wait lasts in replay playback unless the viewer closes it.
constexpr int32_t kReplayKeyWait = 60;
// How long a wait still stands once the scene has been asked to quit.
constexpr uint64_t kQuitWaitMs = 2000;
// An extra life: the frames it stands the game still; its mark is the
// lives icon of the system icons.
constexpr int32_t kExtendFrames = 30;

}  // namespace

void cPlayScene::WaitLoop()
{
    cWaitRec& w = present.wait;
    // The loop polls the devices for its key, but the play frame it stands
    // in keeps the words it was given.
    const cInputDevice saved = Input().Device(0);
    uint16_t before = saved.wButton;
    const cPresentScene scene = PresentScene();
    int32_t replayWait = 0;
    std::optional<uint64_t> quitSince;  // when the wait found the scene asked to quit
    while (m_manager.BeginNestedFrame()) {
        if (bQuit) {
            // Nothing moves or is drawn any more; the window keeps answering
            // and the wait ends two seconds later.
            const uint64_t now = m_manager.NowMs();
            if (!quitSince) quitSince = now;
            if (now - *quitSince >= kQuitWaitMs) break;
            m_manager.WaitFrame();
            m_manager.Present();
            continue;
        }
        m_manager.WaitFrame();
        m_manager.PollInput();
        const uint16_t now = Input().Device(0).wButton;
        // The replay-saving keys work in a wait too; the chooser takes the frame.
        if (ReplaySaveKeys()) {
            before = now;
            m_manager.Present();
            continue;
        }
        bool over = false;
        if (w.nKeyLock > 0) {
            --w.nKeyLock;
        } else if (w.bWaitKey) {
            // A replay never waits for a viewer: its key waits also end by
            // themselves (the recording holds no key for them, and the
            // game stands still while they last).
            const bool replayGoesOn = Replaying() && ++replayWait >= kReplayKeyWait;
            if (((now & kConfirmButton) && !(before & kConfirmButton)) || replayGoesOn) {
                PlaySound(w.nKind == WAIT_MESSAGE ? kSeMessageClosed : kSeWaitClosed);
                bKeyClosed = 1;
                m_waitRelease = true;
                over = true;
            }
        } else if (--w.nFrames < 0) {
            over = true;
        }
        before = now;
        if (over) break;
        present.Step(scene, false);
        DrawStage();
        m_manager.Present();
    }
    Input().Device(0) = saved;
    m_manager.EndNestedLoop();
}

cPresentScene cPlayScene::PresentScene() const
{
    cPresentScene s;
    s.world = &world;
    s.vars = &vars;
    s.db = &Database();
    s.fnBackgrounds = [this](DDSURFACEDATA& back) { draw.DrawBackgroundLayers(back, world); };
    return s;
}

void cPlayScene::RequestMusic(int32_t id, bool loop)
{
    m_manager.RequestBgm(id, loop, 4);
}

bool cPlayScene::ShowExtend()
{
    m_extendShown = true;
    present.wait = cWaitRec{WAIT_EFFECT, 0, 0, kExtendFrames, 0};
    WaitLoop();
    m_extendShown = false;
    if (!bQuit) return true;
    PostClose();
    return false;
}

void cPlayScene::DrawExtendMark(DDSURFACEDATA& back) const
{
    const cHero* h = world.heroes.empty() ? nullptr : world.heroes.front().get();
    DDSURFACEDATA* icons = SystemSurface(SS_ICONS);
    if (!h || !icons || !icons->HasPixels()) return;
    constexpr int size = kSystemIconSize;
    const int x = static_cast<int>(h->ImageLeft()) + h->ImageWidth() / 2 - size / 2 - world.sx.Origin();
    const int y = static_cast<int>(h->ImageTop()) - size - world.sy.Origin();
    DDBlt(&back, x, y, size, size, icons, kLivesIconX, kSystemIconY, 1);
}

void cPlayScene::DrawPresentation(DDSURFACEDATA& back, int place) const
{
    switch (place) {
    case DRAW_AT_BACK_PICTURES: present.DrawPictures(back, 0); break;
    case DRAW_AT_FRONT_PICTURES: present.DrawPictures(back, 1); break;
    case DRAW_AT_EFFECTS:
        present.DrawEffects(back);
        if (m_extendShown) DrawExtendMark(back);
        break;
    case DRAW_AT_SCREEN_EFFECT: present.DrawScreenEffect(back, PresentScene()); break;
    case DRAW_AT_STATUS:
        // The message windows lie over the status window.
        if (fnDrawStatus) fnDrawStatus(back, *this);
        present.DrawMessages(back);
        break;
    default: break;
    }
}

}  // namespace ulv
