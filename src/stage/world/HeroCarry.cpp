/*
 * Carries the hero from one stage to the next through the play record. StoreCarriedHero saves the
 * hero's placement entry updated with its current status, and also its HP, SP, time left, lives
 * and music. It then marks which properties the system data carries. ApplyCarriedHero later copies
 * the marked properties into a new entry and hands back the marked values. Until a hero has been
 * stored, Apply changes nothing and returns an empty result.
 */
#include "stage/world/HeroCarry.h"

#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "stage/world/Chara.h"

namespace ulv {

namespace {

bool Flag(const CheckedVector<uint8_t>& flags, int k)
{
    // An index outside the flags counts as not carried.
    return flags.InRange(k) && flags[static_cast<size_t>(k)] != 0;
}

bool Marked(const cPlayRecord& rec, int k)
{
    return k >= 0 && static_cast<size_t>(k) < rec.vCarryMark.size() && rec.vCarryMark[static_cast<size_t>(k)] != 0;
}

// Copies the entry fields of property k.
void CopyProperty(int k, const cEdChara& from, cEdChara& to)
{
    switch (k) {
    case CARRY_IMAGE:
        // Image number 0 is carried as 1.
        to.nImageNo = from.nImageNo == 0 ? 1 : from.nImageNo;
        to.nImageKind = from.nImageKind;
        to.nAnimeNo = from.nAnimeNo;
        break;
    case CARRY_ANIME_SET: to.nAnimeSetNo = from.nAnimeSetNo; break;
    case CARRY_Z: to.nZ = from.nZ; break;
    case CARRY_TRANSPARENT: to.bTransparent = from.bTransparent; break;
    case CARRY_APPEAR_EFFECT:
        to.nAppearEffectNo = from.nAppearEffectNo;
        to.nAppearEffectKind = from.nAppearEffectKind;
        to.nAppearEffectParam = from.nAppearEffectParam;
        break;
    case CARRY_DIR_FIXED: to.bDirFixed = from.bDirFixed; break;
    case CARRY_FLYING: to.nFlying = from.nFlying; break;
    case CARRY_INVINCIBLE: to.nInvincible = from.nInvincible; break;
    case CARRY_GIANT: to.nGiant = from.nGiant; break;
    case CARRY_SCROLL_SYNC: to.bScrollSync = from.bScrollSync; break;
    case CARRY_SIGHT:
        to.nSightShape = from.nSightShape;
        to.nSight = from.nSight;
        break;
    case CARRY_MAX_HP: to.nMaxHP = from.nMaxHP; break;
    case CARRY_MAX_SP: to.nMaxSP = from.nMaxSP; break;
    case CARRY_BOX_MODE: to.nBoxMode = from.nBoxMode; break;
    case CARRY_BODY_POWER: to.nBodyPower = from.nBodyPower; break;
    case CARRY_BODY_IMPACT: to.nBodyImpact = from.nBodyImpact; break;
    case CARRY_DEFENCE: to.nDefence = from.nDefence; break;
    case CARRY_IMPACT_RESIST: to.nImpactResist = from.nImpactResist; break;
    case CARRY_STOP_EASE: to.nStopEase = from.nStopEase; break;
    case CARRY_FLOWS: to.vFlow = from.vFlow; break;
    default: break;
    }
}

}  // namespace

void StoreCarriedHero(const cEdChara& entry, const cCharaBase& hero, const cEdStage& stage, int32_t timeLeft)
{
    const cSystemData& sys = SystemData();
    cPlayRecord& rec = PlayRecord();
    // The record keeps a single hero, and all its fields are written below.
    rec.vHero.resize(1);
    cHeroRecord& h = rec.vHero[0];
    // The entry as the hero leaves: the placement with what play changed.
    h.chara = entry;
    h.chara.nMaxHP = hero.nStatus[STATUS_MAXHP];
    h.chara.nMaxSP = hero.nStatus[STATUS_MAXSP];
    h.chara.nZ = static_cast<uint8_t>(hero.nStatus[STATUS_Z]);
    h.chara.nBodyPower = hero.nStatus[STATUS_BODYPOWER];
    h.chara.nBodyImpact = static_cast<uint8_t>(hero.nStatus[STATUS_BODYIMPACT]);
    h.chara.nDefence = hero.nStatus[STATUS_DEFENCE];
    h.chara.nImpactResist = static_cast<uint8_t>(hero.nStatus[STATUS_IMPACTRESIST]);
    h.chara.nStopEase = static_cast<int16_t>(hero.nStatus[STATUS_STOPEASE]);
    h.chara.nGiant = static_cast<uint8_t>(hero.nScale);
    h.chara.vFlow = hero.flows.vFlow;
    h.nCarryHP = hero.nHp;
    h.nCarrySP = hero.nStatus[STATUS_SP];
    h.nCarryTimeLimit = timeLeft;
    h.nCarryLives = rec.nLives;
    h.nCarryBgm = stage.nBgmNo;
    rec.vCarryMark.assign(CARRY_COUNT, 0);
    // The carry marks copy the system flags as they stand now, so Apply follows the flags of the
    // moment of storing.
    for (int k = 0; k < CARRY_COUNT; ++k) rec.vCarryMark[static_cast<size_t>(k)] = Flag(sys.vCarry, k) ? 1 : 0;
    rec.bCarried = 1;
}

cCarriedValues ApplyCarriedHero(cEdChara& entry, bool keepEntry)
{
    cCarriedValues out;
    cPlayRecord& rec = PlayRecord();
    // A hero is applied only when one was stored.
    if (!rec.bCarried || rec.vHero.empty()) return out;
    const cHeroRecord& h = rec.vHero[0];
    // keepEntry skips only the entry properties: the values are still returned and the lives still
    // restored.
    if (!keepEntry)
        for (int k = 0; k < CARRY_COUNT; ++k)
            if (Marked(rec, k)) CopyProperty(k, h.chara, entry);
    // HP, SP, time limit and music come back flagged, and the caller applies them.
    if (Marked(rec, CARRY_HP)) out.hasHp = true, out.nHp = h.nCarryHP;
    if (Marked(rec, CARRY_SP)) out.hasSp = true, out.nSp = h.nCarrySP;
    if (Marked(rec, CARRY_TIME_LIMIT)) out.hasTimeLimit = true, out.nTimeLimit = h.nCarryTimeLimit;
    if (Marked(rec, CARRY_BGM)) out.hasBgm = true, out.nBgm = h.nCarryBgm;
    // Lives go straight back into the record instead of into the result.
    if (Marked(rec, CARRY_LIVES)) rec.nLives = h.nCarryLives;
    return out;
}

}  // namespace ulv
