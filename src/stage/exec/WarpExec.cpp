// ワープ (20): puts the character somewhere else at once: a distance in a
// direction from where it is or from one of its targets, or to coordinates
// relative to it, on the stage or on the screen. A warp that would leave
// the area the scroll limits keep characters in, or put the character into
// terrain that stops it, is undone without a word.
#include "stage/exec/FlowOpExec.h"

#include "data/SystemData.h"
#include "input/InputDevice.h"
#include "behaviour/Behaviour.h"
#include "stage/world/BlockChara.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"
#include "stage/exec/MoveExec.h"

#include <cmath>

namespace ulv {

namespace {

// Warp modes: 0 "方向と距離で指定", 1..4 the same from target 1..4, 5 "目標座標で指定".
enum WarpMode : int32_t { WARP_BY_DIR = 0, WARP_FROM_TARGET1 = 1, WARP_TO_COORDS = 5 };
// Coordinates of mode 5: "相対座標", "絶対座標", "画面座標".
enum WarpCoords : int32_t { COORDS_RELATIVE = 0, COORDS_ABSOLUTE = 1, COORDS_SCREEN = 2 };

constexpr double kHalfDot = 16.5;

// The box and what moving it may change, so a warp can be undone.
struct cSavedPlace {
    double left, top, right, bottom, vx, vy;
    double scrollX, scrollY;
    int32_t atLimitX, atLimitY;
};

cSavedPlace Save(const cCharaBase& c)
{
    const cStageWorld& w = c.World();
    return {c.dLeft, c.dTop, c.dRight, c.dBottom, c.vx, c.vy, w.sx.dPos, w.sy.dPos, w.sx.bAtLimit, w.sy.bAtLimit};
}

void Restore(cCharaBase& c, const cSavedPlace& s)
{
    cStageWorld& w = c.World();
    c.dLeft = s.left;
    c.dTop = s.top;
    c.dRight = s.right;
    c.dBottom = s.bottom;
    c.vx = s.vx;
    c.vy = s.vy;
    w.sx.dPos = s.scrollX;
    w.sy.dPos = s.scrollY;
    w.sx.bAtLimit = s.atLimitX;
    w.sy.bAtLimit = s.atLimitY;
    c.UpdateRangesX();
    c.UpdateRangesY();
}

// The direction a warp goes: a movement direction choice resolved for the
// character it is counted from. Under the project option a walking
// character's diagonal input becomes plain left or right.
int32_t WarpDir(cBehaviour& b, const cEdMove& mv, const cCharaBase& from)
{
    const int32_t input = b.Host().InputDevice(from.Operator() == 0 ? from.PlayerNo() : 0).InputDirIndex();
    int32_t code = ResolveMoveDir(mv.nDir, from.nDir, input);
    if (mv.nDir == MOVE_DIR_INPUT && !from.bFlying && SystemData().bWarpDiagFlyOnly) {
        if (code == MOVE_DIR_LEFT_UP || code == MOVE_DIR_LEFT_DOWN) code = MOVE_DIR_LEFT;
        if (code == MOVE_DIR_RIGHT_UP || code == MOVE_DIR_RIGHT_DOWN) code = MOVE_DIR_RIGHT;
    }
    return code;
}

// Moves the box by `d` dots in direction `code` (diagonals by d / sqrt 2 on
// each axis).
void Displace(cCharaBase& c, int32_t code, double d)
{
    static const double kDiag = 1 / std::sqrt(2.0);
    const double s = d * kDiag;
    double dx = 0, dy = 0;
    switch (code) {
    case MOVE_DIR_LEFT: dx = -d; break;
    case MOVE_DIR_RIGHT: dx = d; break;
    case MOVE_DIR_UP: dy = -d; break;
    case MOVE_DIR_DOWN: dy = d; break;
    case MOVE_DIR_LEFT_UP: dx = -s, dy = -s; break;
    case MOVE_DIR_LEFT_DOWN: dx = -s, dy = s; break;
    case MOVE_DIR_RIGHT_UP: dx = s, dy = -s; break;
    case MOVE_DIR_RIGHT_DOWN: dx = s, dy = s; break;
    default: return;
    }
    if (dx != 0) {
        c.dLeft += dx;
        c.UpdateBoxX();
    }
    if (dy != 0) {
        c.dTop += dy;
        c.UpdateBoxY();
    }
}

// Mode 5: the target coordinates o, m in dots.
void ToCoords(cCharaBase& c, const cEdMove& mv)
{
    const cStageWorld& w = c.World();
    double o = int32_t{mv.nTargetXBl} * 32 + mv.nTargetXDot;
    double m = int32_t{mv.nTargetYBl} * 32 + mv.nTargetYDot;
    const bool cellPlace = SystemData().bWarpCellPlace != 0;
    switch (mv.nCoordMode) {
    case COORDS_RELATIVE:
        if (c.nDir == 1 && mv.bMirrorX) o = -o;
        if (c.nDir == 1 && mv.bMirrorY) m = -m;
        c.dLeft += o;
        c.dTop += m;
        break;
    case COORDS_ABSOLUTE:
        if (c.bFlying && !cellPlace) {
            // The box centre on the centre of stage block (X, Y), plus the dots.
            c.dLeft = w.sx.nMargin * kBlockDots + o - c.nWidth / 2 + kHalfDot;
            c.dTop = w.sy.nMargin * kBlockDots + m - c.nHeight / 2 + kHalfDot;
        } else {
            // As a placed character stands on its block, then the dots.
            const double cx = (static_cast<double>(mv.nTargetXBl) + w.sx.nMargin) * kBlockDots + 16;
            const double cy = (static_cast<double>(mv.nTargetYBl) + w.sy.nMargin) * kBlockDots + 16;
            c.dLeft = cx - c.ImageWidth() / 2 + c.nImgOfsX + mv.nTargetXDot;
            c.dTop = cy - c.ImageHeight() / 2 + c.nImgOfsY + mv.nTargetYDot;
        }
        break;
    case COORDS_SCREEN:
        if (cellPlace) {
            // The image's top-left corner on the screen point.
            c.dLeft = w.sx.dPos + o + c.nImgOfsX;
            c.dTop = w.sy.dPos + m + c.nImgOfsY;
        } else {
            c.dLeft = w.sx.dPos + o - c.nWidth / 2 + kHalfDot;
            c.dTop = c.bFlying ? w.sy.dPos + m - c.nHeight / 2 + kHalfDot : w.sy.dPos + m - (c.nHeight - 32) + kHalfDot;
        }
        break;
    default: return;
    }
    c.UpdateBoxX();
    c.UpdateBoxY();
}

// Inside the area the scroll limits keep characters in, and not in terrain
// that stops it (a flier that passes blocks passes block characters too).
bool PlaceAllowed(cCharaBase& c)
{
    cStageWorld& w = c.World();
    if (c.dLeft < w.sx.nMin || c.dTop < w.sy.nMin || c.dRight >= w.sx.nMax || c.dBottom >= w.sy.nMax) return false;
    if (c.bFlying && c.nFlyBlockMode == 0) return true;
    return !BlockedAt(w, c);
}

int Warp(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    auto* c = dynamic_cast<cCharaBase*>(&fc);
    if (!c) return 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    c->bScreenPin = 0;
    const cSavedPlace saved = Save(*c);
    const double d = static_cast<double>((int64_t{mv.nDist} + int64_t{mv.nDistInc} * c->CloneValue()) * 16);

    if (mv.nDirMode == WARP_BY_DIR) {
        Displace(*c, WarpDir(b, mv, *c), d);
    } else if (mv.nDirMode >= WARP_FROM_TARGET1 && mv.nDirMode < WARP_FROM_TARGET1 + kTargetSlots) {
        const int32_t serial = c->flows.nTarget[static_cast<size_t>(mv.nDirMode - WARP_FROM_TARGET1)];
        auto* t = serial == kNoTarget ? nullptr : dynamic_cast<cCharaBase*>(b.Host().FindChara(serial));
        if (!t) return 0;
        // The centre of its image on the centre of the target's image.
        c->dLeft = t->ImageLeft() + t->ImageWidth() / 2 - c->ImageWidth() / 2 + c->nImgOfsX;
        c->dTop = t->ImageTop() + t->ImageHeight() / 2 - c->ImageHeight() / 2 + c->nImgOfsY;
        c->UpdateBoxX();
        c->UpdateBoxY();
        Displace(*c, WarpDir(b, mv, *t), d);
    } else if (mv.nDirMode == WARP_TO_COORDS) {
        ToCoords(*c, mv);
    } else {
        return 0;
    }

    c->UpdateRangesX();
    c->UpdateRangesY();
    if (!PlaceAllowed(*c)) Restore(*c, saved);
    else if (!c->bFlying) c->vy = 0;

    // Placed by screen coordinates: drawn at this position until its next
    // movement command.
    if (mv.nDirMode == WARP_TO_COORDS && mv.nCoordMode == COORDS_SCREEN) {
        c->bScreenPin = 1;
        c->nPinLeft = ToInt(c->dLeft);
        c->nPinTop = ToInt(c->dTop);
    }
    return 0;
}

}  // namespace

void RegisterWarpExecutor(cBehaviour& b)
{
    b.SetExecutor(CmdKind::Warp, {ParamBlock::Move, 0, Warp});
}

}  // namespace ulv
