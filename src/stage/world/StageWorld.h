// What the physics of one running stage shares: the stage constants that
// follow from its hit-judgement level and gravity, the project settings the
// physics obey, the block map, the two scroll axes and the characters. The
// play scene owns one; the hooks connect it to flows, sounds and items.
#pragma once

#include "stage/world/BlockMap.h"
#include "stage/world/Chara.h"
#include "stage/world/Item.h"
#include "stage/world/ObjectList.h"
#include "stage/world/ScrollAxis.h"
#include "stage/world/Shot.h"

#include <array>

#include <functional>
#include <memory>
#include <vector>

namespace ulv {

class cEdStage;
class cDbSwordType;
struct cEdItem;

// The constants of a hit-judgement level L (1..19) and gravity G per frame.
struct cPhysics {
    int32_t N = 1;       // sub-steps per frame
    double T = 1;        // N as a real number
    double Vmax = 6;     // speed limit, dots per sub-step
    double G = 0;        // gravity per frame (a non-finite setting counts as 0)
    double g = 0;        // gravity per sub-step
    int32_t A = 8;       // air threshold, sub-steps

    static cPhysics For(int32_t level, double gravity);
};

// The project settings the physics read.
struct cPhysicsSettings {
    int32_t bLandUpward = 0;
    int32_t bKeepKnockAtCeiling = 0;
    int32_t bSimpleGround = 0;
    int32_t bProtectFixedBlocks = 0;
    int32_t bOverlapAll = 0;
    int32_t bSimpleJump = 0;
    int32_t nScaleMode = 0;
    int32_t bScrollCarriesFlyingHero = 0;
    // Movement commands.
    int32_t bTurnAllModes = 0;
    int32_t bNoAxisLock = 0;
    int32_t bChargeAngleMode = 0;
    int32_t bEdgeTurnMode = 0;
    // Block characters.
    int32_t bBlockCharaKeepKnock = 0;
    int32_t bUnembedAllSides = 0;
    int32_t bBlockCharaLandAlt = 0;
    // Shots: the files of "落雷" step by the shot's size alone (nSysOpt39).
    int32_t bLightningSizeStep = 0;

    // From the loaded project settings.
    static cPhysicsSettings FromSystem();
};

// The centres of the members of a character group placed with its centre
// at (cx, cy): nCharaOpt6 members (at least one); member i sits at
// i x step + offset on each axis (nCharaOpt7B/nCharaOpt7A horizontally,
// nCharaOpt8B/nCharaOpt8A vertically); a left-facing entry negates the
// offset of an axis whose mirror flag (nCharaOpt7C, nCharaOpt8C) is set.
struct cPoint {
    double x = 0, y = 0;
};
std::vector<cPoint> MemberCentres(const cEdChara& e, double cx, double cy);

struct cStageWorld {
    cPhysics phys;
    cPhysicsSettings set;
    cBlockMap map;
    cScrollAxis sx, sy;
    std::vector<std::unique_ptr<cHero>> heroes;  // one element
    cObjectList<cChara> charas;
    cObjectList<cShot> shots;  // shots and sword strokes, in creation order
    cObjectList<cItem> items;  // placed and summoned items, in creation order
    std::vector<cItemShow> itemShows;  // pictures of items just taken
    cSerialCounter serials;
    // The stage's hit-range settings (nHitCfg): the hero's 0..23, the
    // computer characters' 24..47.
    std::array<int32_t, 49> hitCfg{};
    // The sword types of the database (none: every stroke ends at once).
    const std::vector<cDbSwordType>* pSwords = nullptr;
    // The live-shot cap was reached on this stage (reported once).
    bool bShotCapReported = false;
    // The sub-step of the frame being run (0 .. N - 1); the play step sets it.
    int32_t nSubStep = 0;

    // A trigger (9..15: block contacts) offered to a character's flows.
    std::function<void(cCharaBase&, int trigger)> fnTrigger;
    // A trigger with the character it concerns (16, 17: the rider); without
    // it such triggers go through fnTrigger.
    std::function<void(cCharaBase&, int trigger, cCharaBase& object)> fnTriggerWith;
    std::function<void(int sound)> fnSound;
    // The effect of a block's item given to the hero: 0 on success, else
    // the failure result BlockItem returns.
    std::function<int(cHero&, const cBlockCell&)> fnBlockItem;
    // Places an item summoned by a command: its top-left corner, its life
    // in sub-steps (the largest int32: none) and its facing.
    std::function<void(const cEdItem&, double x, double y, int32_t life, int facing)> fnPlaceItem;

    // Map, axes and constants for a stage.
    void SetStage(const cEdStage& stage);
    // Creates the hero and the placed characters with their group members,
    // in placement order. `heroEntry` stands in for the hero placement's
    // entry (a hero carried in), at the placement's position.
    void PlaceCharas(const cEdStage& stage, const cEdChara* heroEntry = nullptr);
    cHero* Hero() { return heroes.empty() ? nullptr : heroes.front().get(); }
};

}  // namespace ulv
