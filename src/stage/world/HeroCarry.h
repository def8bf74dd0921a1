// The hero carried from stage to stage: at the end of a stage that carries
// its hero out, the properties the project carries are stored in the play
// record with a mark each; at the set-up of a stage that takes the hero in,
// each marked value replaces the one of the hero's entry, of the stage's
// settings or of the play record.
#pragma once

#include <cstdint>

namespace ulv {

class cCharaBase;
class cEdStage;
struct cEdChara;

// Stores the flagged properties of the hero as it leaves the stage.
void StoreCarriedHero(const cEdChara& entry, const cCharaBase& hero, const cEdStage& stage, int32_t timeLeft);

// The values a carried hero brings besides its entry.
struct cCarriedValues {
    bool hasHp = false, hasSp = false, hasTimeLimit = false, hasBgm = false;
    int32_t nHp = 0, nSp = 0, nTimeLimit = 0, nBgm = 0;
};

// Applies the marked values: to `entry` (the hero placement's entry, whose
// position stays) unless `keepEntry`, the lives to the play record, the
// rest into the result. Nothing at all when no hero was carried.
cCarriedValues ApplyCarriedHero(cEdChara& entry, bool keepEntry);

}  // namespace ulv
