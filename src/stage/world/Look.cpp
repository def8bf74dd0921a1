/*
 * Implements the command-animation bookkeeping of cLook, a gauge-length helper and the copy of a
 * character entry's picture settings. Pause, resume and remove act only when an animation is set
 * and its key matches the caller's, so one flow cannot touch an animation another flow started.
 */
#include "stage/world/Look.h"

#include "data/CharaEntry.h"

#include <algorithm>

namespace ulv {

void cLook::StartCmdAnime(int32_t anime, int32_t key)
{
    nCmdAnimeKey = key;
    // Asking again for the animation already set only hands it to the new key; its binding, frames
    // left and pause stay as they are.
    if (nCmdAnime == anime) return;
    nCmdAnime = anime;
    // Unbound, with nCmdLeft -1, so it runs its own length once bound.
    nCmdBound = -1;
    nCmdLeft = -1;
    nCmdSkip = nCmdHold = 0;
    bCmdPaused = 0;
}

void cLook::StartLeadIn(int32_t anime, int32_t key, int32_t skip, int32_t frames, int32_t hold)
{
    nCmdAnime = anime;
    nCmdAnimeKey = key;
    nCmdBound = -1;
    // Negative frame counts and skips become 0.
    nCmdLeft = std::max(frames, 0);
    nCmdSkip = std::max(skip, 0);
    nCmdHold = hold;
    bCmdPaused = 0;
}

void cLook::PauseCmdAnime(int32_t key)
{
    if (nCmdAnime >= 0 && nCmdAnimeKey == key) bCmdPaused = 1;
}

void cLook::ResumeCmdAnime(int32_t key)
{
    if (nCmdAnime >= 0 && nCmdAnimeKey == key) bCmdPaused = 0;
}

void cLook::RemoveCmdAnime(int32_t key)
{
    if (nCmdAnime >= 0 && nCmdAnimeKey == key) ClearCmdAnime();
}

void cLook::ClearCmdAnime()
{
    nCmdAnime = nCmdBound = -1;
    nCmdLeft = 0;
    bCmdPaused = 0;
}

int32_t GaugeLength(int64_t value, int64_t max)
{
    if (max <= 0 || value <= 0) return 0;
    if (value >= max) return 50;
    // Truncates: value 30 of max 120 gives 30 * 50 / 120 = 12 dots. The 64-bit product cannot
    // overflow for 32-bit inputs.
    return static_cast<int32_t>(value * 50 / max);
}

void cLook::FromEntry(const cEdChara& e)
{
    nImageKind = e.nImageKind;
    nImageNo = e.nImageNo;
    nAnimeOfs = e.nAnimeNo;
    nAnimeSet = e.nAnimeSetNo;
    bMark = e.bMark;
    bTransparent = e.bTransparent;
    nFlashColour = e.nInvincibleColor;
    nSightShape = e.nSightShape;
    nDeathEffect = e.nDeathEffectNo;
    nAppearEffect = e.nAppearEffectNo;
}

}  // namespace ulv
