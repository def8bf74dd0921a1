// Firing volleys: one execution of the shot command (and of the summons,
// which place other objects the same way) repeats a formation once per
// clone value, each repetition with its own angle, speed and launch offset.
// The formations decide where the objects of one repetition stand and where
// they fly; FireVolley turns each placed position into a live shot.
#include "core/Random.h"
#include "core/Report.h"
#include "data/ParamBlocks.h"
#include "stage/world/MoveDirs.h"
#include "stage/world/Shot.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ulv {

namespace {

constexpr double kDiag = 0.70710678118654752440;  // 1 / sqrt(2)


bool IsDiagonal(int32_t code) { return code >= MOVE_DIR_LEFT_UP && code <= MOVE_DIR_RIGHT_DOWN; }

// Cosine and sine of an angle in degrees; the four axis angles come out
// exact, so a shot fired straight up has no sideways drift at all.
void CosSin(double deg, double& c, double& s)
{
    const double r = std::fmod(deg, 360.0);
    if (r == 0) { c = 1; s = 0; return; }
    if (r == 90 || r == -270) { c = 0; s = 1; return; }
    if (r == 180 || r == -180) { c = -1; s = 0; return; }
    if (r == 270 || r == -90) { c = 0; s = -1; return; }
    c = SimCosDeg(deg);
    s = SimSinDeg(deg);
}

// The image rectangle of a character in whole stage dots, as drawn.
struct cImageRect {
    double L = 0, T = 0;
    int32_t W = 32, H = 32;
    double R() const { return L + W - 1; }
    double B() const { return T + H - 1; }
    double CX() const { return L + W / 2; }
    double CY() const { return T + H / 2; }
};

cImageRect ImageOf(const cCharaBase& c)
{
    return {static_cast<double>(ToInt(c.ImageLeft())), static_cast<double>(ToInt(c.ImageTop())), c.ImageWidth(),
            c.ImageHeight()};
}

struct cPos {
    double x = 0, y = 0;
};

// One volley being placed: what every repetition shares, and the values of
// the repetition in progress.
class cVolley {
public:
    cVolley(cStageWorld& w, cCharaBase& shooter, const cEdShot& cmd, int32_t inputDir, int32_t objW, int32_t objH,
            const std::function<void(const cEmitPlace&)>& emit)
        : m_w(w), m_shooter(shooter), m_cmd(cmd), m_emit(emit), m_img(ImageOf(shooter)), m_ow(objW), m_oh(objH)
    {
        m_code = ResolveMoveDir(cmd.nDir, shooter.nDir, inputDir);
        m_aim = cmd.bAim != 0;
        m_lineTurn = cmd.bFlag4 != 0;
        if (m_aim && cmd.nAimSlot < kTargetSlots) m_target = LiveChara(w, shooter.flows.nTarget[cmd.nAimSlot]);
    }

    void Run()
    {
        for (int32_t i = 0; i <= m_cmd.nClones; ++i) {
            Clone(i);
            switch (m_cmd.nFormation) {
            case FORM_LINE_A: LineA(); break;
            case FORM_LINE_B: LineB(); break;
            case FORM_SPREAD: Spread(); break;
            case FORM_LIGHTNING: Lightning(); break;
            case FORM_EXPLOSION: Explosion(); break;
            case FORM_SURROUND: Surround(); break;
            default: LineA(); break;
            }
        }
    }

private:
    // The clone's angle offset (mirrored, spread), speed and launch offsets.
    void Clone(int32_t i)
    {
        m_clone = i;
        int64_t angle = m_cmd.nAngleOfs + int64_t{i} * m_cmd.nAngleOfsInc;
        if (m_cmd.bMirrorAngle && m_shooter.nDir) angle = 360 - angle;
        // One draw per clone, whatever the formation places.
        if (m_cmd.nSpread != 0) angle += GameRandom().Between(-m_cmd.nSpread, m_cmd.nSpread);
        m_offset = static_cast<double>(angle);
        m_hasOffset = angle % 360 != 0;
        m_speed = static_cast<double>(m_cmd.nSpeed + int64_t{i} * m_cmd.nSpeedInc) * 0.1;
        m_ox = static_cast<double>(m_cmd.nOfsX + int64_t{i} * m_cmd.nOfsXInc);
        m_oy = static_cast<double>(m_cmd.nOfsY + int64_t{i} * m_cmd.nOfsYInc);
    }

    int32_t Count() const { return m_cmd.nCount; }
    int32_t Form(int n) const { return m_cmd.nForm[n]; }
    bool Rotated() const { return m_lineTurn && (m_hasOffset || m_aim); }

    void Emit(double x, double y, double angle, double speed)
    {
        cEmitPlace p;
        double c = 0, s = 0;
        CosSin(angle, c, s);
        p.x = x;
        p.y = y;
        p.ux = -c;
        p.uy = -s;
        p.vx = -c * speed;
        p.vy = -s * speed;
        p.nClone = m_clone;
        m_emit(p);
    }

    // The launch point of a direction code (the object's top-left corner).
    cPos LaunchPoint(int32_t code) const
    {
        const cImageRect& I = m_img;
        const int32_t w = m_ow, h = m_oh;
        const double midX = I.L + I.W / 2 - w / 2, midY = I.T + I.H / 2 - h / 2;
        const double leftX = ToInt(midX - kDiag * (I.W / 2 + w / 2 - 1));
        const double rightX = ToInt(midX + kDiag * (I.R() - I.L + 1 + w / 2 - I.W / 2));
        const double upY = ToInt(midY - kDiag * (I.H / 2 + h / 2));
        const double downY = ToInt(midY + kDiag * (I.B() - I.T + 1 + h / 2 - I.H / 2));
        cPos p;
        switch (code) {
        case MOVE_DIR_RIGHT: p = {I.R() + 1, midY}; break;
        case MOVE_DIR_UP: p = {midX, I.T - h}; break;
        case MOVE_DIR_DOWN: p = {midX, I.B() + 1}; break;
        case MOVE_DIR_LEFT_UP: p = {leftX, upY}; break;
        case MOVE_DIR_LEFT_DOWN: p = {leftX, downY}; break;
        case MOVE_DIR_RIGHT_UP: p = {rightX, upY}; break;
        case MOVE_DIR_RIGHT_DOWN: p = {rightX, downY}; break;
        default: p = {I.L + 1 - w, midY}; break;
        }
        return {p.x + m_ox, p.y + m_oy};
    }

    // The launch point turned round the image by the angle: 0 lies left of
    // the image centre, 90 above it.
    cPos RotatedPoint(double angle) const
    {
        const cImageRect& I = m_img;
        const int32_t w = m_ow, h = m_oh;
        const double rx = kDiag * (I.R() - I.L + 1 + w / 2 - I.W / 2);
        const double ry = kDiag * (I.B() - I.T + 1 + h / 2 - I.H / 2);
        double c = 0, s = 0;
        CosSin(angle + 225, c, s);
        const double x = ToInt(I.L + I.W / 2 - w / 2 + ry * s + rx * c);
        const double y = ToInt(I.T + I.H / 2 - h / 2 + rx * s - ry * c);
        return {x + m_ox, y + m_oy};
    }

    // The angle from a point to the aim target, and the speed that meets it.
    double AimFrom(double px, double py, double& speed) const
    {
        if (!m_target) return m_shooter.nDir ? 180 : 0;
        const bool withScroll = m_cmd.bWithScroll != 0;
        const cAimVector v = AimVector(m_w, withScroll, *m_target, px, py, speed, m_w.phys.T);
        speed = v.speed;
        return ToInt(SimAtan2Deg(v.dy, v.dx) + 180 + 0.5);
    }
    double AimFromPlace(const cPos& p, double& speed) const { return AimFrom(p.x + m_ow / 2, p.y + m_oh / 2, speed); }

    // The angle of the volley before it is placed: the code's, or the aim
    // from the image centre, plus the clone's offset.
    double VolleyAngle(double& speed) const
    {
        if (m_aim) return AimFrom(m_img.CX(), m_img.CY(), speed) + m_offset;
        return DirCodeAngle(m_code) + m_offset;
    }

    // The angle of one object standing at `p` when the angle does not turn
    // the formation: the code's plus the offset, or the aim from the object.
    double ObjectAngle(const cPos& p, double& speed) const
    {
        if (m_aim) return AimFromPlace(p, speed) + m_offset;
        return DirCodeAngle(m_code) + m_offset;
    }

    void LineA();
    void LineB();
    void Spread();
    void Lightning();
    void Explosion();
    void Surround();
    const cCharaBase* Reference() const;

    cStageWorld& m_w;
    cCharaBase& m_shooter;
    const cEdShot& m_cmd;
    const std::function<void(const cEmitPlace&)>& m_emit;
    cImageRect m_img;
    int32_t m_ow = 16, m_oh = 16;
    int32_t m_code = MOVE_DIR_LEFT;
    bool m_aim = false, m_lineTurn = false;
    const cCharaBase* m_target = nullptr;
    int32_t m_clone = 0;
    double m_offset = 0;
    bool m_hasOffset = false;
    double m_speed = 0;
    double m_ox = 0, m_oy = 0;
};

// "直進A": a line across the travel, centred on the launch point.
void cVolley::LineA()
{
    const int32_t k = Count();
    if (k <= 0) return;
    const int64_t s = Form(0);
    const int32_t w = m_ow, h = m_oh;
    // Half the line's length before the middle: (k - 1) half steps.
    const double halfX = static_cast<double>(k - 1) * static_cast<double>(8 * s + w / 2);
    const double halfY = static_cast<double>(k - 1) * static_cast<double>(8 * s + h / 2);
    if (Rotated()) {
        double speed = m_speed;
        double angle = VolleyAngle(speed);
        const cPos mid = RotatedPoint(angle);
        if (m_aim) {
            speed = m_speed;
            angle = AimFromPlace(mid, speed) + m_offset;
        }
        double c = 0, sn = 0;
        CosSin(angle, c, sn);
        const double sign = sn * c > 0 ? 1 : -1;
        const double firstX = mid.x - sign * halfX * sn, firstY = mid.y + sign * halfY * c;
        const double stepX = sign * static_cast<double>(16 * s + w) * sn;
        const double stepY = -sign * static_cast<double>(16 * s + h) * c;
        for (int32_t j = 0; j < k; ++j) Emit(firstX + j * stepX, firstY + j * stepY, angle, speed);
        return;
    }
    const cPos mid = LaunchPoint(m_code);
    double x0 = mid.x, y0 = mid.y, dx = 0, dy = 0;
    switch (m_code) {
    case MOVE_DIR_LEFT:
    case MOVE_DIR_RIGHT:
        y0 = mid.y - halfY;
        dy = static_cast<double>(16 * s + h);
        break;
    case MOVE_DIR_UP:
    case MOVE_DIR_DOWN:
        x0 = mid.x - halfX;
        dx = static_cast<double>(16 * s + w);
        break;
    default: {
        // The diagonals: the line runs along the other diagonal.
        const bool yFalls = m_code == MOVE_DIR_LEFT_UP || m_code == MOVE_DIR_RIGHT_DOWN;
        x0 = ToInt(mid.x - kDiag * halfX);
        y0 = ToInt(yFalls ? mid.y + kDiag * halfY : mid.y - kDiag * halfY);
        dx = ToInt(kDiag * static_cast<double>(16 * s + w));
        dy = ToInt(kDiag * static_cast<double>(16 * s + h));
        if (yFalls) dy = -dy;
        break;
    }
    }
    for (int32_t j = 0; j < k; ++j) {
        const cPos p{x0 + j * dx, y0 + j * dy};
        double speed = m_speed;
        const double angle = ObjectAngle(p, speed);
        Emit(p.x, p.y, angle, speed);
    }
}

// "直進B": a column standing on the level of the shooter's feet.
void cVolley::LineB()
{
    const int32_t k = Count();
    const int64_t s = Form(0);
    const int32_t w = m_ow, h = m_oh;
    bool right = false;
    switch (m_code) {
    case MOVE_DIR_RIGHT:
    case MOVE_DIR_RIGHT_UP:
    case MOVE_DIR_RIGHT_DOWN: right = true; break;
    case MOVE_DIR_UP:
    case MOVE_DIR_DOWN: right = m_shooter.nDir != 0; break;
    default: break;
    }
    const double x = (right ? m_img.R() + 1 : m_img.L + 1 - w) + m_ox;
    const double bottom = m_img.B() - h + 1 + m_oy;
    const double step = static_cast<double>(16 * s + h);
    for (int32_t j = 0; j < k; ++j) {
        const cPos p{x, bottom - j * step};
        double speed = m_speed;
        const double angle = ObjectAngle(p, speed);
        Emit(p.x, p.y, angle, speed);
    }
}

// "拡散": every shot from one point, fanned out symmetrically.
void cVolley::Spread()
{
    const int32_t k = Count();
    if (k <= 0) return;
    const double f = Form(0);
    double speed = m_speed;
    cPos at;
    if (Rotated()) {
        at = RotatedPoint(VolleyAngle(speed));
        speed = m_speed;
    } else {
        at = LaunchPoint(m_code);
    }
    const double base = m_aim ? AimFromPlace(at, speed) : DirCodeAngle(m_code);
    const double half = k % 2 ? k / 2 : k / 2 - 0.5;
    for (int32_t j = 0; j < k; ++j) Emit(at.x, at.y, base + m_offset - f * half + j * f, speed);
}

// The character "落雷" and "包囲" are placed around.
const cCharaBase* cVolley::Reference() const
{
    switch (m_cmd.nFormRef) {
    case 1: return m_w.Hero() && !m_w.Hero()->bRemoved ? m_w.Hero() : nullptr;
    case 2: return &m_shooter;
    default:
        if (m_cmd.nFormRefSlot >= kTargetSlots) return nullptr;
        return LiveChara(m_w, m_shooter.flows.nTarget[m_cmd.nFormRefSlot]);
    }
}

// "落雷": files that enter from the screen edge behind their travel, lined
// up on the reference across the travel.
void cVolley::Lightning()
{
    const cCharaBase* ref = Reference();
    const int32_t k = Count();
    if (!ref || k <= 0) return;
    const int64_t s = Form(0);
    const int32_t files = std::clamp<int32_t>(Form(1), 1, 50);
    const int64_t r = Form(2);
    const int32_t w = m_ow, h = m_oh;
    const cImageRect I = ImageOf(*ref);
    const double cx = I.CX() + m_ox, cy = I.CY() + m_oy;
    const double sx = m_w.sx.dPos, sy = m_w.sy.dPos;
    const double gap = m_w.set.bLightningSizeStep ? 0.0 : static_cast<double>(16 * s);
    const double angle = DirCodeAngle(m_code) + m_offset;

    // The first place of the middle file and the step along the file.
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    // One file to the next, across the travel.
    double fx = 0, fy = 0;
    switch (m_code) {
    case MOVE_DIR_RIGHT:
    case MOVE_DIR_LEFT: {
        const bool right = m_code == MOVE_DIR_RIGHT;
        x0 = right ? sx : sx + 640 - w;
        dx = (right ? 1 : -1) * (w + gap);
        y0 = cy - h / 2;
        fy = static_cast<double>(16 * r);
        break;
    }
    case MOVE_DIR_UP:
    case MOVE_DIR_DOWN: {
        const bool down = m_code == MOVE_DIR_DOWN;
        y0 = down ? sy : sy + 480 - h;
        dy = (down ? 1 : -1) * (h + gap);
        x0 = cx - w / 2;
        fx = static_cast<double>(16 * r);
        break;
    }
    default: {
        // Travel (tx, ty); the file starts where the diagonal through the
        // reference, followed backwards, first meets a screen edge.
        const double tx = m_code == MOVE_DIR_RIGHT_UP || m_code == MOVE_DIR_RIGHT_DOWN ? 1 : -1;
        const double ty = m_code == MOVE_DIR_LEFT_DOWN || m_code == MOVE_DIR_RIGHT_DOWN ? 1 : -1;
        const double edgeX = tx < 0 ? sx + 640 - w + w / 2 : sx + w / 2;
        const double edgeY = ty < 0 ? sy + 480 - h + h / 2 : sy + h / 2;
        const double t = std::min((edgeX - cx) * -tx, (edgeY - cy) * -ty);
        x0 = ToInt(cx - tx * t - w / 2);
        y0 = ToInt(cy - ty * t - h / 2);
        dx = tx * ToInt(kDiag * (w + gap));
        dy = ty * ToInt(kDiag * (h + gap));
        // Files follow each other left to right across the diagonal.
        fx = kDiag * static_cast<double>(16 * r);
        fy = (tx == ty ? -1 : 1) * kDiag * static_cast<double>(16 * r);
        break;
    }
    }
    const bool diagonal = IsDiagonal(m_code);
    for (int32_t j = 0; j < k; ++j) {
        for (int32_t f = 0; f < files; ++f) {
            // The first file stands (files - 1) half spacings before the centre.
            const double n = f - (files - 1) / 2.0;
            double ax = n * fx, ay = n * fy;
            if (diagonal) {
                ax = ToInt(ax);
                ay = ToInt(ay);
            }
            Emit(x0 + j * dx + ax, y0 + j * dy + ay, angle, m_speed);
        }
    }
}

// "爆発": a ring of shots leaving the shooter's image centre.
void cVolley::Explosion()
{
    const int32_t k = Count();
    if (k <= 0) return;
    const double x = m_img.L + m_img.W / 2 - m_ow / 2 + m_ox;
    const double y = m_img.T + m_img.H / 2 - m_oh / 2 + m_oy;
    const double base = DirCodeAngle(m_code) + m_offset;
    for (int32_t j = 0; j < k; ++j) Emit(x, y, base + j * 360.0 / k, m_speed);
}

// "包囲": a ring round the reference, every shot flying to its centre.
void cVolley::Surround()
{
    const cCharaBase* ref = Reference();
    const int32_t k = Count();
    if (!ref || k <= 0) return;
    const double radius = 16.0 * Form(0);
    const cImageRect I = ImageOf(*ref);
    const double mx = I.CX() - m_ow / 2 + m_ox, my = I.CY() - m_oh / 2 + m_oy;
    const double base = DirCodeAngle(m_code) + m_offset;
    for (int32_t j = 0; j < k; ++j) {
        const double angle = base + j * 360.0 / k;
        double c = 0, s = 0;
        CosSin(angle, c, s);
        Emit(mx + ToInt(radius * c + 0.5), my + ToInt(radius * s + 0.5), angle, m_speed);
    }
}

// Sub-steps to cover `dots` at `speed` dots per sub-step; a shot that does
// not move gets there at once.
int32_t StepsFor(double dots, double speed)
{
    if (!(dots > 0)) return 0;
    const double a = std::fabs(speed);
    if (!(a > 0)) return 0;
    const double n = dots / a;
    return n >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                         : ToInt(n);
}

int32_t SaturateSteps(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX)); }

// The box and its shot range: 16 x 16 at scale 1, the range from the
// stage's sizes for the shooter's side, centred in the image.
void SetShotBox(const cStageWorld& w, cShot& s, uint32_t shooterOperator)
{
    const size_t iw = shooterOperator == 0 ? 10 : 38;
    auto side = [](int32_t v) { return v <= 0 || v > 16 ? 16 : v; };
    const int32_t rw = side(w.hitCfg[iw]), rh = side(w.hitCfg[iw + 1]);
    s.nWidth = s.nHeight = 16 * s.nScale;
    s.shape = {(16 - rw) / 2 * s.nScale, (16 - rh) / 2 * s.nScale, rw * s.nScale, rh * s.nScale};
}

// The range limit: sub-steps until the shot has flown its range, slowing a
// shot whose range is shorter than one frame's flight so that it covers it
// in exactly one frame.
void SetShotRange(const cStageWorld& w, cShot& s, const cEdShot& cmd, int32_t clone)
{
    const double T = w.phys.T;
    const int64_t range = cmd.nRange + int64_t{clone} * cmd.nRangeInc;
    const double d = std::max<double>(static_cast<double>(range * 16 - s.nWidth), 0.0);
    const double B = std::sqrt(s.vxOwn * s.vxOwn + s.vyOwn * s.vyOwn);
    double steps = T;
    if (d > 0 && B > 0) steps = d / B;
    else if (B > 0 && s.nWidth < B * T) steps = s.nWidth / B;
    int32_t counter = steps >= static_cast<double>(INT32_MAX) ? INT32_MAX : ToInt(steps);
    if (counter < w.phys.N) {
        const double f = B > 0 ? d / T / B : 0.0;
        s.vxOwn *= f;
        s.vyOwn *= f;
        counter = w.phys.N;
    }
    s.nRange = counter;
}

// Where turning, homing or falling begins and homing ends, in sub-steps.
void SetMoveSteps(cShot& s)
{
    const int32_t p1 = s.p.nMove[0], p2 = s.p.nMove[1];
    switch (s.nMoveKind) {
    case SHOT_AIM_HERO:
    case SHOT_AIM_NEAREST:
    case SHOT_AIM_TARGET:
    case SHOT_FALL: s.nMoveStart = StepsFor(16.0 * p1, s.dSpeed); break;
    case SHOT_HOME_HERO:
    case SHOT_HOME_NEAREST:
    case SHOT_HOME_TARGET:
    case SHOT_HOME_NEAREST2:
        s.nMoveStart = StepsFor(16.0 * p1, s.dSpeed);
        // A shot that does not move never reaches the end of its homing.
        s.nMoveEnd = p2 <= 0 ? 0 : s.dSpeed == 0 ? INT32_MAX : StepsFor(16.0 * p2, s.dSpeed);
        break;
    default: break;
    }
}

std::unique_ptr<cShot> MakeShot(cStageWorld& w, const cCharaBase& shooter, const cEdShot& cmd,
                                const cShotParams& params, const cEmitPlace& at)
{
    const double T = w.phys.T;
    const int32_t i = at.nClone;
    auto shot = std::make_unique<cShot>();
    cShot& s = *shot;
    s.p = params;
    s.nSerial = w.serials.Next();
    s.nGroup = params.nGroup;
    s.nClone = i;
    s.nScale = params.nScale;
    SetShotBox(w, s, shooter.nOperator);
    s.dLeft = at.x;
    s.dTop = at.y;
    KeepShotInMap(w, s);

    s.vxOwn = at.vx / T;
    s.vyOwn = at.vy / T;
    s.bFlying = params.bFlying;
    s.dSpeed = static_cast<double>(cmd.nSpeed + int64_t{i} * cmd.nSpeedInc) * 0.1 / T;
    if (params.bUseAccel) {
        s.bAccelerating = 1;
        s.dAccel = static_cast<double>(cmd.nAccel + int64_t{i} * cmd.nAccelInc) * 0.1 / T;
        // Along the velocity; a shot fired at speed 0 accelerates along its angle.
        const double len = std::sqrt(s.vxOwn * s.vxOwn + s.vyOwn * s.vyOwn);
        const double ux = len > 0 ? s.vxOwn / len : at.ux, uy = len > 0 ? s.vyOwn / len : at.uy;
        s.ax = s.dAccel * ux;
        s.ay = s.dAccel * uy;
    }
    if (params.bUseLife) s.nLife = SaturateSteps((cmd.nLife + int64_t{i} * cmd.nLifeInc) * 6 * int64_t{w.phys.N});
    if (params.bUseRange) SetShotRange(w, s, cmd, i);
    s.vx = s.vxOwn;
    s.vy = s.vyOwn;

    s.nMoveKind = params.nMoveKind;
    SetMoveSteps(s);

    s.nShooter = shooter.nSerial;
    s.nShooterOperator = static_cast<int32_t>(shooter.nOperator);
    s.nTarget = shooter.flows.nTarget[static_cast<size_t>(std::clamp(params.nAimSlot, 0, kTargetSlots - 1))];
    const int32_t facing = cmd.bReverseDir ? (shooter.nDir ? 0 : 1) : shooter.nDir;
    s.nDir = s.vx != 0 ? (s.vx >= 0 ? 1 : 0) : facing;
    return shot;
}

}  // namespace

cCharaBase* LiveChara(cStageWorld& w, int32_t serial)
{
    if (serial == kNoTarget) return nullptr;
    cCharaBase* c = nullptr;
    if (cHero* h = w.Hero(); h && h->nSerial == serial) c = h;
    else c = w.charas.Find(serial);
    return c && !c->bRemoved && !c->bDead ? c : nullptr;
}

cAimVector AimVector(const cStageWorld& w, bool shotWithScroll, const cCharaBase& target, double px, double py,
                     double speed, double steps)
{
    const cImageRect I = ImageOf(target);
    const double dx = I.CX() - px, dy = I.CY() - py;
    cAimVector out{dx, dy, speed};
    // The target's drift with the auto-scroll, per `steps` sub-steps.
    const cPhysicsSettings& set = w.set;
    auto scroll = [steps](const cScrollAxis& a) { return a.bAuto && !a.bAtLimit ? a.dSpeed * steps : 0.0; };
    bool syncX = target.bScrollSync != 0, syncY = target.bScrollSync != 0 && target.bFlying;
    if (set.bScrollCarriesFlyingHero) syncX = syncY = target.IsHero() && target.bFlying;
    if (shotWithScroll && !set.bScrollCarriesFlyingHero) return out;
    const double ux = syncX ? scroll(w.sx) : 0.0, uy = syncY ? scroll(w.sy) : 0.0;
    const double s = std::fabs(speed);
    if ((ux == 0 && uy == 0) || !(s > 0)) return out;

    // The first time t > 0 at which |D + u t| = s t.
    const double a = ux * ux + uy * uy - s * s;
    const double b = 2 * (dx * ux + dy * uy);
    const double c = dx * dx + dy * dy;
    double t = -1;
    if (a == 0) {
        if (b < 0) t = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
            const double lo = std::min(t1, t2), hi = std::max(t1, t2);
            t = lo > 0 ? lo : hi;
        }
    }
    // A target faster than the shot may not be met at all: aim straight.
    if (!(t > 0) || !std::isfinite(t)) return out;
    out.dx = dx + ux * t;
    out.dy = dy + uy * t;
    out.speed = std::sqrt(out.dx * out.dx + out.dy * out.dy) / t;
    if (speed < 0) out.speed = -out.speed;
    return out;
}

void PlaceVolley(cStageWorld& w, cCharaBase& shooter, const cEdShot& cmd, int32_t inputDir, int32_t objW, int32_t objH,
                 const std::function<void(const cEmitPlace&)>& emit)
{
    cVolley(w, shooter, cmd, inputDir, objW, objH, emit).Run();
}

void FireVolley(cStageWorld& w, cCharaBase& shooter, const cEdShot& cmd, int32_t inputDir)
{
    const cShotParams params = ShotParamsOf(cmd, shooter);
    const int32_t size = 16 * params.nScale;
    // Bad data can ask for millions of shots; the stage keeps a bounded number alive.
    size_t live = 0;
    for (size_t i = 0; i < w.shots.Size(); ++i)
        if (!w.shots[i].bRemoved) ++live;
    PlaceVolley(w, shooter, cmd, inputDir, size, size, [&](const cEmitPlace& at) {
        if (live >= static_cast<size_t>(kMaxLiveShots)) {
            if (!w.bShotCapReported) {
                w.bShotCapReported = true;
                Report("shots: %d are alive at once, the most a stage keeps; further shots are not fired", kMaxLiveShots);
            }
            return;
        }
        w.shots.Add(MakeShot(w, shooter, cmd, params, at));
        ++live;
    });
}

}  // namespace ulv
