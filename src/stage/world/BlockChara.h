// Collision with block characters: characters that others stand on, ride,
// bump into from below and are pushed by. After its vertical block
// collision every character (and the hero) is resolved against the block
// characters around it; a rider is carried along before its own movement.
#pragma once

namespace ulv {

class cCharaBase;
struct cStageWorld;

// Resolves one character against every other active block character: lands
// it on one, puts it below one it hit from below, pushes it out sideways,
// fires the block-character triggers and keeps its riding record. Returns 2
// when it is crushed (held from both sides, from above and below, or pushed
// into terrain), else 0.
int BlockCharaCollide(cCharaBase& v);

// Carries a rider by its carrier's displacement since the riding record was
// last refreshed; ends the ride when the carrier is gone.
void CarryRider(cCharaBase& v);

// Whether a character's box overlaps a cell that stops its group or a living
// block character: a character is not summoned into such a place.
bool BlockedAt(cStageWorld& w, const cCharaBase& c);

}  // namespace ulv
