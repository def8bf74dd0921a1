/*
 * Resolves a character's box against the other active block characters after its own movement.
 * BlockCharaCollide sends fliers through one measure-and-push pass. Walkers go through
 * MeasureWalker, which sorts each overlapping carrier into a landing, a below, or a left or right
 * kept position in cWalkKeeps. CollideWalker then applies the vertical keep before the side keeps,
 * flags crushes and steps the box out of solid cells, and KeepRiding refreshes the riding record.
 * CarryRider reads that record (the carrier's serial and box) on a later call to move the rider by
 * the carrier's displacement.
 */
#include "stage/world/BlockChara.h"

#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

// Indexes into a flier's four-entry keep arrays; left, right, top, bottom is also the order in
// which CollideFlier applies them.
enum Side : int { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_TOP = 2, SIDE_BOTTOM = 3 };

// A closed rectangle in dots.
struct cArea {
    double left, top, right, bottom;
};

cArea BoxOf(const cCharaBase& c) { return {c.dLeft, c.dTop, c.dRight, c.dBottom}; }
// The box as it stood before this step's movement; MeasureWalker compares it with the carrier's
// previous box to tell where a contact came from.
cArea PrevOf(const cCharaBase& c) { return {c.dPrevLeft, c.dPrevTop, c.dPrevRight, c.dPrevBottom}; }

bool Overlaps(const cArea& a, const cArea& b)
{
    // Edges are inclusive, so boxes that only share one row or column of dots already overlap.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Shared span in dots, counting both edges: a at 0..31 and b at 20..40 share 31 - 20 + 1 = 12.
double OverlapX(const cArea& a, const cArea& b) { return std::min(a.right, b.right) - std::max(a.left, b.left) + 1; }
double OverlapY(const cArea& a, const cArea& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1; }

// A kept position of one side: the position that clears every carrier on
// that side, and the carrier that gave it.
struct cKeep {
    bool set = false;
    double pos = 0;
    cChara* carrier = nullptr;

    // `larger`: the largest position wins (right of and below carriers).
    void Offer(double p, cChara& k, bool larger)
    {
        // The first offer always sets the keep; a later one replaces it only when strictly larger
        // or smaller, so on a tie the carrier earlier in list order stays.
        if (!set || (larger ? p > pos : p < pos)) {
            set = true;
            pos = p;
            carrier = &k;
        }
    }
};

// A character never collides with itself, nor with block characters that are inactive, dead or
// removed.
bool IsCandidate(const cCharaBase& v, const cChara& k)
{
    return &k != &v && k.bBlockChara && k.bActive && !k.bDead && !k.bRemoved;
}

// The box overlaps terrain it cannot stand in.
bool InTerrain(cCharaBase& v)
{
    int value = 0;
    // Only the four corner cells are looked at, each dot coordinate shifted down by 5 into 32-dot
    // cells; CornerCell clamps them into the map and reports the highest hit value among them.
    v.World().map.CornerCell(ToInt(v.dLeft) >> 5, ToInt(v.dTop) >> 5, ToInt(v.dRight) >> 5, ToInt(v.dBottom) >> 5,
                             static_cast<int>(v.nGroup), &value);
    return value > 0;
}

void PlaceX(cCharaBase& v, double left)
{
    v.dLeft = left;
    v.UpdateBoxX();
}

void PlaceY(cCharaBase& v, double top)
{
    v.dTop = top;
    v.UpdateBoxY();
}

void SetHit(cCharaBase& v, int side, int32_t value)
{
    switch (side) {
    case SIDE_LEFT: v.bHitLeft = value; break;
    case SIDE_RIGHT: v.bHitRight = value; break;
    case SIDE_TOP: v.bHitTop = value; break;
    default: v.bHitBottom = value; break;
    }
}

// --- flying characters

// Measures a flier against every candidate; `horizontal`/`vertical` limit
// the axes looked at. True when any candidate overlapped.
bool MeasureFlier(cCharaBase& v, bool horizontal, bool vertical, cKeep keep[4])
{
    cStageWorld& w = v.World();
    const cArea box = BoxOf(v);
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    bool any = false;
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& k = w.charas[i];
        if (!IsCandidate(v, k)) continue;
        const cArea q = BoxOf(k);
        if (!Overlaps(box, q)) continue;
        any = true;
        // The contact counts as vertical when the boxes share more columns than rows: a flier 3
        // dots into a carrier's top over 20 columns has OverlapX 20 > OverlapY 3.
        const bool verticalContact = OverlapX(box, q) > OverlapY(box, q);
        if (verticalContact && vertical) {
            // A carrier centred above the flier puts the flier's top just under the carrier's
            // bottom, the lowest such spot winning; otherwise the top goes to q.top - height (top
            // 100, height 32 gives 68), the highest winning.
            if ((q.top + q.bottom) / 2 < cy) keep[SIDE_TOP].Offer(q.bottom + 1, k, true);
            else keep[SIDE_BOTTOM].Offer(q.top - v.nHeight, k, false);
        } else if (!verticalContact && horizontal) {
            // The same split horizontally: a carrier centred to the left keeps the flier's left
            // edge past its right edge, otherwise the flier's left goes to q.left - width.
            if ((q.left + q.right) / 2 < cx) keep[SIDE_LEFT].Offer(q.right + 1, k, true);
            else keep[SIDE_RIGHT].Offer(q.left - v.nWidth, k, false);
        }
    }
    // True for an overlap on either axis, even one the flags left out.
    return any;
}

// Carriers moving away along the contact axis while the flier follows them
// do not push it.
bool FollowsCarrier(const cCharaBase& v, int side, const cChara& k)
{
    // Each test pairs the carrier's velocity away from the flier on the contact axis with the
    // flier's own velocity on that axis; when it holds, that side does not push.
    switch (side) {
    case SIDE_LEFT: return k.vx < 0 && v.vx < 0;
    case SIDE_RIGHT: return k.vx > 0 && v.vx <= 0;
    case SIDE_TOP: return k.vy < 0 && v.vy < 0;
    default: return k.vy > 0 && v.vy <= 0;
    }
}

void ApplyFlierSide(cCharaBase& v, int side, const cKeep& k)
{
    // A horizontal push clears horizontal acceleration and marks the flier as pushed; a vertical
    // one only clears vertical acceleration.
    if (side == SIDE_LEFT || side == SIDE_RIGHT) {
        v.ax = 0;
        PlaceX(v, k.pos);
        v.bPushedByBlock = 1;
    } else {
        v.ay = 0;
        PlaceY(v, k.pos);
    }
    SetHit(v, side, 1);
}

int CollideFlier(cCharaBase& v)
{
    cKeep keep[4];
    // The trigger fires once per call when any candidate overlaps, whatever the fly mode.
    if (MeasureFlier(v, true, true, keep)) v.FireTrigger(TRIG_BLOCKCHARA);
    const bool any = keep[0].set || keep[1].set || keep[2].set || keep[3].set;
    // Mode 2 only reports: nothing is moved and no hit flag set, and the caller gets 2 when a
    // carrier overlapped.
    if (v.nFlyBlockMode == 2) return any ? 2 : 0;
    for (int side = SIDE_LEFT; side <= SIDE_BOTTOM; ++side) {
        if (!keep[side].set) continue;
        // Sides are handled in order against one measurement, so a later side can move the flier
        // again after an earlier push.
        if (!FollowsCarrier(v, side, *keep[side].carrier)) {
            ApplyFlierSide(v, side, keep[side]);
            continue;
        }
        SetHit(v, side, 0);
        // Resolved along the other axis only.
        const bool horizontalSide = side == SIDE_LEFT || side == SIDE_RIGHT;
        cKeep other[4];
        // A followed carrier is re-measured from the flier's present box along the opposite axis
        // only, and whatever keeps are found there are applied directly.
        MeasureFlier(v, !horizontalSide, horizontalSide, other);
        for (int o = SIDE_LEFT; o <= SIDE_BOTTOM; ++o)
            if (other[o].set) ApplyFlierSide(v, o, other[o]);
        // Following a carrier below ends the pass and the remaining sides are not looked at;
        // outside mode 2 the result is always 0.
        if (side == SIDE_BOTTOM) return 0;
    }
    return 0;
}

// --- walking characters

struct cWalkKeeps {
    cKeep land;   // top when standing on a carrier (the highest carrier wins)
    cKeep below;  // top when put below a carrier (the lowest wins)
    cKeep left;   // left edge right of a carrier
    cKeep right;  // left edge left of a carrier
    bool any = false;
};

// Whether the carrier's horizontal span contains the box's right (or left) edge.
bool TouchesRightEdge(const cArea& box, const cArea& q) { return q.left <= box.right && box.right <= q.right; }
bool TouchesLeftEdge(const cArea& box, const cArea& q) { return q.left <= box.left && box.left <= q.right; }

void SideContact(const cCharaBase& v, const cArea& box, const cArea& q, cChara& k, cWalkKeeps& keeps)
{
    auto right = [&] {
        if (!TouchesRightEdge(box, q)) return false;
        // Leaves half a dot of gap left of the carrier; the left keep puts the box 1.5 dots past
        // q.right, the carrier's last covered dot.
        keeps.right.Offer(q.left - v.nWidth - 0.5, k, false);
        return true;
    };
    auto left = [&] {
        if (!TouchesLeftEdge(box, q)) return false;
        keeps.left.Offer(q.right + 1.5, k, true);
        return true;
    };
    // The edge in the direction of motion is tried first, standing still counting as moving right;
    // the other edge only when the first does not touch, so at most one side is offered per
    // carrier.
    if (v.vx >= 0) {
        if (!right()) left();
    } else if (!left()) {
        right();
    }
}

void Landing(cCharaBase& v, const cArea& q, cChara& k, cWalkKeeps& keeps)
{
    // A carrier rising under the character sets the bottom hit at once; the landing top is the
    // carrier's top minus the height, the highest carrier winning.
    if (k.vy < 0) v.bHitBottom = 1;
    keeps.land.Offer(q.top - v.nHeight, k, false);
}

void FromBelow(cCharaBase& v, const cArea& q, cChara& k, cWalkKeeps& keeps)
{
    if (k.vy > 0) v.bHitTop = 1;
    keeps.below.Offer(q.bottom + 1, k, true);
    // A rider moving up that strikes a carrier from below also gets its bottom hit set.
    if (v.bRiding && v.vy < 0) v.bHitBottom = 1;
}

void MeasureWalker(cCharaBase& v, cWalkKeeps& keeps)
{
    cStageWorld& w = v.World();
    const double T = w.phys.T;
    const bool landAlt = w.set.bBlockCharaLandAlt != 0;
    const cArea box = BoxOf(v);
    const cArea p = PrevOf(v);
    // The upper half decides between landing, bumping from below and side contact; the feet band,
    // the lower third inset one dot per side, only catches landings when the upper half is clear.
    const cArea upper{box.left, box.top, box.right, box.top + v.nHeight / 2};
    const cArea feet{box.left + 1, box.bottom - v.nHeight / 3.0, box.right - 1, box.bottom};
    // P's horizontal extent with the present vertical one.
    const cArea sweep{p.left, box.top, p.right, box.bottom};
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& k = w.charas[i];
        if (!IsCandidate(v, k)) continue;
        const cArea q = BoxOf(k);
        if (!Overlaps(box, q)) continue;
        keeps.any = true;
        const cArea q0 = PrevOf(k);
        if (Overlaps(upper, q)) {
            const double pxU = OverlapX(upper, q), pyU = OverlapY(upper, q);
            // sweepHit: the previous horizontal span, at the present height, meets the carrier's
            // previous box.
            const bool sweepHit = Overlaps(sweep, q0);
            // Landing needs falling faster than 2/T, sweepHit, and a previous top above the
            // carrier's previous top, plus a previous bottom above its previous bottom unless
            // bBlockCharaLandAlt is set. Next, columns exceeding rows by more than 0.4/T with the
            // box reaching below the carrier puts it below. No sweep, a start at or above the
            // carrier, or an overlap already with the previous box means a side contact. Anything
            // left counts as from below.
            if (v.vy > 2 / T && sweepHit && p.top < q0.top && (landAlt || p.bottom < q0.bottom))
                Landing(v, q, k, keeps);
            else if (pxU - pyU > 0.4 / T && box.bottom > q.bottom && (landAlt || box.top > q.top))
                FromBelow(v, q, k, keeps);
            else if (!sweepHit || p.top <= q0.top || Overlaps(p, q))
                SideContact(v, box, q, k, keeps);
            else
                FromBelow(v, q, k, keeps);
        } else if (OverlapX(box, q) < OverlapY(box, q)) {
            // With the upper half clear and a narrow, tall overlap, both edges are tested, so both
            // sides can be offered at once, unlike in SideContact.
            if (TouchesRightEdge(box, q)) keeps.right.Offer(q.left - v.nWidth - 0.5, k, false);
            if (TouchesLeftEdge(box, q)) keeps.left.Offer(q.right + 1.5, k, true);
        } else if (Overlaps(feet, q)) {
            // Only the feet band lands the character here; a wider overlap without feet contact
            // offers nothing, though keeps.any is already set.
            Landing(v, q, k, keeps);
        }
    }
}

// Whether the character would fit at `top` (no solid cells, no other block
// character there).
bool FitsAt(cCharaBase& v, double top, const cChara* except)
{
    // Top and bottom are moved for the trial so InTerrain and BoxOf see the trial box, then put
    // back; left and right are not moved.
    const double saved = v.dTop;
    v.dTop = top;
    v.dBottom = top + v.nHeight - 1;
    bool fits = !InTerrain(v);
    const cArea box = BoxOf(v);
    cStageWorld& w = v.World();
    for (size_t i = 0; fits && i < w.charas.Size(); ++i) {
        const cChara& k = w.charas[i];
        // `except` is the carrier being tested, so only terrain and the other carriers can refuse
        // the spot.
        if (&k != except && IsCandidate(v, k) && Overlaps(box, BoxOf(k))) fits = false;
    }
    v.dTop = saved;
    v.dBottom = saved + v.nHeight - 1;
    return fits;
}

void StartRiding(cCharaBase& v, cChara& k)
{
    // The ride triggers fire only when a ride starts or moves to another carrier; nOperator 0 adds
    // the hero trigger.
    if (!v.bRiding || v.nCarrier != static_cast<uint32_t>(k.nSerial)) {
        if (v.nOperator == 0) k.FireTrigger(TRIG_RIDDEN_BY_HERO, v);
        k.FireTrigger(TRIG_RIDDEN, v);
    }
    v.bRiding = 1;
    v.nCarrier = static_cast<uint32_t>(k.nSerial);
}

void PutBelow(cCharaBase& v, const cKeep& below)
{
    PlaceY(v, below.pos);
    v.ay = 0;
    // Both jump flags set leave the character airborne with its jump let go; unless
    // bBlockCharaKeepKnock is set, kby is cleared, and it takes the carrier's vertical speed.
    v.bJumping = 1;
    v.bJumpReleased = 1;
    if (!v.World().set.bBlockCharaKeepKnock) v.kby = 0;
    v.vy = below.carrier->vy;
}

// The carrier V stands on now, or nullptr.
cChara* CarrierUnder(cCharaBase& v)
{
    cStageWorld& w = v.World();
    const double feet = v.dBottom + 1;
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        cChara& k = w.charas[i];
        if (!IsCandidate(v, k)) continue;
        // A carrier counts when it shares columns with the box and its top lies in (feet - 1,
        // feet]: with dBottom 99 the feet are at 100, so a top of 99.5 qualifies and 98.9 does
        // not. The first match in list order is returned.
        if (v.dRight >= k.dLeft && v.dLeft <= k.dRight && feet >= k.dTop && feet < k.dTop + 1) return &k;
    }
    return nullptr;
}

int CollideWalker(cCharaBase& v)
{
    cStageWorld& w = v.World();
    cWalkKeeps keeps;
    MeasureWalker(v, keeps);
    // Being held on both sides blocks landing, and blocks being put below only while riding.
    const bool heldBoth = keeps.left.set && keeps.right.set;
    bool contactTop = false, contactBottom = false, moved = false;

    // Vertically.
    if (keeps.land.set && !heldBoth) {
        cChara& k = *keeps.land.carrier;
        // A descending carrier is not landed on when the landing spot is blocked; an ascending one
        // is likewise skipped for the below position.
        if (!(k.vy > 0 && !FitsAt(v, keeps.land.pos, &k))) {
            v.ay = v.vy = 0;
            PlaceY(v, keeps.land.pos);
            // Landing ends air state, jumping, falling and knockback, then starts or keeps the
            // ride on that carrier.
            v.nAir = 0;
            v.bJumping = v.bJumpReleased = 0;
            v.bFalling = 0;
            v.bKnock = 0;
            StartRiding(v, k);
            contactBottom = moved = true;
        }
    } else if (keeps.below.set && (!heldBoth || !v.bRiding)) {
        const cChara& k = *keeps.below.carrier;
        if (!(k.vy < 0 && !FitsAt(v, keeps.below.pos, &k))) {
            PutBelow(v, keeps.below);
            contactTop = moved = true;
        }
    }
    // Held from both sides in the air: the side contacts are dropped.
    const bool dropSides = heldBoth && !keeps.land.set && !v.bRiding;
    bool contactLeft = false, contactRight = false;
    if (!dropSides) {
        // Left is applied before right, so with both set the right keep decides the final left
        // edge.
        for (cKeep* k : {&keeps.left, &keeps.right}) {
            if (!k->set) continue;
            v.ax = 0;
            PlaceX(v, k->pos);
            // Being moved sideways by the very carrier one rides does not count as a push.
            if (!v.bRiding || v.nCarrier != static_cast<uint32_t>(k->carrier->nSerial)) v.bPushedByBlock = 1;
            moved = true;
        }
        contactLeft = keeps.left.set;
        contactRight = keeps.right.set;
        if (contactLeft) v.bHitLeft = 1;
        if (contactRight) v.bHitRight = 1;
    }
    if (contactBottom && v.bRiding) v.bHitBottom = 1;
    if (contactTop) v.bHitTop = 1;

    if (keeps.any) v.FireTrigger(TRIG_BLOCKCHARA);
    // The on-block trigger fires on every call while riding, a landing just now included.
    if (v.bRiding) v.FireTrigger(TRIG_ON_BLOCKCHARA);

    // Crushed between carriers or pushed into terrain.
    const bool heldFromAbove = contactTop || (keeps.below.set && v.bRiding);
    int result = 0;
    // 2 means crushed: pushed from both sides, pressed from above while standing or riding, or
    // moved into solid cells; the position changes above are kept either way.
    if ((contactLeft && contactRight) || (heldFromAbove && (contactBottom || v.bRiding)) || (moved && InTerrain(v)))
        result = 2;

    // Un-embedding: step back towards the carrier out of solid cells.
    const bool all = w.set.bUnembedAllSides != 0;
    const struct {
        bool on;
        double dx, dy;
    } sides[4] = {{all ? contactLeft : keeps.left.set && !dropSides, -0.1, 0},
                  {all ? contactRight : keeps.right.set && !dropSides, 0.1, 0},
                  {all ? contactTop : keeps.below.set && contactTop, 0, -0.1},
                  {all ? contactBottom : keeps.land.set && contactBottom, 0, 0.1}};
    for (const auto& s : sides) {
        if (!s.on) continue;
        // At most 15 steps of 0.1 dot, so each side moves the box back by no more than 1.5 dots,
        // stopping once the corners clear the terrain.
        for (int i = 0; i < 15 && InTerrain(v); ++i) {
            if (s.dx != 0) PlaceX(v, v.dLeft + s.dx);
            else PlaceY(v, v.dTop + s.dy);
        }
    }
    return result;
}

// Riding: a rider keeps its carrier while it stands on it, else finds the
// one under it; the riding record takes the carrier's present box.
void KeepRiding(cCharaBase& v)
{
    cStageWorld& w = v.World();
    cChara* carrier = nullptr;
    // With kby at 0 or above, the present carrier is kept if it is still found by serial, still a
    // candidate and the first carrier right under the feet.
    if (v.bRiding && v.kby >= 0) {
        cChara* k = w.charas.Find(static_cast<int32_t>(v.nCarrier));
        if (k && IsCandidate(v, *k) && CarrierUnder(v) == k) carrier = k;
    }
    // Otherwise whichever carrier is under the feet becomes the carrier, without firing ride
    // triggers.
    if (!carrier) carrier = CarrierUnder(v);
    if (!carrier) {
        v.bRiding = 0;
        v.nCarrier = 0;
        return;
    }
    v.bRiding = 1;
    v.nAir = 0;
    v.bKnock = 0;
    v.nCarrier = static_cast<uint32_t>(carrier->nSerial);
    // The carrier's box is stored so CarryRider can move the rider by how far the carrier travels
    // before the next refresh.
    v.dRideLeft = carrier->dLeft;
    v.dRideTop = carrier->dTop;
    v.dRideRight = carrier->dRight;
    v.dRideBottom = carrier->dBottom;
}

}  // namespace

int BlockCharaCollide(cCharaBase& v)
{
    // Fliers with nFlyBlockMode 0 ignore block characters entirely; for walkers the riding record
    // is refreshed after collision, so it holds the carrier's box as of the end of this step.
    if (v.bFlying) return v.nFlyBlockMode == 0 ? 0 : CollideFlier(v);
    const int result = CollideWalker(v);
    KeepRiding(v);
    return result;
}

void CarryRider(cCharaBase& v)
{
    if (!v.bRiding) return;
    cChara* k = v.World().charas.Find(static_cast<int32_t>(v.nCarrier));
    if (!k || !IsCandidate(v, *k)) {
        v.bRiding = 0;
        v.nCarrier = 0;
        return;
    }
    // Horizontal travel is added to vx: a carrier moved from left 100 to 104 since the record adds
    // 4. Vertical travel replaces vy, and only when the carrier flies or its nUnderCell is
    // negative.
    v.vx += k->dLeft - v.dRideLeft;
    if (k->bFlying || k->nUnderCell < 0) v.vy = k->dTop - v.dRideTop;
    // The ride triggers fire on every call while the ride lasts.
    if (v.nOperator == 0) k->FireTrigger(TRIG_RIDDEN_BY_HERO, v);
    k->FireTrigger(TRIG_RIDDEN, v);
}

bool BlockedAt(cStageWorld& w, const cCharaBase& c)
{
    cBlockMap& map = w.map;
    // Dot coordinates are clamped into the map extent before the shift by 5, so a box partly off
    // the map is tested against edge cells.
    const int32_t maxX = std::max(map.ExtentX() - 1, 0), maxY = std::max(map.ExtentY() - 1, 0);
    const int32_t left = std::clamp(ToInt(c.dLeft), 0, maxX) >> 5;
    const int32_t right = std::clamp(ToInt(c.dRight), 0, maxX) >> 5;
    const int32_t top = std::clamp(ToInt(c.dTop), 0, maxY) >> 5;
    const int32_t bottom = std::clamp(ToInt(c.dBottom), 0, maxY) >> 5;
    // Every cell the box covers is tested, not just the corners as in InTerrain.
    for (int32_t row = top; row <= bottom; ++row)
        for (int32_t col = left; col <= right; ++col)
            if (cBlockCell* cell = map.CellAt(col, row); cell && map.HitValue(*cell, static_cast<int>(c.nGroup)) != 0)
                return true;
    for (size_t i = 0; i < w.charas.Size(); ++i) {
        const cChara& b = w.charas[i];
        // Other characters are filtered as in IsCandidate, and overlaps counted edge-inclusive.
        if (&b == &c || !b.bBlockChara || b.bRemoved || b.bDead || !b.bActive) continue;
        if (b.dLeft <= c.dRight && c.dLeft <= b.dRight && b.dTop <= c.dBottom && c.dTop <= b.dBottom) return true;
    }
    return false;
}

}  // namespace ulv
