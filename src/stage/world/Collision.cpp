/*
 * Pushes a character out of the solid cells of the block map, one side at a time, and applies the
 * hero's foot actions and block items. Each side probes one edge line of the box. A positive hit
 * value either gives a fatal result or snaps that edge to a cell border, clears the speed, sets
 * the hit flag and fires the block triggers. CollideX and CollideY choose the side order from the
 * movement direction, and the second checks use a fixed order. BlockSpecial and BlockItem act on
 * nUnderCell, the cell SideBottom records.
 */
#include "stage/world/Collision.h"

#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <cmath>

namespace ulv {

namespace {

// Flying in block mode 0 ignores the terrain entirely.
bool PassesBlocks(const cCharaBase& c) { return c.bFlying && c.nFlyBlockMode == 0; }

// Fatal contact for this character with a cell of value v (v > 0).
bool FatalContact(const cCharaBase& c, int v)
{
    // Cells of value 2 kill only a player-operated character, while a flyer in block mode 2 dies
    // on any solid cell.
    if (v == 2 && c.nOperator == 0) return true;
    return c.bFlying && c.nFlyBlockMode == 2;
}

// The position within its column, fraction included: a wall pushes the
// edge exactly onto the column border.
double Mod32(double v) { return std::fmod(v, 32.0); }

int SideLeft(cCharaBase& c)
{
    int v = 0;
    c.World().map.ProbeLine(c, c.dLeft, c.dTop, c.dLeft, c.dBottom, &v);
    if (v <= 0) return COLLIDE_NONE;
    if (FatalContact(c, v)) return COLLIDE_FATAL;
    c.bHitLeft = 1;
    c.vx = 0;
    // A left edge at 70.5 is 6.5 into its column and moves by 25.5 to 96.
    c.dLeft += 32 - Mod32(c.dLeft);  // the left edge moves to the start of the next column
    c.UpdateBoxX();
    c.nLastSide = 0;
    c.FireTrigger(TRIG_BLOCK);
    c.FireTrigger(TRIG_BLOCK_SIDE);
    c.FireTrigger(TRIG_BLOCK_LEFT);
    return COLLIDE_NONE;
}

int SideRight(cCharaBase& c)
{
    int v = 0;
    c.World().map.ProbeLine(c, c.dRight, c.dTop, c.dRight, c.dBottom, &v);
    if (v <= 0) return COLLIDE_NONE;
    if (FatalContact(c, v)) return COLLIDE_FATAL;
    c.bHitRight = 1;
    c.vx = 0;
    // A right edge at 100.25 is 4.25 into its column, so the box moves back 5.25 dots.
    c.dLeft -= Mod32(c.dRight) + 1;  // the right edge moves to the last dot of the previous column
    c.UpdateBoxX();
    c.nLastSide = 1;
    c.FireTrigger(TRIG_BLOCK);
    c.FireTrigger(TRIG_BLOCK_SIDE);
    c.FireTrigger(TRIG_BLOCK_RIGHT);
    return COLLIDE_NONE;
}

int SideTop(cCharaBase& c)
{
    int v = 0;
    c.World().map.ProbeLine(c, c.dLeft, c.dTop, c.dRight, c.dTop, &v);
    if (v <= 0) return COLLIDE_NONE;
    if (FatalContact(c, v)) return COLLIDE_FATAL;
    // The top moves down to the start of the next row, as the left edge does for columns.
    c.dTop += 32 - Mod32(c.dTop);
    c.UpdateBoxY();
    c.vy = 0;
    c.ay = 0;
    c.bHitTop = 1;
    c.bJumping = 1;
    c.bJumpReleased = 1;
    // Upward knock-back ends at a ceiling unless the stage setting keeps it.
    if (!c.World().set.bKeepKnockAtCeiling) c.kby = 0;
    c.FireTrigger(TRIG_BLOCK);
    c.FireTrigger(TRIG_BLOCK_VERT);
    c.FireTrigger(TRIG_BLOCK_TOP);
    return COLLIDE_NONE;
}

void Land(cCharaBase& c)
{
    // A bottom at 65 is 1 into its row, so the box rises 2 dots and the bottom rests on 63, the
    // last dot above the block.
    c.dTop -= Mod32(c.dBottom) + 1;
    c.UpdateBoxY();
    c.vy = 0;
    c.ay = 0;
    c.bHitBottom = 1;
    c.nAir = 0;
    c.bFalling = 0;
    c.bJumping = 0;
    c.bJumpReleased = 0;
    c.bKnockAir = 0;
    c.FireTrigger(TRIG_BLOCK);
    c.FireTrigger(TRIG_BLOCK_VERT);
    c.FireTrigger(TRIG_BLOCK_BOTTOM);
}

// The bottom side. `stopWhenRefused`: CollideY2 ends its check when a solid
// cell is found but landing is not allowed (reported through *refused).
int SideBottom(cCharaBase& c, bool* refused)
{
    cStageWorld& w = c.World();
    int v = 0;
    const int32_t cell = w.map.ProbeLine(c, c.dLeft, c.dBottom, c.dRight, c.dBottom, &v);
    // CollideY reset this to -1, so a miss leaves no stale cell.
    c.nUnderCell = cell;
    if (v <= 0) {
        // A character that landed stands on the last dot above its block:
        // that block is the one under it (its foot action and its item act),
        // not the empty cell its bottom line lies in.
        int below = 0;
        const double feet = c.dBottom + 1;
        const int32_t ground = w.map.ProbeLine(c, c.dLeft, feet, c.dRight, feet, &below);
        // A foot position that is a multiple of 32 means the bottom is on the last dot above a
        // block. Player characters take StandCellAt, others the probed cell.
        if (below > 0 && ToInt(feet) % 32 == 0) c.nUnderCell = c.nOperator == 0 ? w.map.StandCellAt(c, feet) : ground;
        ++c.nAir;
        // Falling starts after phys.A sub-steps in the air, but a player character that is riding
        // does not fall off.
        if (c.nAir >= w.phys.A && !c.bFalling) {
            if (c.nOperator != 0) {
                c.bFalling = 1;
            } else if (!c.bRiding) {
                c.bFalling = 1;
                c.bFellOff = 1;
            }
        }
        return COLLIDE_NONE;
    }
    if (FatalContact(c, v)) return COLLIDE_FATAL;
    // Landing is refused while moving upward unless the stage allows upward landing or the
    // character flies.
    if (!(w.set.bLandUpward || c.bFlying || c.vy >= 0)) {
        if (refused) *refused = true;
        return COLLIDE_NONE;
    }
    if (c.nOperator == 0) c.nUnderCell = w.map.StandCell(c);
    c.nLandedCell = c.nUnderCell;
    Land(c);
    return COLLIDE_NONE;
}

}  // namespace

int CollideX(cCharaBase& c)
{
    if (PassesBlocks(c)) return COLLIDE_NONE;
    // A flyer in block mode 1 always tests the right side first.
    const bool rightFirst = (c.bFlying && c.nFlyBlockMode == 1) || c.vx > 0;
    int r = rightFirst ? SideRight(c) : SideLeft(c);
    if (r == COLLIDE_FATAL) return r;
    return rightFirst ? SideLeft(c) : SideRight(c);
}

int CollideY(cCharaBase& c)
{
    if (PassesBlocks(c)) return COLLIDE_NONE;
    c.nUnderCell = -1;
    const bool bottomFirst = (c.bFlying && c.nFlyBlockMode == 1) || c.vy > 0;
    int r = bottomFirst ? SideBottom(c, nullptr) : SideTop(c);
    if (r == COLLIDE_FATAL) return r;
    return bottomFirst ? SideTop(c) : SideBottom(c, nullptr);
}

int CollideX2(cCharaBase& c)
{
    if (PassesBlocks(c)) return COLLIDE_NONE;
    if (SideRight(c) == COLLIDE_FATAL) return COLLIDE_FATAL;
    return SideLeft(c);
}

int CollideY2(cCharaBase& c)
{
    if (PassesBlocks(c)) return COLLIDE_NONE;
    bool refused = false;
    if (SideBottom(c, &refused) == COLLIDE_FATAL) return COLLIDE_FATAL;
    // After a refused landing the top is not tested in this check.
    if (refused) return COLLIDE_NONE;
    return SideTop(c);
}

void GroundSnap(cCharaBase& c)
{
    cStageWorld& w = c.World();
    if (w.set.bSimpleGround) {
        // Simple ground only adds 1 to a speed that is not upward.
        if (c.vy >= 0) c.vy += 1;
        return;
    }
    const double n = w.phys.N;
    // Only a slow downward speed (0 to 1/N) qualifies. The probe looks 4 dots below at the next x
    // position, and a hit gives speed 7/N to follow the step down.
    if (!(c.vy >= 0 && c.vy <= 1 / n) || c.bRiding || c.bFalling) return;
    int v = 0;
    const double y = c.dBottom + 4;
    w.map.ProbeLine(c, c.dLeft + c.vx, y, c.dRight + c.vx, y, &v);
    if (v > 0) c.vy = 7 / n;
}

int BlockSpecial(cHero& h)
{
    if (h.bFlying) return 0;
    cStageWorld& w = h.World();
    if (h.nFootTimer > 0) {
        // An effect runs: it acts for N sub-steps, then the hero follows the ground again.
        if (h.nFootAction == FOOT_SPEED) h.vx *= h.dFootParam * 0.01;
        else if (h.nFootAction == FOOT_LEFT) h.vx -= h.dFootParam * 0.1 / w.phys.T;
        else if (h.nFootAction == FOOT_RIGHT) h.vx += h.dFootParam * 0.1 / w.phys.T;
        if (--h.nFootTimer == 0) {
            h.nFootAction = FOOT_NONE;
            GroundSnap(h);
        }
        return 0;
    }
    if (h.nUnderCell < 0) return 0;
    cBlockCell& cell = w.map.GetCell(h.nUnderCell);
    // A hit value of 0 for the hero's group means the block does nothing to it.
    if (w.map.HitValue(cell, static_cast<int>(h.nGroup)) == 0) return 0;
    if (cell.nFootAction != FOOT_NOJUMP) h.bNoJump = 0;
    switch (cell.nFootAction) {
    case FOOT_JUMP: {
        // A height of zero or less gives no jump.
        const double v = h.LaunchSpeed(static_cast<double>(cell.nFootParam) * 16);
        // Upward speed is negative, so a non-negative speed means no jump.
        if (v >= 0) return 0;
        if (w.fnSound) w.fnSound(10);
        h.vy = v;
        h.bJumping = 1;
        h.bJumpReleased = 1;
        h.bFellOff = 0;
        h.nJumpTimer = ToInt(h.JumpTime(v));
        if (cell.nItemSrc != 0) return BlockItem(h);
        return 0;
    }
    case FOOT_NOJUMP:
        h.bNoJump = 1;
        return 0;
    case FOOT_SPEED:
    case FOOT_LEFT:
    case FOOT_RIGHT:
        h.nFootAction = cell.nFootAction;
        h.dFootParam = cell.nFootParam;
        // A speed or push action lasts N sub-steps.
        h.nFootTimer = w.phys.N;
        if (cell.nFootAction == FOOT_LEFT && h.ax > 0) h.ax = 0;
        if (cell.nFootAction == FOOT_RIGHT && h.ax < 0) h.ax = 0;
        // The timer is now positive, so the recursion applies the first sub-step of the action at
        // once.
        return BlockSpecial(h);
    default:
        return 0;
    }
}

int BlockItem(cHero& h)
{
    if (h.bFlying) return 0;
    cStageWorld& w = h.World();
    if (h.nItemCool > 0) {
        --h.nItemCool;
        // Falling or stepping onto another cell ends the cooldown early, so the same block acts
        // again after the hero leaves it.
        if (h.bFalling || h.nUnderCell != h.nItemCell) {
            h.nItemCool = 0;
            if (h.bFalling) GroundSnap(h);
        }
        return 0;
    }
    if (h.nUnderCell < 0) return 0;
    cBlockCell& cell = w.map.GetCell(h.nUnderCell);
    if (cell.nItemSrc == 0 || w.map.HitValue(cell, static_cast<int>(h.nGroup)) == 0) return 0;
    const int r = w.fnBlockItem ? w.fnBlockItem(h, cell) : 0;
    // A non-zero result from the item effect is passed on at once, and no cooldown starts.
    if (r != 0) return r;
    // The cooldown lasts 60 frames' worth of sub-steps.
    h.nItemCool = 60 * w.phys.N;
    h.nItemCell = h.nUnderCell;
    return 0;
}

}  // namespace ulv
