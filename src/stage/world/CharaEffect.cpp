/*
 * Builds the timelines that drive character and screen effects and runs one character effect frame
 * by frame. ForCharaEffect turns a kind and its five parameters into a clock, a timer or a moving
 * value, and ForScreenEffect reuses it with whole-part end tests. Start stores a checked copy of
 * the effect entry. Shot reads the current frame without changing it, and Advance then moves the
 * kind's counters and the timeline, rebuilding the timeline for repeats and for the way back of
 * there-and-back mode.
 */
#include "stage/world/CharaEffect.h"

#include "data/DatabaseRecords.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// Clocks count tenths of a second in frames.
constexpr double kTenth = 1.0 / 6.0;

// Blink and half transparency are clocks: the value counts from 0 up to the duration in steps of
// one tenth.
bool IsClock(int32_t kind) { return kind == CEFF_BLINK || kind == CEFF_HALF; }

}  // namespace

cEffectTimeline cEffectTimeline::ForCharaEffect(int32_t kind, const int32_t param[5], bool reversed)
{
    cEffectTimeline tl;
    // A duration below one tenth would divide by zero: it lasts one tenth.
    const double duration = std::max(param[0], 1);
    if (IsClock(kind)) {
        tl.dValue = tl.dStart = 0;
        tl.dEnd = duration;
        tl.dStep = kTenth;
        return tl;
    }
    double from = param[1], to = param[2];
    if (reversed) std::swap(from, to);
    tl.dValue = tl.dStart = from;
    tl.dEnd = to;
    // Equal start and end leave the value still, so a timer counts tenths up to the duration
    // instead.
    if (from == to) {
        tl.bTimer = 1;
        tl.dStep = kTenth;
        tl.dLimit = duration;
    } else {
        // Steps spread the distance over duration × 6 frames: from 0 to 30 with duration 5 gives a
        // step of 1 and 30 frames.
        tl.dStep = std::fabs(to - from) / (duration * 6);
    }
    return tl;
}

cEffectTimeline cEffectTimeline::ForScreenEffect(int32_t kind, const int32_t param[5], bool reversed)
{
    const bool clock = kind == 1 || kind == 2 || kind == 3 || kind == 8;
    // The clocks go through the character-effect builder as a clock kind.
    cEffectTimeline tl = ForCharaEffect(clock ? CEFF_BLINK : CEFF_BURST, param, !clock && reversed);
    tl.bWholeEnd = 1;
    return tl;
}

bool cEffectTimeline::Advance()
{
    if (bTimer) {
        dCount += dStep;
        // A limit of 5 with a step of 1/6 runs out after about 30 frames.
        return dCount <= dLimit;
    }
    // The whole part of a value that no int holds ends the effect.
    auto whole = [](double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? std::trunc(v) : v; };
    // An end below the start means a falling value, from reversed play or descending parameters.
    if (dEnd < dStart) {
        dValue -= dStep;
        return (bWholeEnd ? whole(dValue) : dValue) >= dEnd;
    }
    dValue += dStep;
    return (bWholeEnd ? whole(dValue) : dValue) <= dEnd;
}

void cCharaEffectRun::Start(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat)
{
    Stop();
    if (number == 0 || !e) return;
    nEffect = number;
    nKind = e->nKind >= 0 && e->nKind < CEFF_KINDS ? e->nKind : CEFF_NONE;
    std::copy(e->nParam, e->nParam + 5, nParam);
    nMode = mode >= EFFECT_FORWARD && mode <= EFFECT_THERE_AND_BACK ? mode : EFFECT_FORWARD;
    bRepeat = repeat ? 1 : 0;
    // Reversed mode starts on the way back, so every rebuild of a repeat stays reversed.
    nHalf = nMode == EFFECT_REVERSED ? 1 : 0;
    tl = cEffectTimeline::ForCharaEffect(nKind, nParam, nMode == EFFECT_REVERSED);
}

cEffectShot cCharaEffectRun::Shot() const
{
    cEffectShot s;
    if (!Running()) return s;
    s.nKind = nKind;
    // A timer never moves dValue, so it shows its start value, which equals the end.
    s.dValue = tl.bTimer ? tl.dStart : tl.dValue;
    s.nToggle = t;
    s.nPhase = k;
    std::copy(nParam, nParam + 5, s.nParam);
    return s;
}

bool cCharaEffectRun::Advance()
{
    if (!Running()) return false;
    switch (nKind) {
    case CEFF_WAVE_H:
    case CEFF_WAVE_V:
        // Waves turn one degree per frame and wrap at 360.
        k = (k + 1) % 360;
        break;
    case CEFF_BLINK:
    case CEFF_HALF:
        // The toggle flips once k has reached nParam[1]: with nParam[1] = 3, k counts 1, 2, 3 and
        // the next frame flips t and restarts at 1.
        if (k >= nParam[1]) {
            k = 0;
            t ^= 1;
        }
        ++k;
        break;
    default:
        break;
    }
    if (nKind == CEFF_NONE) return false;
    if (tl.Advance()) return false;
    // There-and-back turns around once after the first half, and without repeat it finishes at the
    // end of the way back; with repeat each end flips the half again.
    if (bRepeat || (nMode == EFFECT_THERE_AND_BACK && nHalf == 0)) {
        if (nMode == EFFECT_THERE_AND_BACK) nHalf ^= 1;
        tl = cEffectTimeline::ForCharaEffect(nKind, nParam, nHalf == 1);
        return false;
    }
    return true;
}

}  // namespace ulv
