// The executors of the movement commands and the velocity application they
// share. They reach the stage character behind the flow character; a flow
// character that is not one of the stage's is left alone.
#include "stage/exec/MoveExec.h"

#include "input/InputDevice.h"
#include "behaviour/Behaviour.h"
#include "stage/world/Chara.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr double kTiny = 1e-8;

struct cVel {
    double vx = 0, vy = 0;
    int face = FACE_NONE;
};

cCharaBase* StageChara(cFlowChara& c) { return dynamic_cast<cCharaBase*>(&c); }

bool Flies(const cCharaBase& c) { return c.bFlying != 0; }

int FaceOfCode(int32_t code)
{
    switch (code) {
    case MOVE_DIR_LEFT:
    case MOVE_DIR_LEFT_UP:
    case MOVE_DIR_LEFT_DOWN: return FACE_LEFT;
    case MOVE_DIR_RIGHT:
    case MOVE_DIR_RIGHT_UP:
    case MOVE_DIR_RIGHT_DOWN: return FACE_RIGHT;
    default: return FACE_NONE;
    }
}

int FaceOfVx(double vx) { return vx < -kTiny ? FACE_LEFT : vx > kTiny ? FACE_RIGHT : FACE_NONE; }

cVel ByDirection(int32_t code, double s)
{
    static const double kD = 1 / std::sqrt(2.0);
    const double d = s * kD;
    cVel v;
    switch (code) {
    case MOVE_DIR_LEFT: v.vx = -s; break;
    case MOVE_DIR_RIGHT: v.vx = s; break;
    case MOVE_DIR_UP: v.vy = -s; break;
    case MOVE_DIR_DOWN: v.vy = s; break;
    case MOVE_DIR_LEFT_UP: v = {-d, -d}; break;
    case MOVE_DIR_LEFT_DOWN: v = {-d, d}; break;
    case MOVE_DIR_RIGHT_UP: v = {d, -d}; break;
    case MOVE_DIR_RIGHT_DOWN: v = {d, d}; break;
    default: break;
    }
    v.face = FaceOfCode(code);
    return v;
}


cVel ByDirectionAndAngle(int32_t code, int32_t angle, double s)
{
    if (angle == 0) return ByDirection(code, s);
    const double a = DirCodeAngle(code) + angle;
    return {-s * SimCosDeg(a), -s * SimSinDeg(a), FaceOfCode(code)};
}

// The command's angle in 0..359, mirrored for a character placed facing right.
int32_t CommandAngle(const cEdMove& mv, const cCharaBase& c)
{
    int64_t a = mv.nAngle + int64_t{mv.nAngleInc} * c.CloneValue();
    if (mv.bMirrorAngle && c.nPlaceDir == 1) a = 360 - a;
    a %= 360;
    return static_cast<int32_t>(a < 0 ? a + 360 : a);
}

// The target offset in dots, mirrored for a character placed facing right.
void TargetOffset(const cEdMove& mv, const cCharaBase& c, cMovePrep& p)
{
    int32_t x = mv.nTargetXBl * 32 + mv.nTargetXDot;
    int32_t y = mv.nTargetYBl * 32 + mv.nTargetYDot;
    if (c.nPlaceDir == 1 && mv.bMirrorX) x = -x;
    if (c.nPlaceDir == 1 && mv.bMirrorY) y = -y;
    p.nTargetX = x;
    p.nTargetY = y;
}

// From the character's centre to the target coordinates of the command.
void TargetVector(const cEdMove& mv, const cCharaBase& c, const cMovePrep& p, double& dx, double& dy)
{
    const cStageWorld& w = c.World();
    const double ox = p.nTargetX, oy = p.nTargetY;
    constexpr double kGrid = kMarginBlocks * kBlockDots + 16;  // a stage position's centre
    switch (mv.nCoordMode) {
    case 0:
        dx = c.dPlaceX + ox - c.CentreX();
        dy = c.dPlaceY + oy - c.CentreY();
        break;
    case 2:
        dx = ox + kGrid - c.CentreX();
        dy = oy + kGrid - c.CentreY();
        break;
    case 3:
        dx = w.sx.dPos + ox + 16 - c.CentreX();
        dy = w.sy.dPos + oy + 16 - c.CentreY();
        break;
    default:  // 1, and values the editor does not write: the offset itself
        dx = ox;
        dy = oy;
        break;
    }
    if (!mv.bAxisX) dx = 0;
    if (!mv.bAxisY) dy = 0;
}

// The velocity towards the target coordinates; a command that stops at its
// target shortens its own time to the sub-steps the way takes.
cVel TowardsTarget(const cEdMove& mv, const cCharaBase& c, cCmdState& cs, double s)
{
    double dx = 0, dy = 0;
    TargetVector(mv, c, cs.prep, dx, dy);
    const double len = std::sqrt(dx * dx + dy * dy);
    cVel v;
    if (len > 0) {
        if (!mv.bNoMoveX) v.vx = s * dx / len;
        if (!mv.bNoMoveY) v.vy = s * dy / len;
    }
    v.face = FaceOfVx(v.vx);
    if (mv.bStopAtTarget && s != 0) {
        const double t = len / std::fabs(s);
        cs.nRemain = t >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
        if (t < 1 && mv.bStopWhenClose) {
            if (mv.bAxisX) v.vx = 0;
            if (mv.bAxisY) v.vy = 0;
        }
    }
    return v;
}

// The character in a target slot, or nullptr.
cFlowChara* TargetIn(cBehaviour& b, cCharaBase& c, int slot)
{
    if (slot < 0 || slot >= kTargetSlots) return nullptr;
    const int32_t serial = c.flows.nTarget[static_cast<size_t>(slot)];
    return serial == kNoTarget ? nullptr : b.Host().FindChara(serial);
}

void CentreOf(const cFlowChara& t, double& x, double& y)
{
    if (const auto* c = dynamic_cast<const cCharaBase*>(&t)) {
        x = c->CentreX();
        y = c->CentreY();
        return;
    }
    const cBox box = t.Box();
    x = (box.left + box.right) / 2;
    y = (box.top + box.bottom) / 2;
}

// A wall right beside the side the character moves to.
bool WallAhead(cCharaBase& c, bool right)
{
    int v = 0;
    const double x = right ? c.dRight + 1 : c.dLeft - 1;
    c.World().map.ProbeLine(c, x, c.dTop, x, c.dBottom, &v);
    return v > 0;
}

// Ground under the front edge after a step of vx.
bool GroundAhead(cCharaBase& c, double vx)
{
    const double x = vx > 0 ? c.dRight + vx : c.dLeft + vx;
    const double y = c.dBottom + 1;
    if (!(x >= 0) || !(y >= 0)) return false;
    cBlockMap& map = c.World().map;
    cBlockCell* cell = map.CellAt(ToInt(x) >> 5, ToInt(y) >> 5);
    return cell && map.HitValue(*cell, static_cast<int>(c.nGroup)) > 0;
}

// 直線移動
int ExecStraight(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    const cPhysicsSettings& set = c->World().set;
    cMoveWork& w = cs.work;
    c->bScreenPin = 0;
    if (!w.bStarted) {
        w.bStarted = 1;
        w.nPrevFacing = c->nDir;
        cVel v;
        if (mv.nDirMode == 1) {
            TargetOffset(mv, *c, cs.prep);
            v = TowardsTarget(mv, *c, cs, cs.prep.dSpeed);
        } else {
            cs.prep.nDirCode = ResolveMoveDir(mv.nDir, c->nDir, InputDirOf(b, fc));
            cs.prep.nAngle = CommandAngle(mv, *c);
            v = ByDirectionAndAngle(cs.prep.nDirCode, cs.prep.nAngle, cs.prep.dSpeed);
        }
        w.dVx = v.vx;
        w.dVy = v.vy;
        w.nFacingRequest = v.face;
    } else if (mv.bTurnWithFacing && c->bDirFixed && (set.bTurnAllModes || mv.nDirMode == 0) &&
               c->nDir != w.nPrevFacing) {
        w.dVx = -w.dVx;
        w.dVy = -w.dVy;
        w.nFacingRequest = w.nFacingRequest == FACE_LEFT ? FACE_RIGHT : w.nFacingRequest == FACE_RIGHT ? FACE_LEFT : FACE_NONE;
    }
    double vx = w.dVx, vy = Flies(*c) ? w.dVy : 0;
    if (!set.bNoAxisLock) {
        if (mv.bNoMoveX) vx = 0;
        if (mv.bNoMoveY) vy = 0;
    }
    ApplyMove(*c, vx, vy, w.nFacingRequest, cs, mv, false);
    w.nPrevFacing = c->nDir;
    ++w.nCalls;
    return 0;
}

// 地上折り返し移動: walks along the facing and turns round at a wall or at
// the edge of the ground it stands on.
int ExecGroundTurn(cBehaviour&, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    if (Flies(*c)) return 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    const double s = cs.prep.dSpeed;
    if (c->kbx != 0 || c->kby != 0) {
        ApplyMove(*c, c->nDir ? s : -s, 0, FACE_NONE, cs, mv, true);
        return 0;
    }
    int dir = c->nDir;
    const double vx = dir ? s : -s;
    if (vx != 0) {
        // On the ground: not riding, jumping or falling (a walker standing
        // still sinks a fraction of a dot and lands again, so a few sub-steps
        // in the air below the air threshold still count as standing).
        const bool standing = !c->bRiding && !c->bJumping && !c->bFalling && c->nAir < c->World().phys.A;
        if (WallAhead(*c, vx > 0) || (standing && !GroundAhead(*c, vx))) dir = 1 - dir;
    }
    ApplyMove(*c, dir ? s : -s, 0, dir ? FACE_RIGHT : FACE_LEFT, cs, mv, true);
    return 0;
}

// 円移動
int ExecCircle(cBehaviour&, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    const double r = cs.prep.dRadius;
    if (r == 0) return 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    cMoveWork& w = cs.work;
    const double n = c->World().phys.T;
    const double omega = cs.prep.dSpeed;  // degrees per sub-step
    if (!w.bStarted) {
        w.bStarted = 1;
        w.dPhase1 = w.dPhase2 = cs.prep.dStartAngle;
    }
    int sense = mv.nDir;  // 0 右回り, 1 左回り
    if (sense == 2) sense = c->nDir == 0 ? 0 : 1;
    else if (sense == 3) sense = c->nDir == 0 ? 1 : 0;
    const double verticalBase = sense == 1 ? 270 : 90;
    auto rate = [&](double phase, double base) { return kPi / 180 * SimCosDeg(phase / n + base) * r; };
    auto advance = [&](double& phase) {
        phase += n * omega;
        if (phase >= 360 * n) phase = std::fmod(phase, 360 * n);
    };
    const double fx = rate(w.dPhase1, 0);
    const double fy = rate(w.dPhase2, verticalBase);
    advance(w.dPhase1);
    advance(w.dPhase2);
    const double vx = mv.bNoMoveX ? 0 : -fx * omega;
    const double vy = Flies(*c) && !mv.bNoMoveY ? -fy * omega : 0;
    ApplyMove(*c, vx, vy, FACE_NONE, cs, mv, false);
    ++w.nCalls;
    return 0;
}

// 突撃移動: heads once for where the target stands and keeps that heading.
int ExecCharge(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    cMoveWork& w = cs.work;
    if (!w.bStarted) {
        cFlowChara* t = TargetIn(b, *c, mv.nTargetSlot);
        if (t && t->Dead()) return 0;
        w.bStarted = 1;
        if (t) {
            cs.prep.nAngle = CommandAngle(mv, *c);
            TargetOffset(mv, *c, cs.prep);
            double tx = 0, ty = 0;
            CentreOf(*t, tx, ty);
            double dx = tx + cs.prep.nTargetX - c->CentreX();
            double dy = ty + cs.prep.nTargetY - c->CentreY();
            const double s = cs.prep.dSpeed;
            double vx = 0, vy = 0;
            if (Flies(*c)) {
                if (!mv.bAxisX) dx = 0;
                if (!mv.bAxisY) dy = 0;
                const double len = std::sqrt(dx * dx + dy * dy);
                if (len > 0) {
                    vx = s * dx / len;
                    vy = s * dy / len;
                }
            } else {
                vx = dx > 0 ? s : dx < 0 ? -s : 0;
            }
            if (const int32_t a = cs.prep.nAngle; a != 0) {
                double theta = 0;
                if (c->World().set.bChargeAngleMode) {
                    theta = std::trunc(a + SimAtan2Deg(vx, vy) + 90);
                    vx = s * SimCosDeg(theta);
                } else {
                    theta = std::trunc(a + SimAtan2Deg(vy, vx) + 180);
                    vx = -s * SimCosDeg(theta);
                }
                if (Flies(*c)) vy = -s * SimSinDeg(theta);
            }
            w.dVx = vx;
            w.dVy = vy;
            w.nFacingRequest = FaceOfVx(vx);
        }
    }
    ApplyMove(*c, w.dVx, Flies(*c) ? w.dVy : 0, w.nFacingRequest, cs, mv, false);
    ++w.nCalls;
    return 0;
}

// 誘導移動: heads for the target. With a homing interval the target's
// position is remembered every interval calls and the character heads for
// the one remembered before the newest, so it follows where the target was.
int ExecHoming(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    cMoveWork& w = cs.work;
    cFlowChara* t = TargetIn(b, *c, mv.nTargetSlot);
    if (!t || t->Dead()) return 0;
    if (!w.bStarted) TargetOffset(mv, *c, cs.prep);
    double tx = 0, ty = 0;
    CentreOf(*t, tx, ty);
    tx += cs.prep.nTargetX;
    ty += cs.prep.nTargetY;
    const int32_t interval = cs.prep.nHomingInterval;
    if (interval <= 0) {
        w.dAimX = tx;
        w.dAimY = ty;
    } else if (w.nCalls % interval == 0) {
        w.dAimX = w.bStarted ? w.dNextX : tx;
        w.dAimY = w.bStarted ? w.dNextY : ty;
        w.dNextX = tx;
        w.dNextY = ty;
    }
    w.bStarted = 1;
    const double s = cs.prep.dSpeed;
    const double dx = w.dAimX - c->CentreX(), dy = w.dAimY - c->CentreY();
    double vx = 0, vy = 0;
    if (Flies(*c)) {
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            vx = s * dx / len;
            vy = s * dy / len;
        }
    } else {
        vx = dx > 0 ? s : dx < 0 ? -s : 0;
    }
    ApplyMove(*c, vx, vy, FaceOfVx(vx), cs, mv, false);
    if (w.nCalls < INT32_MAX) ++w.nCalls;
    return 0;
}

// 画面外回避移動: pushes a character that left the screen back in the
// command's direction. While an axis scrolls, the screen it must stay on is
// the one of the next sub-step.
int ExecAvoidOffScreen(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    const cEdMove& mv = *cs.pCmd->pMove;
    const cStageWorld& world = c->World();
    const int32_t code = ResolveMoveDir(mv.nDir, c->nDir, InputDirOf(b, fc));
    cVel v = ByDirection(code, cs.prep.dSpeed);
    auto origin = [](const cScrollAxis& a) { return a.dPos + (a.bAuto && !a.bAtLimit ? a.dSpeed : 0); };
    const double ox = origin(world.sx), oy = origin(world.sy);
    const bool pushX = (v.vx < 0 && c->dLeft - ox > 608) || (v.vx > 0 && c->dRight - ox < 32);
    const bool pushY = (v.vy < 0 && c->dTop - oy > 448) || (v.vy > 0 && c->dBottom - oy < 32);
    const double vx = pushX ? v.vx : 0;
    const double vy = pushY && Flies(*c) ? v.vy : 0;
    ApplyMove(*c, vx, vy, pushX ? v.face : FACE_NONE, cs, mv, false);
    return 0;
}

// 移動の無効化
int ExecCancelMove(cBehaviour&, cFlowChara& fc, cCmdState&)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    c->vx = c->vy = c->ax = c->ay = 0;
    c->kbx = c->kby = c->kbyPrev = 0;
    if (auto* h = dynamic_cast<cHero*>(c)) h->dBrake = 0;
    c->bMoveCancelled = 1;
    return 0;
}

// 向き変更 (at the start of each tick; only a character whose facing is fixed).
int ExecTurn(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c || !c->bDirFixed) return 0;
    const int32_t p = cs.pCmd->Param(0);
    int dir = c->nDir;
    if (p == 0 || p == 1) {
        dir = p;
    } else if (p >= 2 && p <= 9) {
        cFlowChara* t = TargetIn(b, *c, (p - 2) / 2);
        if (!t) return 0;
        double tx = 0, ty = 0;
        CentreOf(*t, tx, ty);
        dir = tx > c->CentreX() ? 1 : 0;
        if (p % 2 == 1) dir = 1 - dir;
    } else if (p == 10 || p == 11) {
        dir = c->nLastSide == 1 ? 1 : 0;
        if (p == 11) dir = 1 - dir;
    }
    c->nDir = dir;
    return 0;
}

// Whether the keys that started the hero's jump flow are still held: those
// its last key pattern asks to be pressed. A flow without key conditions
// holds them while it runs.
bool JumpKeyHeld(cBehaviour& b, cFlowChara& chara)
{
    const cFlowState* st = b.Context().pFlow;
    if (!st || !st->pFlow || st->pFlow->vKeyCond.empty()) return true;
    const cKeyCond& kc = st->pFlow->vKeyCond.back();
    const cInputDevice& dev = b.Host().InputDevice(chara.PlayerNo());
    const bool mirror = kc.bRelative && chara.Facing() == 0;
    int wanted = 0, held = 0;
    for (int key = 0; key < kKeyCondKeys; ++key) {
        if (kc.KeyState(key) != 1) continue;
        ++wanted;
        int k = key;
        if (mirror) {
            static constexpr int kMirror[9] = {0, 2, 1, 3, 4, 7, 8, 5, 6};  // left<->right
            if (k < 9) k = kMirror[k];
        }
        if (dev.KeyAt(k, 0).pressed) ++held;
    }
    if (wanted == 0) return true;
    return kc.nKeyMode == 0 ? held == wanted : held >= 1;
}

// ジャンプ: the character's own jump with the command's record, which lives
// as long as the command runs.
int ExecJump(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    c->bScreenPin = 0;
    cMoveWork& w = cs.work;
    auto* hero = dynamic_cast<cHero*>(c);
    if (hero) hero->dBrake = 0;
    if (w.bJumpDone) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    // A computer character's jump sound marked on-screen-only plays only on the screen.
    const bool quiet = !hero && cmd.bSoundOnScreen && !c->OnScreen();
    cJumpRecord jr = MakeJumpRecord([&cmd](int i) { return cmd.Param(i); }, *c, quiet ? 0 : cmd.nSound);
    jr.nWaited = w.nJumpWaited;
    jr.bMade = w.bJumpMade;
    if (hero) {
        // A new run of the command is a new press of the key.
        if (w.nCalls == 0) hero->nJumpTimer = 0;
        jr.bKeyHeld = jr.nMode == 0 || JumpKeyHeld(b, fc);
        jr.bLastSubStep = c->World().nSubStep >= c->World().phys.N - 1;
        hero->Jump(jr);
    } else if (auto* chara = dynamic_cast<cChara*>(c)) {
        chara->Jump(jr);
        w.bJumpDone = jr.bDone;
    }
    w.nJumpWaited = jr.nWaited;
    w.bJumpMade = jr.bMade;
    if (w.nCalls < INT32_MAX) ++w.nCalls;
    return 0;
}

}  // namespace

int32_t InputDirOf(cBehaviour& b, cFlowChara& chara)
{
    if (const cFlowState* f = b.Context().pFlow) return f->nInputDir;
    return b.Host().InputDevice(chara.PlayerNo()).InputDirIndex();
}

int ApplyMove(cCharaBase& c, double vx, double vy, int facingRequest, const cCmdState& cs, const cEdMove& mv,
              bool forceTurn)
{
    if (!mv.bKeepFacing && (!c.bDirFixed || forceTurn)) {
        if (facingRequest == FACE_LEFT) c.nDir = 0;
        else if (facingRequest == FACE_RIGHT) c.nDir = 1;
    }
    // Once 移動の無効化 ran, no command moves the character in this sub-step.
    if (!c.bMoveCancelled) {
        if (mv.bAccel) {
            const double n = c.World().phys.T;
            const double limit = cs.prep.dMaxSpeed;
            auto accelerate = [&](double& a, int32_t& decel, double v) {
                double add = v / n / 60;
                if ((a > 0 && v < 0) || (a < 0 && v > 0)) add *= mv.dReverse;
                else decel = 0;
                if (!std::isfinite(add)) add = 0;  // a reverse factor that is not a number
                a = std::clamp(a + add, -limit, limit);
            };
            accelerate(c.ax, c.bDecelX, vx);
            accelerate(c.ay, c.bDecelY, vy);
        } else {
            c.vx += vx;
            c.vy += vy;
        }
    }
    const bool fly = Flies(c);
    switch (mv.nAnimMode) {
    case 0:
        c.nAnimRequest = fly ? ANIM_REQ_FLY_MOVE : ANIM_REQ_MOVE;
        c.nAnimRank = 2;
        return c.nAnimRequest;
    case 1:
        if (c.nAnimRank > 1) return -1;
        c.nAnimRequest = fly ? ANIM_REQ_FLY_STILL : ANIM_REQ_STILL;
        c.nAnimRank = 1;
        return c.nAnimRequest;
    default: return -1;
    }
}

void RegisterMoveExecutors(cBehaviour& b)
{
    b.SetExecutor(CmdKind::Wait, {});
    b.SetExecutor(CmdKind::Straight, {ParamBlock::Move, 0, ExecStraight});
    b.SetExecutor(CmdKind::GroundTurn, {ParamBlock::Move, 0, ExecGroundTurn});
    b.SetExecutor(CmdKind::Circle, {ParamBlock::Move, 0, ExecCircle});
    b.SetExecutor(CmdKind::Charge, {ParamBlock::Move, 0, ExecCharge});
    b.SetExecutor(CmdKind::Homing, {ParamBlock::Move, 0, ExecHoming});
    b.SetExecutor(CmdKind::AvoidOffScreen, {ParamBlock::Move, 0, ExecAvoidOffScreen});
    b.SetExecutor(CmdKind::CancelMove, {ParamBlock::None, 0, ExecCancelMove});
    b.SetExecutor(CmdKind::Turn, {ParamBlock::None, 1, ExecTurn});
    b.SetExecutor(CmdKind::Jump, {ParamBlock::None, 0, ExecJump});
}

}  // namespace ulv
