/*
 * Describes the fields of the two command parameter blocks to the record framework: cEdMove for
 * movement and cEdShot for attacks and summons. A number after a field ties it to the file version
 * given there, the same way PlayRecord's Describe numbers line up with the version checks in its
 * ApplyCorrections. Only cEdMove reads anything extra: it renumbers one animation mode for older
 * files after the generic fields are read. Neither block stores data beyond what Describe lists.
 */
#include "data/ParamBlocks.h"

namespace ulv {

void cEdMove::Describe(cFieldList& f)
{
    f.Field("nDirMode", nDirMode);
    f.Field("nDir", nDir);
    f.Field("nAngle", nAngle);
    f.Field("nAngleInc", nAngleInc);
    // Fields with no number carry no version; bMirrorAngle is tied to 158, nDistUnit to 159 and
    // bKeepFacing with nAnimMode to 162.
    f.Field("bMirrorAngle", bMirrorAngle, 158);
    f.Field("bAxisX", bAxisX);
    f.Field("bAxisY", bAxisY);
    f.Field("nTargetXBl", nTargetXBl);
    f.Field("nTargetYBl", nTargetYBl);
    f.Field("nTargetXDot", nTargetXDot);
    f.Field("nTargetYDot", nTargetYDot);
    f.Field("nCoordMode", nCoordMode);
    f.Field("bStopAtTarget", bStopAtTarget);
    f.Field("bNoMoveX", bNoMoveX);
    f.Field("bNoMoveY", bNoMoveY);
    f.Field("bMirrorX", bMirrorX);
    f.Field("bMirrorY", bMirrorY);
    f.Field("bTurnWithFacing", bTurnWithFacing);
    f.Field("bStopWhenClose", bStopWhenClose);
    f.Field("bKeepFacing", bKeepFacing, 162);
    f.Field("nSpecMode", nSpecMode);
    f.Field("nSpeed", nSpeed);
    f.Field("nSpeedInc", nSpeedInc);
    f.Field("nDist", nDist);
    f.Field("nDistInc", nDistInc);
    f.Field("nDistUnit", nDistUnit, 159);
    f.Field("nHoming", nHoming);
    f.Field("nHomingInc", nHomingInc);
    f.Field("bAccel", bAccel);
    f.Field("nMaxSpeed", nMaxSpeed);
    f.Field("dReverse", dReverse);
    f.Field("nAnimMode", nAnimMode, 162);
    // The slot fields of both blocks (nTargetSlot here; nFormRefSlot and nAimSlot in cEdShot) all
    // share version 767.
    f.Field("nTargetSlot", nTargetSlot, 767);
}

// Reads nothing from the stream; the generic fields already hold the file's values, so this only
// corrects nAnimMode.
bool cEdMove::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // "静止アニメ" took the place of the old mode 1, which now reads "その他".
    if (ctx.fileVersion < 830 && nAnimMode == 1) nAnimMode = 2;
    return true;
}

void cEdShot::Describe(cFieldList& f)
{
    f.Field("nCount", nCount);
    f.Field("nFormation", nFormation);
    f.Field("nForm", nForm);
    // nFormRef came in at 671, and the accel fields below at 213.
    f.Field("nFormRef", nFormRef, 671);
    f.Field("nDir", nDir);
    f.Field("bAim", bAim);
    f.Field("nFormRefSlot", nFormRefSlot, 767);
    f.Field("nAngleOfs", nAngleOfs);
    f.Field("nAngleOfsInc", nAngleOfsInc);
    f.Field("bMirrorAngle", bMirrorAngle, 158);
    f.Field("nSpread", nSpread);
    f.Field("bFlag4", bFlag4);
    f.Field("nClones", nClones);
    f.Field("nOfsX", nOfsX);
    f.Field("nOfsXInc", nOfsXInc);
    f.Field("nOfsY", nOfsY);
    f.Field("nOfsYInc", nOfsYInc);
    f.Field("bFlag5", bFlag5);
    f.Field("bFlag6", bFlag6);
    f.Field("nGraphic", nGraphic);
    f.Field("nZ", nZ);
    f.Field("bHidden", bHidden);
    f.Field("bShooterGroup", bShooterGroup);
    f.Field("nGroup", nGroup);
    f.Field("bFlag9", bFlag9);
    f.Field("nShotScale", nShotScale);
    f.Field("bFlag11", bFlag11);
    f.Field("nMoveKind", nMoveKind);
    f.Field("nMove", nMove);
    f.Field("nAimSlot", nAimSlot, 767);
    f.Field("bWithScroll", bWithScroll, 211);
    f.Field("nSpeed", nSpeed);
    f.Field("nSpeedInc", nSpeedInc);
    f.Field("bUseAccel", bUseAccel, 213);
    f.Field("nAccel", nAccel, 213);
    f.Field("nAccelInc", nAccelInc, 213);
    f.Field("nRange", nRange);
    f.Field("bUseRange", bUseRange);
    f.Field("nRangeInc", nRangeInc);
    f.Field("bStopAtRange", bStopAtRange);
    f.Field("bUseLife", bUseLife);
    f.Field("nLife", nLife);
    f.Field("nLifeInc", nLifeInc);
    f.Field("nBlockPass", nBlockPass);
    f.Field("nPierceChara", nPierceChara);
    // nPierceBlock is tied to version 636, later than the other pierce and pass fields.
    f.Field("nPierceBlock", nPierceBlock, 636);
    f.Field("bCancel", bCancel);
    f.Field("nVanish", nVanish);
    f.Field("nPower", nPower);
    f.Field("nValue1", nValue1);
    f.Field("nImpact", nImpact);
    f.Field("nValue2", nValue2);
    f.Field("nHitItemSrc", nHitItemSrc);
    f.Field("nHitItemNo", nHitItemNo);
    f.Field("nBlockMode", nBlockMode);
    f.Field("bFlag22", bFlag22);
    f.Field("bFlag23", bFlag23, 197);
    f.Field("nPalette", nPalette);
    f.Field("nEntry", nEntry);
    f.Field("bFlag24", bFlag24);
    f.Field("bFlag25", bFlag25);
    f.Field("bReverseDir", bReverseDir);
    // The shooter-credit flag and the attack flow id share version 762.
    f.Field("bCreditShooter", bCreditShooter, 762);
    f.Field("nAttackFlowId", nAttackFlowId, 762);
}

}  // namespace ulv
