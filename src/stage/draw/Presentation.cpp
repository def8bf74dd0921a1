/*
 * Runs the per-frame logic for the play scene's messages, pictures, running effects and screen
 * effect, and draws them. Step counts each entry's time, works out where it stands on the screen,
 * and sweeps finished entries out of their lists; the Draw methods only read the results. The
 * screen effect is copied into m_screenShown before it advances, so drawing shows the state the
 * frame began with. Anchored entries find their character by serial through FindInWorld.
 */
#include "stage/draw/Presentation.h"

#include "data/Database.h"
#include "data/Variables.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>

namespace ulv {

namespace {

constexpr double kOpenFrames = 10;

// Removes finished entries and keeps the rest in order.
template <class T>
void Sweep(std::vector<T>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const T& e) { return e.bFinished != 0; }), list.end());
}

// Clamps a screen or stage value to plus or minus 10^9, so it fits in an int32.
int32_t Screen(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000000, 1000000000)); }

}  // namespace

// Heroes are searched before the other characters. A negative serial or a removed character gives
// null, which callers treat as a missing anchor.
const cCharaBase* FindInWorld(const cStageWorld& world, int32_t serial)
{
    if (serial < 0) return nullptr;
    for (const auto& h : world.heroes)
        if (h && h->nSerial == serial && !h->bRemoved) return h.get();
    const cChara* c = world.charas.Find(serial);
    return c && !c->bRemoved ? c : nullptr;
}

void cPresentation::Clear()
{
    messages.clear();
    pictures.clear();
    effects.clear();
    screenEffect.Stop();
    m_screenShown.Stop();
    wait = cWaitRec{};
}

// Only text entries match, so wait entries are never found by id. The first match wins.
int cPresentation::FindMessage(int32_t id) const
{
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].nKind == MSG_KIND_TEXT && messages[i].bHasId && messages[i].nId == id) return int(i);
    return -1;
}

int cPresentation::FindPicture(int32_t id) const
{
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].bHasId && pictures[i].nId == id) return int(i);
    return -1;
}

void cPresentation::RemoveMessage(int32_t serial)
{
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [serial](const cMessage& m) { return m.nSerial == serial; }),
                   messages.end());
}

void cPresentation::RemovePicture(int32_t serial)
{
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [serial](const cPicture& p) { return p.nSerial == serial; }),
                   pictures.end());
}

// If Start leaves the effect stopped, the shown copy is stopped too, so drawing drops the previous
// effect at once.
void cPresentation::StartScreenEffect(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat)
{
    screenEffect.Start(number, e, mode, repeat);
    if (!screenEffect.Running()) m_screenShown.Stop();
}

// m_frames goes up first, so the refresh check in StepMessage sees this frame's count. Each list
// is swept right after it is stepped.
void cPresentation::Step(const cPresentScene& scene, bool advancing)
{
    ++m_frames;
    for (cMessage& m : messages) StepMessage(m, scene, advancing);
    Sweep(messages);
    for (cPicture& p : pictures) StepPicture(p, scene, advancing);
    Sweep(pictures);

    const cStageWorld& w = *scene.world;
    const int32_t ox = w.sx.Origin(), oy = w.sy.Origin();
    for (cRunningEffect& e : effects) {
        // An effect moves with the game, or on its own when it stops it.
        if ((advancing || e.bStop) && scene.db && scene.db->vEffect.InRange(e.nEffect))
            e.Step(scene.db->vEffect[size_t(e.nEffect)]);
        // Effects keep stage positions, and their screen position is the stage position minus the
        // scroll origin, worked out every frame.
        e.nScreenX = Screen(int64_t{e.nLeft} - ox);
        e.nScreenY = Screen(int64_t{e.nTop} - oy);
    }
    Sweep(effects);

    // Because the copy is taken before Advance, an effect that ends on this frame is still drawn
    // once.
    m_screenShown = screenEffect;
    if (advancing && screenEffect.Running() && screenEffect.Advance()) screenEffect.Stop();
}

// Advances the screen effect whether or not the game advances, with the same copy-then-advance
// order.
void cPresentation::StepScreenEffect()
{
    m_screenShown = screenEffect;
    if (screenEffect.Running() && screenEffect.Advance()) screenEffect.Stop();
}

void cPresentation::StepMessage(cMessage& m, const cPresentScene& scene, bool advancing)
{
    // Time counts only when the game advances or the entry stops the game. An nTime of 1 survives
    // one count and finishes on the second, at -1. Wait entries return here or just below and are
    // never placed.
    if (m.nDisplay == SHOW_FOR_TIME && (advancing || m.bStop) && --m.nTime < 0) {
        m.bFinished = 1;
        return;
    }
    if (m.nKind != MSG_KIND_TEXT) return;
    // The text is rebuilt every nRefresh frames. It is measured again only when it changed, which
    // also marks the surface dirty.
    if (m.bRefresh && m.nRefresh > 0 && m_frames % m.nRefresh == 0 && scene.vars) {
        const std::string text = m.bVars ? ExpandText(m.strSource, *scene.vars) : m.strSource;
        if (text != m.strText) {
            m.strText = text;
            m.Measure();
        }
    }

    // Where the window stands: on the screen, by a character's picture, or
    // at block coordinates of the screen or the stage.
    const cStageWorld& w = *scene.world;
    const int64_t ox = w.sx.Origin(), oy = w.sy.Origin();
    const int64_t wd = m.nWidth, ht = m.nHeight;
    int64_t x = 0, y = 0;
    switch (m.nPos) {
    case MSG_SELF_ABOVE:
    case MSG_SELF_BELOW:
    case MSG_SELF_CENTRE:
    case MSG_HERO_ABOVE:
    case MSG_HERO_BELOW:
    case MSG_HERO_CENTRE: {
        // An anchored window whose character is gone finishes at once.
        const cCharaBase* a = FindInWorld(w, m.nAnchor);
        if (!a) {
            m.bFinished = 1;
            return;
        }
        const cLook& l = a->look;
        x = int64_t{l.nImgX} + l.nImgW / 2 - wd / 2 + m.nDx;
        // Positions 1 and 4 give 0, 2 and 5 give 1, and 3 and 6 give 2. With nImgY 100, nImgH 48
        // and a window 30 high, above gives y 70 and below gives y 149.
        const int kind = (m.nPos - 1) % 3;  // 0 above, 1 below, 2 centre
        if (kind == 0) y = int64_t{l.nImgY} - ht + m.nDy;
        else if (kind == 1) y = int64_t{l.nImgY} + l.nImgH + 1 + m.nDy;
        else y = int64_t{l.nImgY} + l.nImgH / 2 - ht / 2 + m.nDy;
        break;
    }
    case MSG_SCREEN_BLOCKS:
        x = int64_t{m.nX} * 32 + m.nDx;
        y = int64_t{m.nY} * 32 + m.nDy;
        break;
    case MSG_STAGE_BLOCKS:
        // Stage blocks are counted from inside the margin of kMarginBlocks blocks, then moved onto
        // the screen by the scroll origin.
        x = (int64_t{m.nX} + kMarginBlocks) * 32 + m.nDx - ox;
        y = (int64_t{m.nY} + kMarginBlocks) * 32 + m.nDy - oy;
        break;
    default:
        // Centred on a 640 x 480 screen: a 100 x 40 window at offset 0 stands at 270, 220.
        x = m.nDx - wd / 2 + 320;
        y = m.nDy - ht / 2 + 240;
        break;
    }
    const bool onScreen = m.nPos == MSG_SCREEN_CENTRE || m.nPos == MSG_SCREEN_BLOCKS;
    // Only two cases keep their first place. A screen-placed window that is not fixed stores it in
    // stage dots; a character- or stage-placed window that is fixed stores it in screen dots. All
    // other cases are worked out afresh each step.
    if (onScreen && !m.bFixed) {
        // Kept where it first stood on the stage: it scrolls with the stage.
        if (!m.bPlaced) {
            m.nPlacedX = Screen(x + ox);
            m.nPlacedY = Screen(y + oy);
        }
        x = m.nPlacedX - ox;
        y = m.nPlacedY - oy;
    } else if (!onScreen && m.bFixed) {
        // Kept where it first stood on the screen.
        if (!m.bPlaced) {
            m.nPlacedX = Screen(x);
            m.nPlacedY = Screen(y);
        }
        x = m.nPlacedX;
        y = m.nPlacedY;
    }
    // This is set after the first step, so the stored place is never taken again.
    m.bPlaced = 1;
    cMsgRect r{Screen(x), Screen(y), m.nWidth, m.nHeight};
    // Clamping runs on the final place at each step, and the stored place stays unclamped.
    if (m.bClamp) r = ClampMessage(r);
    m.nScreenX = r.x;
    m.nScreenY = r.y;
    // dOpen grows by one per step, so the opening lasts ten steps.
    if (m.bOpening && m.dOpen < kOpenFrames) m.dOpen += 1;
}

// Uses the same time and placing rules as StepMessage, except that a picture whose anchor is gone
// keeps its last stage place instead of finishing.
void cPresentation::StepPicture(cPicture& p, const cPresentScene& scene, bool advancing)
{
    if (p.nDisplay == SHOW_FOR_TIME && (advancing || p.bStop) && --p.nTime < 0) {
        p.bFinished = 1;
        return;
    }
    const cStageWorld& w = *scene.world;
    const int64_t ox = w.sx.Origin(), oy = w.sy.Origin();
    int64_t x = 0, y = 0;
    switch (p.nPos) {
    case PIC_SELF_CENTRE:
    case PIC_HERO_CENTRE:
        // Without bFollow, the picture stays at the dStageX and dStageY that PlaceAt last set.
        if (p.bFollow) {
            // Follows its character; where it went last when it is gone.
            if (const cCharaBase* a = FindInWorld(w, p.nAnchor)) p.PlaceAt(a->CentreX(), a->CentreY());
        }
        x = ToInt(p.dStageX) - ox;
        y = ToInt(p.dStageY) - oy;
        break;
    case PIC_SCREEN_BLOCKS:
        x = p.nDx + int64_t{p.nX} * 32;
        y = p.nDy + int64_t{p.nY} * 32;
        break;
    case PIC_STAGE_BLOCKS:
        x = (int64_t{p.nX} + kMarginBlocks) * 32 + p.nDx - ox;
        y = (int64_t{p.nY} + kMarginBlocks) * 32 + p.nDy - oy;
        break;
    default:
        x = p.nDx - p.nWidth / 2 + 320;
        y = p.nDy - p.nHeight / 2 + 240;
        break;
    }
    const bool onScreen = p.nPos == PIC_SCREEN_CENTRE || p.nPos == PIC_SCREEN_BLOCKS;
    if (onScreen && !p.bFixed) {
        if (!p.bPlaced) {
            p.nPlacedX = Screen(x + ox);
            p.nPlacedY = Screen(y + oy);
        }
        x = p.nPlacedX - ox;
        y = p.nPlacedY - oy;
    } else if (!onScreen && p.bFixed) {
        if (!p.bPlaced) {
            p.nPlacedX = Screen(x);
            p.nPlacedY = Screen(y);
        }
        x = p.nPlacedX;
        y = p.nPlacedY;
    }
    p.bPlaced = 1;
    p.nScreenX = Screen(x);
    p.nScreenY = Screen(y);
}

// Layers 0 and 1 are drawn in separate calls, so the caller can draw the stage between them.
void cPresentation::DrawPictures(DDSURFACEDATA& back, int layer) const
{
    for (const cPicture& p : pictures)
        if (p.nLayer == layer) p.Draw(back);
}

void cPresentation::DrawEffects(DDSURFACEDATA& back) const
{
    for (const cRunningEffect& e : effects) e.Draw(back);
}

// Draws the shown copy, not the live effect, and passes the first hero's image centre in screen
// dots.
void cPresentation::DrawScreenEffect(DDSURFACEDATA& back, const cPresentScene& scene) const
{
    if (!m_screenShown.Running()) return;
    cScreenEffectScene s;
    s.fnBackgrounds = scene.fnBackgrounds;
    if (scene.world && !scene.world->heroes.empty() && scene.world->heroes.front()) {
        const cLook& l = scene.world->heroes.front()->look;
        s.nHeroX = Screen(int64_t{l.nImgX} + l.nImgW / 2);
        s.nHeroY = Screen(int64_t{l.nImgY} + l.nImgH / 2);
    }
    ulv::DrawScreenEffect(m_screenShown, back, s, m_screenWork);
}

// Entries are drawn in list order, so later ones go over earlier ones.
void cPresentation::DrawMessages(DDSURFACEDATA& back) const
{
    for (const cMessage& m : messages) m.Draw(back);
}

}  // namespace ulv
