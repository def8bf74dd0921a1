// The parameter blocks a command may carry: cEdMove for the movement
// commands (and ワープ), cEdShot for the attack and summon commands. Each is
// owned by its command; copying the command copies the block.
#pragma once

#include "data/Record.h"

namespace ulv {

// Movement parameters.
struct cEdMove : cRecord {
    // Every movement field starts at zero; Describe gives the file versions some of them are tied
    // to.
    uint8_t nDirMode = 0;
    uint8_t nDir = 0;
    int16_t nAngle = 0;
    int16_t nAngleInc = 0;
    uint8_t bMirrorAngle = 0;
    uint8_t bAxisX = 0;
    uint8_t bAxisY = 0;
    int16_t nTargetXBl = 0;
    int16_t nTargetYBl = 0;
    int16_t nTargetXDot = 0;
    int16_t nTargetYDot = 0;
    uint8_t nCoordMode = 0;
    uint8_t bStopAtTarget = 0;
    uint8_t bNoMoveX = 0;
    uint8_t bNoMoveY = 0;
    uint8_t bMirrorX = 0;
    uint8_t bMirrorY = 0;
    uint8_t bTurnWithFacing = 0;
    uint8_t bStopWhenClose = 0;
    uint8_t bKeepFacing = 0;
    uint8_t nSpecMode = 0;
    int16_t nSpeed = 0;
    int16_t nSpeedInc = 0;
    int16_t nDist = 0;
    int16_t nDistInc = 0;
    uint8_t nDistUnit = 0;
    int16_t nHoming = 0;
    int16_t nHomingInc = 0;
    uint8_t bAccel = 0;
    int16_t nMaxSpeed = 0;
    // The only floating-point field of either block.
    double dReverse = 0;
    // Files older than 830 stored 2 here as 1; cEdMove::ReadExtra renumbers it.
    uint8_t nAnimMode = 0;
    uint8_t nTargetSlot = 0;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// Attack and summon parameters.
struct cEdShot : cRecord {
    uint8_t nCount = 0;
    uint8_t nFormation = 0;
    // Three values held as one field, as is nMove below.
    int16_t nForm[3] = {};
    uint8_t nFormRef = 0;
    uint8_t nDir = 0;
    uint8_t bAim = 0;
    uint8_t nFormRefSlot = 0;
    int16_t nAngleOfs = 0;
    int16_t nAngleOfsInc = 0;
    uint8_t bMirrorAngle = 0;
    int16_t nSpread = 0;
    uint8_t bFlag4 = 0;
    uint8_t nClones = 0;
    int16_t nOfsX = 0;
    int16_t nOfsXInc = 0;
    int16_t nOfsY = 0;
    int16_t nOfsYInc = 0;
    uint8_t bFlag5 = 0;
    uint8_t bFlag6 = 0;
    int16_t nGraphic = 0;
    uint8_t nZ = 0;
    uint8_t bHidden = 0;
    uint8_t bShooterGroup = 0;
    uint8_t nGroup = 0;
    uint8_t bFlag9 = 0;
    uint8_t nShotScale = 0;
    uint8_t bFlag11 = 0;
    uint8_t nMoveKind = 0;
    int16_t nMove[3] = {};
    uint8_t nAimSlot = 0;
    uint8_t bWithScroll = 0;
    int16_t nSpeed = 0;
    int16_t nSpeedInc = 0;
    // bUseAccel, nAccel and nAccelInc are all tied to version 213.
    uint8_t bUseAccel = 0;
    int16_t nAccel = 0;
    int16_t nAccelInc = 0;
    int16_t nRange = 0;
    uint8_t bUseRange = 0;
    int16_t nRangeInc = 0;
    uint8_t bStopAtRange = 0;
    uint8_t bUseLife = 0;
    int16_t nLife = 0;
    int16_t nLifeInc = 0;
    uint8_t nBlockPass = 0;
    uint8_t nPierceChara = 0;
    uint8_t nPierceBlock = 0;
    uint8_t bCancel = 0;
    uint8_t nVanish = 0;
    int32_t nPower = 0;
    int16_t nValue1 = 0;
    int8_t nImpact = 0;  // -20..20 in one byte
    int16_t nValue2 = 0;
    uint8_t nHitItemSrc = 0;
    int16_t nHitItemNo = 0;
    uint8_t nBlockMode = 0;
    uint8_t bFlag22 = 0;
    uint8_t bFlag23 = 0;
    uint8_t nPalette = 0;
    int16_t nEntry = 0;
    uint8_t bFlag24 = 0;
    uint8_t bFlag25 = 0;
    uint8_t bReverseDir = 0;
    uint8_t bCreditShooter = 0;
    uint8_t nAttackFlowId = 0;

    // No ReadExtra override: the shot block has no conversion for older files.
    void Describe(cFieldList& f) override;
};

}  // namespace ulv
