// The stage drawing's render pass: the composition of one frame from the
// world and the state the logic pass left. It writes pixels and nothing
// else.
#include "stage/draw/StageDraw.h"

#include "data/Database.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/Transforms.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ulv {

namespace {

// The mark sheet holds 15 cells of 32 dots to a row, so mark n lies at column n % 15, row n / 15;
// mark 17, for example, is read from (64, 32).
constexpr int kMarksPerRow = 15;
// A palette number that PalNumToRGB turns into the target's colour, like the gauge colours below.
constexpr uint32_t kBlack = 16;
// Gauge colours: the empty part, HP, SP and the part still draining.
constexpr uint32_t kGaugeBack = 16;
constexpr uint32_t kGaugeHp = 90;
constexpr uint32_t kGaugeSp = 154;
constexpr uint32_t kGaugeDrain = 26;
// The caption line starts 24 dots above the bottom of the 480-dot screen.
constexpr int kCaptionY = 456;
// Indices into the system texts; DrawCaption picks the test-play text over the editor one.
constexpr int kTextTestPlay = 27;
constexpr int kTextEditor = 26;

// Any nonzero layer value counts as the front layer (1), so DrawBackground only ever compares
// against 0 or 1.
int Layer01(int32_t v) { return v != 0 ? 1 : 0; }

bool OnScreenRect(int x, int y, int w, int h)
{
    // True when any part of the rectangle overlaps the 640x480 screen; one that only touches an
    // edge (x + w == 0) counts as off screen.
    return x < kScreenW && y < kScreenH && x + w > 0 && y + h > 0;
}

// A picture of a cell drawn at w x h (stretched when its cell is another
// size), the transparent colour left out.
void DrawCell(DDSURFACEDATA& back, const cPictureRef& pic, int x, int y, int w, int h)
{
    // Invalid pictures and empty or negative sizes draw nothing.
    if (!pic.Valid() || w <= 0 || h <= 0) return;
    // A cell drawn at its own size is copied; any other size is stretched from the cell's pic.w x
    // pic.h.
    if (w == pic.w && h == pic.h)
        DDBlt(&back, x, y, w, h, pic.surface, pic.sx, pic.sy, 1);
    else
        DDBltStretch(&back, x, y, w, h, pic.surface, pic.sx, pic.sy, pic.w, pic.h, 1);
}

// What an item or the show of a taken item draws.
struct cItemPicture {
    int kind = IMG_ITEM;
    int number = 0;
    int scale = 1;
    int dir = 1;
    int pattern = 0;
    int mark = -1;  // the mark number, -1 none
};

// An item's picture and its mark, the image's top-left corner at (x, y) on
// the screen, 32 dots square times its scale.
void DrawItemPicture(DDSURFACEDATA& back, const cStagePictures& pics, const cItemPicture& look, int64_t x, int64_t y)
{
    // Scale 2 gives a 64-dot square.
    const int size = 32 * look.scale;
    // The test runs on 64-bit positions, so only positions that overlap the screen are narrowed to
    // int below.
    if (x >= kScreenW || y >= kScreenH || x + size <= 0 || y + size <= 0) return;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    // Direction 1 reads the turned sheet.
    const cPictureRef pic = FindPicture(pics, look.kind, look.number, look.pattern, look.dir == 1);
    DrawCell(back, pic, ix, iy, size, size);
    if (look.mark >= 0 && pics.mark) {
        const int mark = look.mark;
        // The mark cell is always 32 dots but is stretched to the item's scaled size.
        const cPictureRef m{pics.mark, (mark % kMarksPerRow) * 32, (mark / kMarksPerRow) * 32, 32, 32, 1};
        DrawCell(back, m, ix, iy, size, size);
    }
}

// The pictures of the items just taken, over the stage like the effects.
void DrawItemShows(DDSURFACEDATA& back, const cStageWorld& world, const cStagePictures& pics)
{
    // Subtracting the scroll origins turns world positions into screen positions.
    const int32_t ox = world.sx.Origin(), oy = world.sy.Origin();
    for (const cItemShow& s : world.itemShows)
        DrawItemPicture(back, pics, {s.nImageKind, s.nImageNo, s.nScale, s.nDir, s.nPattern, -1},
                        int64_t{ToInt(s.x)} - ox, int64_t{ToInt(s.y)} - oy);
}

}  // namespace

// Order of the composition: black, back background, back pictures, back blocks, then per Z pass
// the hero, items, other characters and shots, then front blocks, front background, hero gauges,
// sight mask and front pictures; effects, item shows, screen effect, status, time, caption and
// screen colour come last and draw in every case.
void cStageDraw::Render(DDSURFACEDATA& back, const cStageWorld& world, const cRenderFrame& frame) const
{
    // Before Setup has run there is no stage, and `back` is left untouched.
    if (!m_setup.stage) return;
    auto drawAt = [&](int place) {
        if (fnDrawAt) fnDrawAt(back, place);
    };
    // Clearing to black first leaves black wherever no layer or block covers the screen.
    PalNumToRGB(&back, 0, 0, kScreenW, kScreenH, kBlack);
    DrawBackground(back, world, 0);
    // With the pause menu open and the front-only setting, only the two background layers are
    // drawn before the overlays; blocks, characters and the sight are skipped.
    if (frame.bPauseMenu && frame.bPauseFrontOnly) {
        DrawBackground(back, world, 1);
    } else {
        drawAt(DRAW_AT_BACK_PICTURES);
        DrawBlocks(back, 0);

        // Marks lie above every character: their sheet is deferred.
        DDBeginBatch(true);
        if (m_pics.mark) DDBatchDefer(m_pics.mark);
        // The hero is the first entry of the hero list; with none, only the other characters draw.
        const cHero* hero = world.heroes.empty() ? nullptr : world.heroes.front().get();
        const bool layered = m_setup.stage->bLayerMode != 0;
        // Layer mode draws 8 passes, Z 0 first, so higher Z covers lower; otherwise one pass, with
        // pass -1 telling DrawItems and DrawShots to take everything.
        for (int pass = 0; pass < (layered ? kZPasses : 1); ++pass) {
            auto inPass = [&](const cCharaBase& c) { return !layered || ZPass(c) == pass; };
            // The hero draws first in its pass, so that pass's items, characters and shots cover
            // it.
            if (hero && inPass(*hero)) DrawChara(back, *hero);
            DrawItems(back, world, layered ? pass : -1);
            for (size_t i = 0; i < world.charas.Size(); ++i)
                if (inPass(world.charas[i])) DrawChara(back, world.charas[i]);
            DrawShots(back, world, layered ? pass : -1);
        }
        DDEndBatch();

        // Front blocks and the front background cover every character, item and shot.
        DrawBlocks(back, 1);
        DrawBackground(back, world, 1);
        // The hero's gauges draw here, over the front layers, because DrawChara leaves them out
        // for the hero.
        if (hero && hero->look.bDrawn && !hero->look.bHidden) DrawGauges(back, *hero);
        // The sight mask covers the hero's gauges, and the front pictures draw over the mask.
        DrawSight(back, world);
        drawAt(DRAW_AT_FRONT_PICTURES);
    }
    drawAt(DRAW_AT_EFFECTS);
    DrawItemShows(back, world, m_pics);
    drawAt(DRAW_AT_SCREEN_EFFECT);
    drawAt(DRAW_AT_STATUS);
    DrawTime(back, frame);
    DrawCaption(back);
    DrawScreenColor(back);
}

int cStageDraw::ZPass(const cCharaBase& c)
{
    // Out-of-range Z is clamped, so Z -3 draws in pass 0 and Z 12 in pass 7.
    return std::clamp(c.nStatus[STATUS_Z], 0, kZPasses - 1);
}

void cStageDraw::DrawBackground(DDSURFACEDATA& back, const cStageWorld& world, int layer) const
{
    const auto& layers = m_setup.stage->vBackground;
    for (size_t i = 0; i < layers.size(); ++i) {
        const cEdBackground& b = layers[i];
        // A layer whose index lies beyond backShown counts as hidden.
        if (Layer01(b.nLayer) != layer || i >= backShown.size() || !backShown[i]) continue;
        if (b.bFill) {
            // A fill layer covers the whole screen with its colour clamped to 0..255, so later
            // layers of the same side draw over it.
            PalNumToRGB(&back, 0, 0, kScreenW, kScreenH, static_cast<uint32_t>(std::clamp(b.nFillColor, 0, 255)));
            continue;
        }
        DDSURFACEDATA* sd = i < m_pics.background.size() ? m_pics.background[i] : nullptr;
        if (!sd || !sd->HasPixels()) continue;
        // The offset: by itself for a layer that scrolls alone, else the
        // scroll position times the layer's factor; the picture is tiled.
        const double fx = b.bAutoX ? backScroll[i].dx : world.sx.dPos * b.dSpeedX;
        const double fy = b.bAutoY ? backScroll[i].dy : world.sy.dPos * b.dSpeedY;
        // fmod keeps the offset within one picture size (a non-finite value counts as 0), and
        // negatives are wrapped next: width 200 and offset -50 give x0 = -150, offset 30 gives x0
        // = -30, and tiles then go at -30, 170, 370 and 570.
        const int ox = ToInt(std::fmod(std::isfinite(fx) ? fx : 0, sd->width));
        const int oy = ToInt(std::fmod(std::isfinite(fy) ? fy : 0, sd->height));
        const int x0 = -(ox < 0 ? ox + sd->width : ox);
        const int y0 = -(oy < 0 ? oy + sd->height : oy);
        for (int y = y0; y < kScreenH; y += sd->height)
            for (int x = x0; x < kScreenW; x += sd->width) DDBlt(&back, x, y, sd->width, sd->height, sd, 0, 0, 1);
    }
}

void cStageDraw::DrawBlocks(DDSURFACEDATA& back, int layer) const
{
    for (const cVisibleBlock& b : m_blocks) {
        if (b.layer != layer) continue;
        int pattern = 0;
        // Animation number 0 means no animation; a negative stored pattern counts as 0.
        if (b.anime > 0 && static_cast<size_t>(b.anime) < m_blockPatterns.size())
            pattern = std::max(m_blockPatterns[size_t(b.anime)], 0);
        const cPictureRef pic = FindPicture(m_pics, b.kind, b.number, pattern, false);
        // Blocks are always drawn 32x32 from the plain sheet, never stretched or turned.
        if (pic.Valid()) DDBlt(&back, b.x, b.y, 32, 32, pic.surface, pic.sx, pic.sy, 1);
        // The block's mark draws only when its mark flag is exactly 1.
        if (b.mark == 1 && b.markNo >= 0 && m_pics.mark)
            DDBlt(&back, b.x, b.y, 32, 32, m_pics.mark, (b.markNo % kMarksPerRow) * 32, (b.markNo / kMarksPerRow) * 32,
                  1);
    }
}

void cStageDraw::DrawChara(DDSURFACEDATA& back, const cCharaBase& c) const
{
    const cLook& l = c.look;
    // A removed character still draws only once its death state is DEATH_DONE.
    if (c.bRemoved && l.nDeath != DEATH_DONE) return;
    // Hidden or inactive: only the effects attached to it would draw.
    if (!l.bDrawn || l.bHidden || l.bInactive) return;
    // The image rectangle is the one the logic pass left in the look.
    const int x = l.nImgX, y = l.nImgY, w = l.nImgW, h = l.nImgH;
    if (!OnScreenRect(x, y, w, h)) return;

    const int scale = std::max(c.nScale, 1);
    // The sum is taken in 64 bits and clamped to 0..INT32_MAX; pattern 3 with offset -5 gives 0.
    const auto pattern =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{std::max(l.nPattern, 0)} + l.nAnimeOfs, 0, INT32_MAX));
    const cPictureRef pic = FindPicture(m_pics, l.nImageKind, l.nImageNo, pattern, c.nDir == 1);
    if (pic.Valid()) {
        // The opposite-facing cell is handed to the effect drawing together with the facing one.
        const cPictureRef turned = FindPicture(m_pics, l.nImageKind, l.nImageNo, pattern, c.nDir != 1);
        DrawThroughEffect(back, pic, turned, x, y, w, h, scale, l.shot, BlendPairOf(c));
    }

    if (l.bMark && m_pics.mark) {
        // A negative mark status means no mark.
        const int m = c.nStatus[STATUS_MARK];
        if (m >= 0) {
            cPictureRef mark{m_pics.mark, (m % kMarksPerRow) * 32, (m / kMarksPerRow) * 32, 32, 32, 1};
            DrawCell(back, mark, x, y, 32 * scale, 32 * scale);
        }
    }
    // Other characters draw their gauges here, in their own pass; the hero's come later in Render.
    if (!c.IsHero()) DrawGauges(back, c);
}

void cStageDraw::DrawGauges(DDSURFACEDATA& back, const cCharaBase& c) const
{
    const cLook& l = c.look;
    // The 50-dot bar is centred over the image: image x 100 and width 64 give 100 + 32 - 25 = 107.
    const int cx = l.nImgX + l.nImgW / 2 - kGaugeDots / 2;
    auto bar = [&](const cGauge& g, int y, uint32_t colour) {
        // A gauge whose show counter has run out draws nothing.
        if (g.nShow <= 0) return;
        PalNumToRGB(&back, cx, y, kGaugeDots, 3, kGaugeBack);
        PalNumToRGB(&back, cx, y, g.nLength, 3, colour);
        // A loss still draining shows beyond the value, a gain eats into it.
        const int pending = ToInt(g.dPending);
        // Length 30 with 10 pending paints dots 30..40 in the drain colour; 30 pending would be
        // cut to the 20 dots left before 50.
        if (pending > 0) PalNumToRGB(&back, cx + g.nLength, y, std::min(pending, kGaugeDots - g.nLength), 3, kGaugeDrain);
        // Length 30 with -10 pending blanks dots 20..30 back to the empty colour; the start is
        // kept at 0 or more.
        if (pending < 0) PalNumToRGB(&back, cx + std::max(g.nLength + pending, 0), y, -pending, 3, kGaugeBack);
    };
    // HP sits 8 dots above the image and SP 4 above, each 3 dots tall.
    bar(l.hp, l.nImgY - 8, kGaugeHp);
    bar(l.sp, l.nImgY - 4, kGaugeSp);
}

void cStageDraw::DrawItems(DDSURFACEDATA& back, const cStageWorld& world, int pass) const
{
    const int32_t ox = world.sx.Origin(), oy = world.sy.Origin();
    for (size_t i = 0; i < world.items.Size(); ++i) {
        const cItem& it = world.items[i];
        const cEdItem& e = it.entry;
        // Removed, inactive, off-screen or hidden items are skipped.
        if (it.bRemoved || !it.bActive || !it.bOnScreen || e.bItemHidden) continue;
        if (pass >= 0 && std::clamp<int>(e.nItemZ, 0, kZPasses - 1) != pass) continue;
        const cItemPicture look{e.nImageKind, e.nImageNo, it.nScale, it.nDir, it.nPattern,
                                e.bItemMark == 1 ? e.nItemMarkNo : -1};
        DrawItemPicture(back, m_pics, look, int64_t{ToInt(it.ImageLeft())} - ox, int64_t{ToInt(it.ImageTop())} - oy);
    }
}

void cStageDraw::DrawShots(DDSURFACEDATA& back, const cStageWorld& world, int pass) const
{
    const int32_t ox = world.sx.Origin(), oy = world.sy.Origin();
    for (size_t i = 0; i < world.shots.Size(); ++i) {
        const cShot& s = world.shots[i];
        if (s.bRemoved || s.bEnded || s.p.bHidden) continue;
        if (pass >= 0 && std::clamp(s.p.nZ, 0, kZPasses - 1) != pass) continue;
        const int64_t x = int64_t{ToInt(s.dLeft)} - ox, y = int64_t{ToInt(s.dTop)} - oy;
        // The cull runs on 64-bit positions before the narrowing to int when drawing.
        if (x >= kScreenW || y >= kScreenH || x + s.nWidth <= 0 || y + s.nHeight <= 0) continue;
        // For shots any nonzero direction means right, where characters test for 1.
        const bool right = s.nDir != 0;
        cPictureRef pic;
        // Moving shots take pattern 0 of their graphic in the shot sheet; the rest draw as sword
        // strokes.
        if (s.bMoving) {
            pic = FindPicture(m_pics, IMG_SHOT, s.p.nGraphic, 0, right);
        } else {
            pic = SwordPicture(s, right);
        }
        // The cell is stretched to the shot's own width and height.
        if (pic.Valid()) DrawCell(back, pic, static_cast<int>(x), static_cast<int>(y), s.nWidth, s.nHeight);
    }
}

cPictureRef cStageDraw::SwordPicture(const cShot& s, bool facingRight) const
{
    const cDatabase* db = m_setup.db;
    const size_t type = static_cast<size_t>(s.nSwordType);
    // The sword type must exist both in the database and among the loaded pictures.
    if (!db || s.nSwordType < 0 || type >= db->vSwordType.size() || type >= m_pics.sword.size()) return {};
    const auto& frames = db->vSwordType[type].vSwordFrame;
    if (s.nSwordFrame < 0 || static_cast<size_t>(s.nSwordFrame) >= frames.size()) return {};
    const cDbSwordFrame& f = frames[static_cast<size_t>(s.nSwordFrame)];
    // The second picture is the sword turned to the right; without it the
    // first serves both ways.
    DDSURFACEDATA* sheet = m_pics.sword[type].get();
    if (facingRight && type < m_pics.sword2.size() && m_pics.sword2[type] && m_pics.sword2[type]->HasPixels())
        sheet = m_pics.sword2[type].get();
    if (!sheet || !sheet->HasPixels() || f.nSwWidth <= 0 || f.nSwHeight <= 0) return {};
    // The frame's rectangle must lie wholly inside the sheet, or nothing draws.
    if (f.nSwSrcX < 0 || f.nSwSrcY < 0 || int64_t{f.nSwSrcX} + f.nSwWidth > sheet->width ||
        int64_t{f.nSwSrcY} + f.nSwHeight > sheet->height)
        return {};
    return {sheet, f.nSwSrcX, f.nSwSrcY, f.nSwWidth, f.nSwHeight, 1};
}

cSightWindow cStageDraw::SightWindow(const cStageWorld& world) const
{
    cSightWindow s;
    const cHero* h = world.heroes.empty() ? nullptr : world.heroes.front().get();
    if (!h || m_sightShape == 0) return s;
    s.shape = m_sightShape;
    const int a = m_sightRadius;
    // The mask is twice the screen plus the hole's size; radius 100 gives 1480 x 1160.
    const int mw = 1280 + 2 * a, mh = 960 + 2 * a;
    const cLook& l = h->look;
    // The window onto the mask puts the hole's centre on the hero's centre;
    // the forward shapes move it ahead until its back edge meets the hero's.
    int x = mw / 2 - l.nImgW / 2 - l.nImgX;
    // The window's offset puts the mask centre on the hero's image centre.
    const int y0 = mh / 2 - l.nImgH / 2 - l.nImgY;
    // Facing right (direction 1) with width 32 and radius 100 adds 16 - 100 = -84, so the window
    // moves left and the hole appears 84 dots ahead of the hero.
    if (s.shape == 2 || s.shape == 4) x += (h->nDir == 1 ? 1 : -1) * (l.nImgW / 2 - a);
    // The window stays inside the mask, so near the mask's edges the hole no longer follows the
    // hero exactly.
    x = std::clamp(x, 0, mw - kScreenW);
    const int y = std::clamp(y0, 0, mh - kScreenH);
    s.radius = a;
    // Radius 100, hero x 304, width 32: x = 740 - 16 - 304 = 420, left = 740 - 100 - 420 = 220, so
    // the hole spans 220..420 around the hero centre at 320.
    s.left = mw / 2 - a - x;
    s.top = mh / 2 - a - y;
    return s;
}

void cStageDraw::DrawSight(DDSURFACEDATA& back, const cStageWorld& world) const
{
    const cSightWindow s = SightWindow(world);
    if (s.shape == 0) return;
    const int a = s.radius;
    // Radius 0 blacks out the whole screen.
    if (a == 0) {
        PalNumToRGB(&back, 0, 0, kScreenW, kScreenH, kBlack);
        return;
    }
    // Shapes 1 and 2 cut a circle; other shapes keep the full square span.
    const bool circle = s.shape == 1 || s.shape == 2;
    // Above and below the hole, then each row beside its span.
    PalNumToRGB(&back, 0, 0, kScreenW, std::clamp(s.top, 0, kScreenH), kBlack);
    const int bottom = s.top + 2 * a;
    if (bottom < kScreenH) PalNumToRGB(&back, 0, std::max(bottom, 0), kScreenW, kScreenH - std::max(bottom, 0), kBlack);
    for (int row = std::max(s.top, 0); row < std::min(bottom, kScreenH); ++row) {
        int from = s.left, to = s.left + 2 * a;
        if (circle) {
            // The cells of the 2a x 2a brush whose centres lie in the circle.
            const double dy = row - s.top - a + 0.5;
            const double half = std::sqrt(std::max(0.0, double(a) * a - dy * dy));
            const int span = ToInt(std::floor(half + 0.5));
            from = s.left + a - span;
            to = s.left + a + span;
        }
        // Black fills left of the span and right of it, clipped to the screen.
        if (from > 0) PalNumToRGB(&back, 0, row, std::min(from, kScreenW), 1, kBlack);
        if (to < kScreenW) PalNumToRGB(&back, std::max(to, 0), row, kScreenW - std::max(to, 0), 1, kBlack);
    }
}

void cStageDraw::DrawTime(DDSURFACEDATA& back, const cRenderFrame& frame) const
{
    if (!m_setup.stage->bTimeLimit || !m_pics.word) return;
    // The time is clamped to 0..999 and drawn as 3 digits of 32 dots, starting at x 272 so the
    // 96-dot number is centred.
    const int left = std::clamp(frame.nTimeLeft, 0, 999);
    DrawNumber(&back, 272, 24, 32, 32, m_pics.word, 0, kWordDigitsY, 1, left, 3, false);
}

void cStageDraw::DrawCaption(DDSURFACEDATA& back) const
{
    // A test play wins over an editor start; with neither, no caption is drawn.
    const int n = m_setup.testPlay ? kTextTestPlay : m_setup.fromEditor ? kTextEditor : -1;
    const auto& texts = SystemData().vSysText;
    if (n < 0 || !texts.InRange(n) || texts[size_t(n)].empty()) return;
    cFont& font = SystemFont(1);
    int w = 0, h = 0;
    FontMeasure(font, texts[size_t(n)], w, h);
    // The caption is centred across the screen by its measured width.
    FontDraw(font, &back, (kScreenW - w) / 2, kCaptionY, texts[size_t(n)]);
}

void cStageDraw::DrawScreenColor(DDSURFACEDATA& back) const
{
    const cScreenColor& sc = screenColor;
    // Alpha 255 or more keeps the screen as it is.
    if (!sc.bShown || sc.nAlpha >= 255) return;
    DDSURFACEDATA* dst = DDTarget(&back);
    // 256-colour screens tint the palette instead; that comes with the
    // palette effects.
    if (!dst || !dst->HasPixels() || dst->fmt == PixFmt::I8) return;
    // Each channel becomes (old x alpha + colour x (255 - alpha)) / 255; alpha 128, old red 200
    // and colour red 0 give 100.
    const uint32_t keep = static_cast<uint32_t>(std::clamp(sc.nAlpha, 0, 255));
    const uint32_t add = 255 - keep;
    // The colour part is worked out once for the whole frame.
    const uint32_t r = sc.nRed * add, g = sc.nGreen * add, b = sc.nBlue * add;
    for (int y = 0; y < dst->height; ++y)
        for (int x = 0; x < dst->width; ++x) {
            const uint32_t p = ToArgb(dst->Get(x, y), dst->fmt, Display().palette.data());
            const uint32_t nr = (((p >> 16) & 0xFF) * keep + r) / 255;
            const uint32_t ng = (((p >> 8) & 0xFF) * keep + g) / 255;
            const uint32_t nb = ((p & 0xFF) * keep + b) / 255;
            dst->Set(x, y, FromArgb(0xFF000000u | nr << 16 | ng << 8 | nb, dst->fmt));
        }
}

}  // namespace ulv
