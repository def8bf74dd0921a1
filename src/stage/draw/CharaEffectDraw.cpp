// The character effects on the screen: each kind draws the character's
// picture of this frame through its transform, with the character's blend
// pair. A picture not stored at the character's scale is first stretched
// into a work surface, and the effect transforms that copy with its sizes
// multiplied by the scale.
#include "stage/draw/StageDraw.h"

#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/PixelTransforms.h"
#include "gfx/Surfaces.h"
#include "gfx/Transforms.h"
#include "stage/world/Chara.h"
#include "stage/world/SimMath.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr double kSqrt2 = 1.41421356237309504880;
// ぼかし on an 8-bit screen tints towards this colour instead.
constexpr int kBlurTint = 31;

// The picture (its cell, stretched to w x h when its size differs),
// tinted by the blend pair under Direct3D.
void DrawPlain(DDSURFACEDATA& back, const cPictureRef& pic, int x, int y, int w, int h, const cBlendPair& pair)
{
    if (!pic.Valid() || w <= 0 || h <= 0) return;
    if (pair.bOn)
        DDBltStretchBlend(&back, x, y, w, h, pic.surface, pic.sx, pic.sy, pic.w, pic.h, 1, pair.nDiffuse,
                          pair.nColorOp);
    else
        DDBltStretch(&back, x, y, w, h, pic.surface, pic.sx, pic.sy, pic.w, pic.h, 1);
}

// Runs f with the blend pair as the drawing state of textured copies.
template <class F>
void WithPair(const cBlendPair& pair, F f)
{
    if (pair.bOn) {
        DDSetDiffuse(pair.nDiffuse);
        DDSetColorOp(pair.nColorOp);
    }
    f();
    if (pair.bOn) {
        DDResetDiffuse();
        DDResetColorOp();
    }
}

}  // namespace

cBlendPair BlendPairOf(const cCharaBase& c)
{
    cBlendPair pair;
    const int colour = c.look.nFlashColour;
    if (!Display().IsD3D() || colour == 0 || c.nInvincible <= 0 || !SystemData().bFlashColorD3D) return pair;
    const int32_t frames = c.nInvincible / std::max(c.SubSteps(), 1);
    if ((frames / 4) % 2 == 0) return pair;
    // The picture's shape in the flashing colour.
    pair.bOn = 1;
    pair.nDiffuse = PaletteArgb(colour);
    pair.nColorOp = 3;
    return pair;
}

DDSURFACEDATA* cStageDraw::StageInWork(const cPictureRef& pic, int w, int h, const cBlendPair& pair, int minW,
                                       int minH) const
{
    const int needW = std::max({w, minW, 64}), needH = std::max({h, minH, 64});
    if (m_work.width < needW || m_work.height < needH || m_work.fmt != Display().SurfaceFormat()) {
        DDReleaseSurface(&m_work);
        DDCreateSurface(&m_work, needW, needH, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
    }
    // Under Direct3D the copy into the work surface is a textured copy, so
    // that the blend pair tints it.
    m_work.renderTarget = Display().IsD3D();
    // Cleared to the transparent colour (Direct3D: alpha 0).
    FillRaw(&m_work, 0, 0, std::max(w, minW), std::max(h, minH), Display().IsD3D() ? 0 : Display().colorKeyValue);
    if (pair.bOn)
        DDBltStretchBlend(&m_work, 0, 0, w, h, pic.surface, pic.sx, pic.sy, pic.w, pic.h, 0, pair.nDiffuse,
                          pair.nColorOp);
    else
        DDBltStretch(&m_work, 0, 0, w, h, pic.surface, pic.sx, pic.sy, pic.w, pic.h, 0);
    return &m_work;
}

void cStageDraw::DrawThroughEffect(DDSURFACEDATA& back, const cPictureRef& pic, const cPictureRef& turned, int x,
                                   int y, int w, int h, int scale, const cEffectShot& s, const cBlendPair& pair) const
{
    const bool d3d = Display().IsD3D();
    const bool scaled = pic.storedScale != scale || pic.w != w || pic.h != h;
    const int f = scaled ? scale : 1;
    const int v = ToInt(s.dValue);
    // The picture the transforms read: the scaled copy, or the picture.
    DDSURFACEDATA* src = pic.surface;
    int sx = pic.sx, sy = pic.sy;
    auto stage = [&](bool needed, int minW = 0, int minH = 0) {
        if (!needed) return;
        src = StageInWork(pic, w, h, pair, minW, minH);
        sx = sy = 0;
    };
    switch (s.nKind) {
    case CEFF_BURST:
        stage(scaled);
        DDBurstBlt(&back, x, y, w, h, src, sx, sy, scaled ? ToInt(f * s.dValue) : v, 1);
        break;
    case CEFF_SPLIT_H:
    case CEFF_SPLIT_V: {
        stage(scaled);
        const bool vertical = s.nKind == CEFF_SPLIT_V;
        const int count = s.nParam[3];
        const int size = vertical ? w : h;
        // No strips at all: the picture as it is.
        const int strip = count >= 1 ? (size + count - 1) / count : 0;
        DDSplitBlt(&back, x, y, w, h, strip, scaled ? ToInt(f * s.dValue) : v, src, sx, sy, 1, vertical);
        break;
    }
    case CEFF_WAVE_H:
    case CEFF_WAVE_V:
        stage(scaled);
        DDWaveBlt(&back, x, y, w, h, s.nParam[3], f * s.dValue, s.nPhase, f * s.nParam[4], src, sx, sy, 1,
                  s.nKind == CEFF_WAVE_V);
        break;
    case CEFF_BLINK:
        if (s.nToggle == 1) DrawPlain(back, pic, x, y, w, h, pair);
        break;
    case CEFF_ROTATE_A:
        if (!d3d && scaled) {
            // The stored picture turned in a square work area, then the
            // square stretched about the character's centre. The stored
            // picture's width already holds its stored scale.
            const int q = std::max(ToInt(pic.w * kSqrt2), 1);
            const int side = ToInt(kSqrt2 * w);
            DDSURFACEDATA* work = StageInWork(pic, 0, 0, {}, q, q);
            DDRotateBlt(work, q / 2, q / 2, pic.w, pic.h, pic.w / 2, pic.h / 2, v, pic.surface, pic.sx, pic.sy, 0);
            DDBltStretch(&back, x + w / 2 - side / 2, y + h / 2 - side / 2, side, side, work, 0, 0, q, q, 1);
            break;
        }
        [[fallthrough]];
    case CEFF_ROTATE_B:
        stage(scaled || (d3d && pair.bOn));
        DDRotateBlt(&back, x + w / 2, y + h / 2, w, h, w / 2, h / 2, v, src, sx, sy, 1);
        break;
    case CEFF_TURN: {
        const bool hasBack = turned.Valid();
        WithPair(pair, [&] {
            DDTurnBlt(&back, x, y, w, h, pic.surface, pic.sx, pic.sy, hasBack ? turned.surface : pic.surface,
                      hasBack ? turned.sx : pic.sx, hasBack ? turned.sy : pic.sy, pic.w, pic.h, 1, v, false);
        });
        break;
    }
    case CEFF_CIRCLE:
        stage(scaled || d3d);
        DDCircleBlt(&back, x + w / 2, y + h / 2, w / 2, h / 2, scaled ? ToInt(f * s.dValue) : v, f * s.nParam[3], src,
                    sx + w / 2, sy + h / 2, 1);
        break;
    case CEFF_GROW: {
        // Grows by the value beyond 32 dots, about its centre.
        int e = ToInt(s.dValue - 32);
        if (scaled) e = ToInt((s.dValue - 32) * scale) / 2;
        DrawPlain(back, pic, x - e / 2, y - e / 2, w + e, h + e, pair);
        break;
    }
    case CEFF_LENS: {
        const int dx = s.nParam[3] * f, dy = s.nParam[4] * f;
        const int g = ToInt(kSqrt2 * (std::max(std::abs(dx), std::abs(dy)) + w / 2));
        // The lens reads up to its radius around the source centre: the
        // work surface is clear that far around the picture.
        const int reachW = w / 2 + std::abs(dx) + g + 1, reachH = h / 2 + std::abs(dy) + g + 1;
        DDSURFACEDATA* work = StageInWork(pic, w, h, pair, reachW, reachH);
        DDLensBlt(&back, x + w / 2 + dx, y + h / 2 + dy, g, v * f, work, w / 2 + dx, h / 2 + dy, 1);
        break;
    }
    case CEFF_TINT:
        stage(scaled || pair.bOn);
        DDColorMixBlt(&back, x, y, w, h, src, sx, sy, 1, s.nParam[3], v);
        break;
    case CEFF_HALF:
        if (s.nToggle != 0) break;
        stage(scaled || (d3d && pair.bOn));
        DDHalfBlt(&back, x, y, w, h, src, sx, sy, 1);
        break;
    case CEFF_MOSAIC:
        stage(scaled || (d3d && pair.bOn));
        DDMosaicBlt(&back, x, y, w, h, v, src, sx, sy, 1);
        break;
    case CEFF_BLUR:
        stage(scaled || (d3d && pair.bOn));
        if (DDTarget(&back)->fmt == PixFmt::I8)
            DDColorMixBlt(&back, x, y, w, h, src, sx, sy, 1, kBlurTint, v);
        else
            DDBlurBlt(&back, x, y, w, h, v, v, src, sx, sy, 1);
        break;
    default:
        DrawPlain(back, pic, x, y, w, h, pair);
        break;
    }
}

}  // namespace ulv
