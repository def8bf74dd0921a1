// Sword strokes: an attack object that stays attached to the character
// swinging it. Each frame of the sword type gives the stroke's size, its
// place beside the wielder (in front, behind, above, below) with an offset,
// and how long the frame lasts; the stroke ends after its last frame, when
// its wielder is gone, or when its command ends.
#include "data/DatabaseRecords.h"
#include "data/ParamBlocks.h"
#include "stage/world/Shot.h"
#include "stage/world/StageWorld.h"

#include <algorithm>

namespace ulv {

namespace {

enum : int32_t { SWORD_FRONT = 0, SWORD_BEHIND = 1, SWORD_ABOVE = 2, SWORD_BELOW = 3 };

const cDbSwordFrame* SwordFrame(const cStageWorld& w, const cShot& s)
{
    if (!w.pSwords || s.nSwordType < 0 || static_cast<size_t>(s.nSwordType) >= w.pSwords->size()) return nullptr;
    const cDbSwordType& type = (*w.pSwords)[static_cast<size_t>(s.nSwordType)];
    if (s.nSwordFrame < 0 || static_cast<size_t>(s.nSwordFrame) >= type.vSwordFrame.size()) return nullptr;
    return &type.vSwordFrame[static_cast<size_t>(s.nSwordFrame)];
}

cCharaBase* Wielder(cStageWorld& w, int32_t serial)
{
    cCharaBase* c = nullptr;
    if (cHero* h = w.Hero(); h && h->nSerial == serial) c = h;
    else c = w.charas.Find(serial);
    return c && !c->bDead && !c->bRemoved ? c : nullptr;
}

int32_t FrameSide(int32_t base, int32_t scale) { return std::clamp(base, 1, 640) * scale; }

}  // namespace

void StartSword(cStageWorld& w, cCharaBase& wielder, const cEdShot& cmd)
{
    auto stroke = std::make_unique<cShot>();
    cShot& s = *stroke;
    s.nSerial = w.serials.Next();
    s.bMoving = false;
    s.p = ShotParamsOf(cmd, wielder);
    s.nGroup = s.p.nGroup;
    s.nScale = s.p.nScale;
    s.nDir = wielder.nDir;
    s.nShooter = wielder.nSerial;
    s.nShooterOperator = static_cast<int32_t>(wielder.nOperator);
    s.nSwordType = cmd.nGraphic;
    s.bFlying = 1;
    s.dLeft = wielder.ImageLeft();
    s.dTop = wielder.ImageTop();
    if (const cDbSwordFrame* f = SwordFrame(w, s)) {
        s.nWidth = FrameSide(f->nSwWidth, s.nScale);
        s.nHeight = FrameSide(f->nSwHeight, s.nScale);
    }
    s.shape = {0, 0, s.nWidth, s.nHeight};
    s.UpdateBoxX();
    s.UpdateBoxY();
    w.shots.Add(std::move(stroke));
}

bool UpdateSword(cStageWorld& w, cShot& s)
{
    const cCharaBase* c = Wielder(w, s.nShooter);
    const cDbSwordFrame* f = SwordFrame(w, s);
    // A stroke without its wielder, or with no frame to show, is over.
    if (!c || !f) return true;
    const bool right = c->nDir != 0;
    s.nDir = c->nDir;
    if (s.nSwordSteps == 0) {
        s.nWidth = FrameSide(f->nSwWidth, s.nScale);
        s.nHeight = FrameSide(f->nSwHeight, s.nScale);
        s.shape = {0, 0, s.nWidth, s.nHeight};
    }

    const double L = c->ImageLeft(), T = c->ImageTop();
    const double R = L + c->ImageWidth() - 1, B = T + c->ImageHeight() - 1;
    const int32_t W = s.nWidth, H = s.nHeight;
    const double middleY = T + c->ImageHeight() / 2 - H / 2;
    const double middleX = L + c->ImageWidth() / 2 - W / 2;
    double left = 0, top = 0;
    switch (f->nSwPlace) {
    case SWORD_BEHIND:
        s.nDir = right ? 0 : 1;
        left = right ? L - W : R + 1;
        top = middleY;
        break;
    case SWORD_ABOVE:
        left = middleX;
        top = T - H;
        break;
    case SWORD_BELOW:
        left = middleX;
        top = B + 1;
        break;
    default:
        left = right ? R + 1 : L - W;
        top = middleY;
        break;
    }
    // A mirrored offset turns with the wielder: subtracted while it faces right.
    const double ox = static_cast<double>(f->nSwOfsX) * s.nScale;
    const double oy = static_cast<double>(f->nSwOfsY) * s.nScale;
    left += right && f->bSwMirrorX ? -ox : ox;
    top += right && f->bSwMirrorY ? -oy : oy;
    s.dLeft = left;
    s.dTop = top;
    s.UpdateBoxX();
    s.UpdateBoxY();

    // A frame lasts its time x 6 x N sub-steps and one more.
    const int64_t frameSteps = int64_t{std::max(f->nSwTime, 0)} * 6 * std::max(w.phys.N, 1);
    if (++s.nSwordSteps > frameSteps) {
        s.nSwordSteps = 0;
        ++s.nSwordFrame;
        if (!SwordFrame(w, s)) return true;
    }
    return false;
}

}  // namespace ulv
