// The stage drawing's set-up and its logic pass: everything drawing used to
// decide that the game can observe runs here once per play frame, headless
// too.
#include "stage/draw/StageDraw.h"

#include "core/Report.h"
#include "data/CharaEntry.h"
#include "data/Database.h"
#include "data/Stage.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr double kStill = 1e-6;
constexpr int64_t kFarAway = 1000000000;

// The animation set of a look, or nullptr when its number is outside the
// list.
const cDbAnimeSet* AnimeSetOf(const cDatabase& db, int32_t n)
{
    return db.vAnimeSet.InRange(n) ? &db.vAnimeSet[static_cast<size_t>(n)] : nullptr;
}

// Wraps an offset into [0, size); a layer without a picture keeps 0.
double Wrap(double v, int size)
{
    if (size <= 0 || !std::isfinite(v)) return 0;
    v = std::fmod(v, static_cast<double>(size));
    return v < 0 ? v + size : v;
}

}  // namespace

cStageDraw::cStageDraw() = default;
cStageDraw::~cStageDraw() = default;

bool cStageDraw::Setup(const cStageDrawSetup& setup, cStageWorld& world)
{
    m_setup = setup;
    if (!setup.stage || !setup.db) {
        Report("stage drawing set up without a stage or a database");
        return false;
    }
    if (setup.loadFiles) LoadPictures(setup);

    const cDatabase& db = *setup.db;
    m_blockAnims.assign(db.vAnime.size(), cAnimPlayer{});
    m_blockPatterns.assign(db.vAnime.size(), 0);
    for (size_t i = 0; i < m_blockAnims.size(); ++i) {
        m_blockAnims[i].SetList(std::span<const cDbAnime>(db.vAnime.data(), db.vAnime.size()));
        m_blockAnims[i].SetAnime(static_cast<int32_t>(i), true);
        m_blockPatterns[i] = m_blockAnims[i].Pattern();
    }

    const auto& layers = setup.stage->vBackground;
    backScroll.assign(layers.size(), cBackScroll{});
    backShown.assign(layers.size(), 0);
    for (size_t i = 0; i < layers.size(); ++i) {
        backScroll[i].dx = layers[i].dOffsetX;
        backScroll[i].dy = layers[i].dOffsetY;
        backShown[i] = layers[i].bShow ? 1 : 0;
    }
    screenColor = cScreenColor{};
    m_blocks.clear();

    for (auto& h : world.heroes) AttachLook(*h);
    for (size_t i = 0; i < world.charas.Size(); ++i) AttachLook(world.charas[i]);
    RebuildSight(world);
    CheckPictures(world);
    return true;
}

void cStageDraw::CheckPictures(const cStageWorld& world)
{
    auto check = [&](int kind, int number, const char* what) {
        if (number == 0) return;
        if (!FindPicture(m_pics, kind, number, 0, false).Valid())
            ReportMissing(Format("%s: no picture for image kind %d number %d; drawn as nothing", what, kind, number));
    };
    for (const cEdBlock& b : m_setup.stage->vPutBlock) check(b.nImageKind, b.nImageNo, "block");
    for (const auto& h : world.heroes) check(h->look.nImageKind, h->look.nImageNo, "hero");
    for (size_t i = 0; i < world.charas.Size(); ++i)
        check(world.charas[i].look.nImageKind, world.charas[i].look.nImageNo, "character");
    const DDSURFACEDATA* word = m_pics.word;
    if (m_setup.stage->bTimeLimit && (!word || !word->HasPixels() || word->height < kWordDigitsY + 32 ||
                                      word->width < 320))
        ReportMissing(Format("the word picture has no digits at y = %d: the time is not shown", kWordDigitsY));
}

void cStageDraw::BindAnimeSet(cLook& l) const
{
    const cDbAnimeSet* set = m_setup.db ? AnimeSetOf(*m_setup.db, l.nAnimeSet) : nullptr;
    if (set)
        l.anim.SetList(std::span<const cDbAnime>(set->vAnime.data(), set->vAnime.size()));
    else
        l.anim.SetList({});
    l.nBoundSet = l.nAnimeSet;
    l.nPattern = l.anim.Pattern();
}

void cStageDraw::AttachLook(cCharaBase& c) const
{
    cLook& l = c.look;
    l.bAttached = 1;
    BindAnimeSet(l);
    l.hp.nLastValue = c.nHp;
    l.hp.nLastMax = c.nMaxHp;
    l.hp.nLength = GaugeLength(c.nHp, c.nMaxHp);
    l.sp.nLastValue = c.nStatus[STATUS_SP];
    l.sp.nLastMax = c.nStatus[STATUS_MAXSP];
    l.sp.nLength = GaugeLength(l.sp.nLastValue, l.sp.nLastMax);
    // A character comes onto the stage through its appearance effect.
    const cDatabase* db = m_setup.db;
    if (db && l.nAppearEffect != 0 && db->vCharaEffect.InRange(l.nAppearEffect))
        l.effect.Start(l.nAppearEffect, &db->vCharaEffect[size_t(l.nAppearEffect)], EFFECT_FORWARD, false);
}

void cStageDraw::RebuildSight(const cStageWorld& world)
{
    m_sightShape = 0;
    m_sightRadius = 0;
    const cHero* h = world.heroes.empty() ? nullptr : world.heroes.front().get();
    if (!h) return;
    m_sightShape = h->look.nSightShape <= 4 ? h->look.nSightShape : 0;
    // Beyond 40 half blocks the hole is wider than the screen anyway.
    m_sightRadius = std::clamp(h->nStatus[STATUS_SIGHT], 0, kMaxSightRange) * 16;
}

bool cStageDraw::HeroDeathFinished(const cStageWorld& world) const
{
    const cHero* h = world.heroes.empty() ? nullptr : world.heroes.front().get();
    return h && h->look.nDeath == DEATH_DONE;
}

void cStageDraw::Step(cStageWorld& world)
{
    if (!m_setup.stage || !m_setup.db) return;
    StepBackgrounds();
    for (size_t i = 0; i < m_blockAnims.size(); ++i) m_blockPatterns[i] = m_blockAnims[i].Step();
    StepBlocks(world);
    for (auto& h : world.heroes) StepLook(*h, world);
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        if (!c.bRemoved || c.look.nDeath == DEATH_DONE) StepLook(c, world);
    }
    // The sight follows the hero's sight status as commands change it.
    RebuildSight(world);
    screenColor.Advance();
}

void cStageDraw::StepBackgrounds()
{
    const auto& layers = m_setup.stage->vBackground;
    for (size_t i = 0; i < layers.size() && i < backScroll.size(); ++i) {
        const DDSURFACEDATA* sd = i < m_pics.background.size() ? m_pics.background[i] : nullptr;
        const int w = sd && sd->HasPixels() ? sd->width : 0;
        const int h = sd && sd->HasPixels() ? sd->height : 0;
        if (layers[i].bAutoX) backScroll[i].dx = Wrap(backScroll[i].dx + layers[i].dSpeedX, w);
        if (layers[i].bAutoY) backScroll[i].dy = Wrap(backScroll[i].dy + layers[i].dSpeedY, h);
    }
}

void cStageDraw::StepBlocks(cStageWorld& world)
{
    // The cells the screen shows, in the order the two block layers visit
    // them: deciding whether a block is there may latch it or draw random
    // numbers, so it happens here and in this order, never in Render.
    // Rows and columns outside the map are never visited.
    cBlockMap& map = world.map;
    const int32_t ox = world.sx.Origin(), oy = world.sy.Origin();
    const int32_t col0 = ox >> 5, row0 = oy >> 5;
    m_blocks.clear();
    for (int layer = 0; layer < 2; ++layer) {
        for (int r = 0; r < kScreenRows; ++r) {
            for (int col = 0; col < kScreenCols; ++col) {
                cBlockCell* cell = map.CellAt(col0 + col, row0 + r);
                if (!cell || cell->nImageNo == 0) continue;
                if (std::min<int>(cell->nDrawLayer, 1) != layer) continue;
                if (!map.Present(*cell) || cell->bHidden) continue;
                cVisibleBlock b;
                b.x = static_cast<int16_t>(col * 32 - (ox & 31));
                b.y = static_cast<int16_t>(r * 32 - (oy & 31));
                b.layer = static_cast<uint8_t>(layer);
                b.kind = cell->nImageKind;
                b.number = cell->nImageNo;
                b.anime = cell->nAnimeNo;
                b.mark = cell->bMark;
                b.markNo = cell->nMarkNo;
                m_blocks.push_back(b);
            }
        }
    }
}

void cStageDraw::StepCommandAnime(cLook& l) const
{
    if (l.nCmdAnime < 0) return;
    if (l.nCmdBound != l.nCmdAnime) {
        const auto& list = m_setup.db->vAnime;
        l.cmdAnim.SetList(std::span<const cDbAnime>(list.data(), list.size()));
        l.nCmdBound = l.nCmdAnime;
        if (!l.cmdAnim.SetAnime(l.nCmdAnime, true)) {
            l.ClearCmdAnime();
            return;
        }
        const cDbAnime& a = list[size_t(l.nCmdAnime)];
        if (l.nCmdLeft < 0) {
            // Its own length: the frames before its first control frame.
            l.nCmdLeft = static_cast<int32_t>(std::clamp<int64_t>(AnimeLength(a), 1, INT32_MAX));
        } else if (l.nCmdHold > 1 && HasHoldFrame(a)) {
            // A lead-in holds its picture while its command runs.
            l.nCmdLeft = static_cast<int32_t>(std::min<int64_t>(int64_t{l.nCmdLeft} + l.nCmdHold - 1, INT32_MAX));
        }
        // A lead-in that had less time than its length starts part-way.
        l.cmdAnim.Advance(l.nCmdSkip);
        if (l.nCmdLeft <= 0 || l.cmdAnim.Pattern() == ANIME_END) {
            l.ClearCmdAnime();
            return;
        }
        l.nPattern = l.cmdAnim.Pattern();
        return;
    }
    if (l.bCmdPaused) {
        l.nPattern = l.cmdAnim.Pattern();
        return;
    }
    if (--l.nCmdLeft <= 0) {
        l.ClearCmdAnime();
        return;
    }
    const int32_t p = l.cmdAnim.Step();
    if (p == ANIME_END) l.ClearCmdAnime();
    else l.nPattern = p;
}

void cStageDraw::StepGauge(cGauge& g, int32_t value, int32_t max)
{
    if (g.nShow > 0) --g.nShow;
    if (g.dPending != 0) {
        // What is left of a dot's millionth has drained too.
        const double left = std::fabs(g.dPending) - g.dDrain;
        g.dPending = left <= 1e-6 ? 0 : std::copysign(left, g.dPending);
    }
    if (value == g.nLastValue && max == g.nLastMax) return;
    const int32_t length = GaugeLength(value, max);
    // A change drains over 60 frames and shows the gauge for 120.
    g.dPending += g.nLength - length;
    g.dDrain = std::fabs(g.dPending) / 60;
    g.nLength = length;
    g.nShow = 120;
    g.nLastValue = value;
    g.nLastMax = max;
}

int32_t cStageDraw::ActionAnime(const cCharaBase& c) const
{
    const cLook& l = c.look;
    if (l.nRequestAnime >= 0) return l.nRequestAnime;
    const bool moving = std::fabs(c.vx) > kStill;
    int32_t n = c.bFlying ? (moving ? ACT_FLY_MOVE : ACT_FLY) : (moving ? ACT_MOVE : ACT_STAND);
    const cDbAnimeSet* set = AnimeSetOf(*m_setup.db, l.nAnimeSet);
    if (!set) return n;
    auto add = [&](int32_t ofs) {
        const int64_t m = int64_t{n} + ofs;
        if (m >= 0 && m < static_cast<int64_t>(set->vAnime.size())) n = static_cast<int32_t>(m);
    };
    if (c.bFlying) add(set->nOfsFlying);
    if (c.bBlockChara) add(set->nOfsBlockChara);
    if (l.bInvincible) add(set->nOfsInvincible);
    return n;
}

void cStageDraw::StartDeath(cCharaBase& c)
{
    cLook& l = c.look;
    const cDatabase& db = *m_setup.db;
    const cDbCharaEffect* e = db.vCharaEffect.InRange(l.nDeathEffect) ? &db.vCharaEffect[size_t(l.nDeathEffect)] : nullptr;
    // No death effect (number 0, a number outside the list, or an effect of
    // kind 0, which never ends by itself): the death animation is over at
    // once.
    if (l.nDeathEffect != 0 && e && e->nKind != CEFF_NONE) {
        l.effect.Start(l.nDeathEffect, e, EFFECT_FORWARD, false);
        l.nDeath = DEATH_EFFECT;
        return;
    }
    l.effect.Stop();
    EndDeathEffect(c);
}

void cStageDraw::EndDeathEffect(cCharaBase& c)
{
    cLook& l = c.look;
    if (c.IsHero()) {
        // The hero lies a further second before its death is handled.
        l.nDeath = DEATH_WAIT;
        l.nDeathWait = std::max(m_setup.fps, 1);
    } else {
        l.nDeath = DEATH_DONE;
    }
}

void cStageDraw::StepLook(cCharaBase& c, cStageWorld& world)
{
    cLook& l = c.look;
    if (!l.bAttached)
        AttachLook(c);
    else if (l.nBoundSet != l.nAnimeSet)
        BindAnimeSet(l);

    if (c.bDead && l.nDeath == DEATH_NONE) StartDeath(c);

    // The image rectangle: stage dots less the scroll, in whole dots.
    // (Kept within a billion dots: a position from bad data cannot overflow.)
    auto screen = [](double pos, int32_t origin) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{ToInt(pos)} - origin, -kFarAway, kFarAway));
    };
    // The picture is the whole image, which may be larger than the box.
    l.nImgX = screen(c.ImageLeft(), world.sx.Origin());
    l.nImgY = screen(c.ImageTop(), world.sy.Origin());
    l.nImgW = c.ImageWidth();
    l.nImgH = c.ImageHeight();

    // Only a drawn character steps its animation. A hidden or inactive one
    // still runs its effect, undrawn; a living one off the screen is not
    // drawn at all, and the dying play their death effect wherever they are.
    const bool hidden = l.bHidden || l.bInactive;
    const bool onScreen = c.IsHero() || (l.nImgX < kScreenW && l.nImgY < kScreenH && l.nImgX + l.nImgW > 0 &&
                                         l.nImgY + l.nImgH > 0);
    const bool dying = l.nDeath != DEATH_NONE;
    const bool drawn = !hidden && (onScreen || dying);
    l.bDrawn = drawn && (l.nDeath == DEATH_NONE || l.nDeath == DEATH_EFFECT);

    if (drawn) {
        if (!dying) {
            // The animation of what the character does now.
            if (!l.anim.ChangeAnime(ActionAnime(c), true) && l.nRequestAnime >= 0) {
                l.nRequestAnime = -1;
                l.anim.ChangeAnime(ActionAnime(c), true);
            }
        }
        l.nPattern = l.anim.Step();
        if (l.nPattern == ANIME_END && l.nRequestAnime >= 0) {
            // A command's animation that reached its end is dropped.
            l.nRequestAnime = -1;
            l.anim.ChangeAnime(ActionAnime(c), true);
            l.nPattern = l.anim.Pattern();
        }
        StepCommandAnime(l);
    }

    // What the effect shows this frame, then the frame is counted.
    if (drawn || hidden || dying) {
        l.shot = l.effect.Shot();
        if (l.effect.Advance()) {
            l.effect.Stop();
            if (l.nDeath == DEATH_EFFECT) EndDeathEffect(c);
        }
    }
    if (l.nDeath == DEATH_WAIT && --l.nDeathWait <= 0) l.nDeath = DEATH_DONE;
    if (l.nDeath == DEATH_DONE && !c.IsHero() && !c.bRemoved) c.bRemoved = true;

    StepGauge(l.hp, c.nHp, c.nMaxHp);
    StepGauge(l.sp, c.nStatus[STATUS_SP], c.nStatus[STATUS_MAXSP]);
}

}  // namespace ulv
