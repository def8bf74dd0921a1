// The project settings, data\System.dat: the game title, the rules of the
// game modes, the menu and system texts, the status-window layout, the scene
// music, the System.ini defaults and a long row of behaviour switches, each
// stored from the data version that introduced it. Loaded once at start-up
// and read-only afterwards.
#pragma once

#include "core/Checked.h"
#include "data/Record.h"
#include "data/SystemItems.h"

#include <string>
#include <vector>

namespace ulv {

// The hero properties that can be carried from one stage to the next
// (indices into vCarry and vDropOnMiss).
enum CarryProperty : int {
    CARRY_IMAGE = 0,         // nImageNo (0 becomes 1 when restored), nImageKind, nAnimeNo
    CARRY_ANIME_SET = 1,     // nAnimeSetNo
    CARRY_Z = 2,             // nZ
    CARRY_TRANSPARENT = 3,   // bTransparent
    CARRY_APPEAR_EFFECT = 4, // nAppearEffectNo, nAppearEffectKind, nAppearEffectParam
    CARRY_DIR_FIXED = 5,     // bDirFixed
    CARRY_FLYING = 6,        // nFlying
    CARRY_INVINCIBLE = 7,    // nInvincible
    CARRY_GIANT = 8,         // nGiant
    CARRY_SCROLL_SYNC = 9,   // bScrollSync
    CARRY_SIGHT = 10,        // nSightShape and nSight
    CARRY_HP = 11,           // the current HP
    CARRY_SP = 12,           // the current SP
    CARRY_MAX_HP = 13,       // nMaxHP
    CARRY_MAX_SP = 14,       // nMaxSP
    CARRY_BOX_MODE = 15,     // nBoxMode
    CARRY_BODY_POWER = 16,   // nBodyPower
    CARRY_BODY_IMPACT = 17,  // nBodyImpact
    CARRY_DEFENCE = 18,      // nDefence
    CARRY_IMPACT_RESIST = 19,// nImpactResist
    CARRY_STOP_EASE = 20,    // nStopEase
    CARRY_FLOWS = 21,        // the hero's flows (vFlow)
    CARRY_TIME_LIMIT = 22,   // the stage's nTimeLimit
    CARRY_LIVES = 23,        // the play record's nLives
    CARRY_BGM = 24,          // the stage's nBgmNo
    CARRY_COUNT = 25
};

// Play kinds: indices of vLivesInit, vLivesInfinite and vPlayKind.
enum { PLAYKIND_COUNT = 4 };
// Scene music slots: title, world map and story menu, challenge, options.
enum { SCENE_BGM_COUNT = 4 };
enum { SYS_TEXT_COUNT = 29, SYS_SOUND_COUNT = 17, INI_KEY_COUNT = 10, STATUS_ITEM_COUNT = 5 };
// nChallengeStages is kept within 0..kMaxChallengeStages after loading.
constexpr int32_t kMaxChallengeStages = 9999;

class cSystemData : public cRecord {
public:
    cSystemData();

    std::string strTitle;

    int32_t bExtend = 0;
    int32_t nExtendScore = 0;
    int32_t bPauseAllowed = 0;
    int32_t bPauseFrontOnly = 0;
    int32_t bFontSymbols = 0;
    int32_t nFontFace = 0;
    int32_t bFontCentre = 0;
    int32_t bKeepTestFlows = 0;
    int32_t bReplay = 0;
    int32_t bMenuPicture = 0;
    int32_t bSaveSlots = 0;
    int32_t bMapLivesInit = 0;
    int32_t bContinue = 0;
    int32_t bMapShowLives = 0;
    int32_t nChallengeStages = 0;
    int32_t bChallengeFree = 0;
    int32_t bMapShowBest = 0;
    int32_t bStoryShowSum = 0;
    int32_t bRestoreVarsStory = 0;
    int32_t bRetryStory = 0;
    int32_t bChallengeShowBest = 0;
    int32_t bChallengeShowSum = 0;
    int32_t bRestoreVarsChallenge = 0;
    int32_t bRetryChallenge = 0;
    int32_t bRestoreVarsFree = 0;
    int32_t bRestoreVarsTest = 0;
    int32_t bRgbTransparent = 0;
    uint8_t nTransRed = 0;
    uint8_t nTransGreen = 0;
    uint8_t nTransBlue = 0;
    int32_t bScrollCarriesFlyingHero = 0;
    int32_t nScaleMode = 0;
    int32_t nSysOpt33 = 0;
    int32_t bFlashColorD3D = 0;
    int32_t nFlashStep = 0;
    int32_t bPalCycle = 0;
    int32_t bMapReturnStory = 0;
    int32_t bNoFireLimit = 0;
    int32_t nSysOpt39 = 0;
    int32_t bProtectFixedBlocks = 0;
    int32_t bLooseKeyOrder = 0;
    int32_t bLandUpward = 0;
    int32_t bSignedMoveTime = 0;
    int32_t nSysOpt44 = 0;
    int32_t bStartFlowsFirst = 0;
    int32_t bWarpDiagFlyOnly = 0;
    int32_t bChargeAngleMode = 0;
    int32_t nSysOpt48 = 0;
    int32_t bTrigCheckFirst = 0;
    int32_t bSimpleJump = 0;
    int32_t nSysOpt51 = 0;
    int32_t bImmediateReact = 0;
    int32_t bPowerlessShotTouch = 0;
    int32_t nSysOpt54 = 0;
    int32_t bNoAxisLock = 0;
    int32_t bKeepKnockAtCeiling = 0;
    int32_t nSysOpt57 = 0;
    int32_t bTurnAllModes = 0;
    int32_t bSimpleGround = 0;
    int32_t bEdgeTurnMode = 0;
    int32_t bBlockCharaKeepKnock = 0;
    int32_t bUnembedAllSides = 0;
    int32_t nSysOpt63 = 0;
    int32_t bInfiniteLivesZero = 0;
    int32_t bWarpCellPlace = 0;
    int32_t bKeepStageHero = 0;
    int32_t bNoGiantGrace = 0;
    int32_t bPicFollow = 0;
    int32_t bOverlapAll = 0;
    int32_t bBlockCharaLandAlt = 0;
    int32_t nDepthD3D = 0;
    int32_t nDepthDD = 0;

    CheckedVector<uint8_t> vCarry;       // CARRY_COUNT flags: carried to the next stage
    CheckedVector<uint8_t> vDropOnMiss;  // CARRY_COUNT flags: dropped when a life is lost
    CheckedVector<cStatusItem> vStatusItem;
    CheckedVector<int32_t> vLivesInit;
    CheckedVector<int32_t> vLivesInfinite;
    CheckedVector<cPlayKind> vPlayKind;
    CheckedVector<std::string> vSysText;
    CheckedVector<std::string> vSysSound;
    CheckedVector<int32_t> vSceneBgm;  // music database entry per scene slot; 0 = none
    CheckedVector<uint8_t> vSceneBgmLoop;
    CheckedVector<cMenuItem> vTitleMenu;
    CheckedVector<cMenuItem> vStoryMenu;
    CheckedVector<cMenuItem> vOptionMenu;
    CheckedVector<std::string> vRankModeText;
    CheckedVector<cIniKey> vIniKey;

    void SetDefaults();
    // Pulls the values that other data refer to back into range: a scene
    // music number outside the music database becomes 0 (no music), and the
    // number of challenge stages is kept within 0..kMaxChallengeStages.
    void Normalize();
    // Number of ranking kinds recorded in a play kind (0 when it keeps none).
    int CountRankKinds(int playKind) const;
    // The face name (CP932) of nFontFace; empty outside the list.
    std::string FontFace() const;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    // Default elements of the lists, by position.
    static cStatusItem DefaultStatusItem(size_t i);
    static cMenuItem DefaultStoryMenuItem(size_t i);

private:
    // The fixes for files older than the current version, in version order.
    void ApplyCorrections(uint32_t fileVersion);
    int32_t NormalizedSceneBgm(int32_t entry) const;
};

// The process-wide project settings.
cSystemData& SystemData();

}  // namespace ulv
