/*
 * Runs one screen effect's counters per frame and redraws the composed 640 x 480 picture through
 * it. Start sets the parameters and timeline, Advance moves the kind's own counters and then the
 * timeline, and DrawScreenEffect reads that state. Drawing takes the finished back buffer into a
 * work surface, fills uncovered areas, then draws the work surface back transformed.
 */
#include "stage/draw/ScreenEffect.h"

#include "data/DatabaseRecords.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/PixelTransforms.h"
#include "gfx/Surfaces.h"
#include "gfx/Transforms.h"
#include "stage/world/SimMath.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kUncovered = 16;

// The parameters of a kind by their numbers 1..5.
int32_t P(const cScreenEffectRun& r, int n) { return r.nParam[n - 1]; }

bool IsShake(int32_t kind) { return kind == SEFF_SHAKE_H || kind == SEFF_SHAKE_V; }

// The whole composed picture in a work surface of the back buffer's own
// format and without a colour key, so that the transformed copies back
// are plain opaque copies under both drawing rules.
void Snapshot(DDSURFACEDATA& work, const DDSURFACEDATA& back)
{
    // The work surface is reallocated only when the back buffer's format or size differs.
    if (work.fmt != back.fmt || work.width != back.width || work.height != back.height) {
        work.Release();
        work.Allocate(back.width, back.height, back.fmt, 0);
        work.name = "ScreenEffectWork";
        work.memClass = 1;
        work.d3dType = DTMEMORYTYPE_SYSTEM;
    }
    work.px8 = back.px8;
    work.px16 = back.px16;
    work.px32 = back.px32;
}

// ceil(size / count), or 0 (a plain copy) for a count below 1.
int StripSize(int size, int32_t count) { return count >= 1 ? (size + count - 1) / count : 0; }

// Half the reach that covers the screen from a centre: the larger side.
int Reach(int c, int size) { return c >= size / 2 ? c : size - c; }

}  // namespace

void cScreenEffectRun::Start(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat)
{
    // Stop first resets every counter of an earlier effect.
    Stop();
    if (number == 0 || !e) return;
    nEffect = number;
    // A kind outside the list becomes SEFF_NONE, which Advance reports as finished on its first
    // frame.
    nKind = e->nKind >= 0 && e->nKind < SEFF_KINDS ? e->nKind : SEFF_NONE;
    std::copy(e->nParam, e->nParam + 5, nParam);
    nMode = mode >= EFFECT_FORWARD && mode <= EFFECT_THERE_AND_BACK ? mode : EFFECT_FORWARD;
    bRepeat = repeat ? 1 : 0;
    // A reversed effect begins on its way back.
    nHalf = nMode == EFFECT_REVERSED ? 1 : 0;
    tl = cEffectTimeline::ForScreenEffect(nKind, nParam, nHalf == 1);
    // 移動 goes from its start to its end position (the way back from the end).
    nX = nHalf ? P(*this, 4) : P(*this, 2);
    nY = nHalf ? P(*this, 5) : P(*this, 3);
}

bool cScreenEffectRun::Advance()
{
    if (!Running()) return false;
    // Parameter 1 is the duration, at least 1 so the divisions below are defined.
    const double t = std::max(P(*this, 1), 1);
    switch (nKind) {
    case SEFF_MOVE: {
        const bool back = nHalf == 1;
        const double x0 = back ? P(*this, 4) : P(*this, 2), y0 = back ? P(*this, 5) : P(*this, 3);
        const double x1 = back ? P(*this, 2) : P(*this, 4), y1 = back ? P(*this, 3) : P(*this, 5);
        // Example: x from 0 to 100 over 60 frames with a timeline value of 30 gives 50.
        nX = ToInt((x1 - x0) / t * tl.dValue + x0);
        nY = ToInt((y1 - y0) / t * tl.dValue + y0);
        break;
    }
    case SEFF_SHAKE_H:
    case SEFF_SHAKE_V: {
        const double amp = P(*this, 2);
        // Example: amplitude 10, parameter 3 of 3 and duration 10 give 10 * 3 * 4 / 60 = 2 dots
        // per frame.
        const double speed = amp * P(*this, 3) * 4 / (t * 6);
        if (!bShakeBack) {
            dShake += speed;
            if (dShake >= amp) {
                dShake = amp;
                bShakeBack = 1;
            }
        } else {
            dShake -= speed;
            if (dShake <= -amp) {
                dShake = -amp;
                bShakeBack = 0;
            }
        }
        break;
    }
    case SEFF_WAVE_H:
    case SEFF_WAVE_V:
        nPhase = (nPhase + 1) % 360;
        break;
    case SEFF_BLINK:
        // The stage starts hidden after Start, and the toggle happens when the counter reaches
        // parameter 2.
        if (nBlink >= P(*this, 2)) {
            nBlink = 0;
            bBlinkShown ^= 1;
        }
        ++nBlink;
        break;
    default:
        break;
    }
    if (nKind == SEFF_NONE) return true;
    // While the timeline's Advance returns true the effect goes on.
    if (tl.Advance()) return false;
    // A repeating effect restarts its timeline. There-and-back switches halves, and without repeat
    // it ends after the way back.
    if (bRepeat || (nMode == EFFECT_THERE_AND_BACK && nHalf == 0)) {
        if (nMode == EFFECT_THERE_AND_BACK) nHalf ^= 1;
        tl = cEffectTimeline::ForScreenEffect(nKind, nParam, nHalf == 1);
        return false;
    }
    return true;
}

void DrawScreenEffect(const cScreenEffectRun& run, DDSURFACEDATA& backBuffer, const cScreenEffectScene& scene,
                      DDSURFACEDATA& work)
{
    if (!run.Running() || run.nKind == SEFF_NONE) return;
    DDSURFACEDATA* back = DDTarget(&backBuffer);
    if (!back || !back->HasPixels()) return;
    if (run.nKind == SEFF_BLINK) {
        // The background layers cover the stage while it is hidden.
        if (!run.bBlinkShown && scene.fnBackgrounds) scene.fnBackgrounds(backBuffer);
        return;
    }
    Snapshot(work, *back);
    const double v = run.Value();
    const int iv = ToInt(v);
    const int cx = scene.nHeroX, cy = scene.nHeroY;
    const double zoom = v / kW;
    // Every kind except the horizontal shake first fills the whole screen. A zoom-in is left out
    // because its stretch covers every dot.
    const bool fillAll = !IsShake(run.nKind) || run.nKind == SEFF_SHAKE_V;
    if (fillAll && !(run.nKind == SEFF_ZOOM && zoom >= 1)) PalNumToRGB(back, 0, 0, kW, kH, kUncovered);
    switch (run.nKind) {
    case SEFF_MOVE:
        DDBlt(back, run.nX, run.nY, kW, kH, &work, 0, 0, 0);
        break;
    case SEFF_SHAKE_H: {
        const double o = run.dShake;
        // Only the strip the shifted picture leaves bare is filled: at offset 5 the left 6
        // columns.
        if (o > 0) PalNumToRGB(back, 0, 0, ToInt(o + 1), kH, kUncovered);
        if (o < 0) PalNumToRGB(back, ToInt(o + kW), 0, ToInt(1 - o), kH, kUncovered);
        DDBlt(back, ToInt(o), 0, kW, kH, &work, 0, 0, 0);
        break;
    }
    case SEFF_SHAKE_V:
        DDBlt(back, 0, ToInt(run.dShake), kW, kH, &work, 0, 0, 0);
        break;
    case SEFF_SPLIT_H:
        DDSplitBlt(back, 0, 0, kW, kH, StripSize(kH, run.nParam[3]), iv, &work, 0, 0, 0, false);
        break;
    case SEFF_SPLIT_V:
        DDSplitBlt(back, 0, 0, kW, kH, StripSize(kW, run.nParam[3]), iv, &work, 0, 0, 0, true);
        break;
    case SEFF_WAVE_H:
    case SEFF_WAVE_V:
        DDWaveBlt(back, 0, 0, kW, kH, run.nParam[3], v, run.nPhase, run.nParam[4], &work, 0, 0, 0,
                  run.nKind == SEFF_WAVE_V);
        break;
    case SEFF_ROTATE:
        DDRotateBlt(back, kW / 2, kH / 2, kW, kH, kW / 2, kH / 2, iv, &work, 0, 0, 0);
        break;
    case SEFF_CIRCLE:
        DDCircleBlt(back, cx, cy, Reach(cx, kW), Reach(cy, kH), iv, run.nParam[3], &work, cx, cy, 0);
        break;
    case SEFF_ZOOM:
        if (zoom >= 1) {
            const double w = kW / zoom, h = kH / zoom;
            int left = ToInt(cx - w / 2), top = ToInt(cy - h / 2);
            // Example: zoom 2 gives a 320 x 240 source. At hero x 600, left 440 would run past the
            // edge, so it becomes 320.
            if (left + ToInt(w) > kW - 1) left = ToInt(kW - w);
            if (top + ToInt(h) > kH - 1) top = ToInt(kH - h);
            left = std::max(left, 0);
            top = std::max(top, 0);
            DDBltStretch(back, 0, 0, kW, kH, &work, left, top, ToInt(w), ToInt(h), 1);
        } else if (zoom > 0) {
            // Example: zoom 0.5 draws the picture at 320 x 240 from dot 160, 120. At zoom 0 or
            // below only the fill remains.
            DDBltStretch(back, ToInt((kW - kW * zoom) / 2), ToInt((kH - kH * zoom) / 2), ToInt(kW * zoom),
                         ToInt(kH * zoom), &work, 0, 0, kW, kH, 1);
        }
        break;
    case SEFF_LENS: {
        const int lx = cx + run.nParam[3], ly = cy + run.nParam[4];
        // The radius is √2 times the larger reach so the lens also covers the corners.
        const int radius = ToInt(std::sqrt(2.0) * std::max(Reach(lx, kW), Reach(ly, kH)));
        DDLensBlt(back, lx, ly, radius, iv, &work, lx, ly, 0);
        break;
    }
    case SEFF_MOSAIC:
        DDMosaicBlt(back, 0, 0, kW, kH, iv, &work, 0, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace ulv
