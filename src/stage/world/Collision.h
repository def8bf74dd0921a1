// The terrain collision steps of a character: after each move the sides are
// tested against the block map and the character is pushed out of solid
// cells, lands on them or dies on fatal ones; the hero's foot actions and
// block items act on the block under it.
#pragma once

namespace ulv {

class cCharaBase;
class cHero;

// Results of the collision steps.
enum : int { COLLIDE_NONE = 0, COLLIDE_FATAL = 2 };

int CollideX(cCharaBase& c);
int CollideY(cCharaBase& c);
// The second checks after all movement of the sub-step.
int CollideX2(cCharaBase& c);
int CollideY2(cCharaBase& c);
// Lets a character follow a step down after a foot action ended.
void GroundSnap(cCharaBase& c);
// The foot action of the block under the hero: returns BlockItem's result
// when a jump block carries an item, else 0.
int BlockSpecial(cHero& h);
// The item of the block under the hero: 0, or the failure of its effect.
int BlockItem(cHero& h);

}  // namespace ulv
