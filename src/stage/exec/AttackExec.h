// The attack and summon commands: ショット fires volleys, ソード swings a
// stroke, and the three summons place blocks, characters and items in a
// formation around the character that runs them.
#pragma once

namespace ulv {

class cBehaviour;
class cCharaBase;
struct cEdChara;

// Puts the executors of the command kinds 11..15 into the table.
void RegisterAttackExecutors(cBehaviour& b);

// What a character takes from its entry for the stage beyond its body:
// appearance conditions, action range and group, death effect and flows.
void PrepareChara(cBehaviour& b, cCharaBase& c, const cEdChara& e);

}  // namespace ulv
