// What a System.dat written by an older editor is given for the settings it
// did not have yet. One line per correction, in version order; each applies
// only to files older than its version.
#include "data/GameText.h"
#include "data/SystemData.h"

#include <algorithm>

namespace ulv {

namespace {

// "Insert v at i": the list is first made n entries long (new entries take
// fill, a longer list is cut), then the entries from i on move up one place,
// the last one dropping off, and entry i becomes v.
template <class T>
void InsertAt(std::vector<T>& list, size_t n, size_t i, T v, const T& fill = T{})
{
    list.resize(n, fill);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
    list.pop_back();
}

void InsertText(std::vector<std::string>& texts, size_t i, const char* text)
{
    InsertAt(texts, SYS_TEXT_COUNT, i, GameText(text));
}

void InsertIniKey(std::vector<cIniKey>& keys, size_t i, const char* key, int32_t value)
{
    cIniKey k;
    k.strKey = key;
    k.nDefault = value;
    InsertAt(keys, INI_KEY_COUNT, i, k);
}

// A list made n long, new entries taking the default element of their place.
template <class T, class Default>
void MakeLength(std::vector<T>& list, size_t n, Default defaultAt)
{
    while (list.size() < n) list.push_back(defaultAt(list.size()));
    list.resize(n);
}

}  // namespace

void cSystemData::ApplyCorrections(uint32_t v)
{
    if (v < 113) bKeepTestFlows = 0;
    if (v < 157) bMenuPicture = 0;
    if (v < 167) bMapShowBest = bStoryShowSum = bChallengeShowBest = bChallengeShowSum = 1;
    if (v < 168) InsertAt<uint8_t>(vCarry, CARRY_COUNT, 16, 1);
    if (v < 169) {
        MakeLength(vStoryMenu, 4, DefaultStoryMenuItem);
        cMenuItem autoSave;
        autoSave.bShown = 1;
        autoSave.strText = GameText("オートセーブ");
        InsertAt(vStoryMenu, 4, 1, autoSave);
        InsertText(vSysText, 12, "保存先が不明です！一度は「セーブ」して下さい！");
        InsertText(vSysText, 12, "オートセーブＯＦＦ");
        InsertText(vSysText, 12, "オートセーブＯＮ");
    }
    if (v < 170) bFontCentre = 0;
    if (v < 181) {
        for (size_t k = 0; k < std::min<size_t>(vPlayKind.size(), 3); ++k) {
            vPlayKind[k].vRankKind.resize(cPlayKind::kRankKinds, 0);
            vPlayKind[k].vRankKind[3] = vPlayKind[k].vRankKind[4] = 0;
        }
        InsertText(vSysText, 8, "残りHP");
        InsertText(vSysText, 9, "残りSP");
    }
    if (v < 184) bReplay = 1;
    if (v < 185) bExtend = 1;
    if (v < 187) bRgbTransparent = 0;
    if (v < 188) bRestoreVarsStory = bRestoreVarsChallenge = bRestoreVarsFree = 1;
    if (v < 191) bContinue = bMapShowLives = 0;
    if (v < 192) bRestoreVarsTest = 1;
    if (v < 193) {
        InsertText(vSysText, 22, "リトライ");
        InsertText(vSysText, 23, "マップへ戻る");
    }
    if (v < 201) InsertAt<uint8_t>(vCarry, CARRY_COUNT, 14, 0);
    if (v < 202) vSceneBgmLoop.assign(SCENE_BGM_COUNT, 1);
    if (v < 205) nFontFace = 60;
    if (v < 210) InsertAt<uint8_t>(vCarry, CARRY_COUNT, 9, 0);
    if (v < 214) bScrollCarriesFlyingHero = 1;
    if (v < 224) bRetryStory = bRetryChallenge = 0;
    if (v < 261) nScaleMode = 1;
    if (v < 272) nSysOpt33 = 0;
    if (v < 286) {
        InsertIniKey(vIniKey, 0, "Direct3D", 1);
        if (vIniKey[3].nDefault > 2) vIniKey[3].nDefault = 2;
    }
    if (v < 287) bFlashColorD3D = 0;
    if (v < 289) bPalCycle = bRgbTransparent == 0 ? 1 : 0;
    if (v < 501) vDropOnMiss.assign(CARRY_COUNT, 0);
    if (v < 515) nFlashStep = 16;
    if (v < 525) bNoFireLimit = 1;
    if (v < 555) nSysOpt39 = 1;
    if (v < 567) InsertIniKey(vIniKey, 4, "DD_VideoStretch", 0);
    if (v < 568) {
        InsertIniKey(vIniKey, 4, "D3D_FontCache", 0);
        InsertIniKey(vIniKey, 5, "DD_FontCache", 1);
    }
    if (v < 587) {
        MakeLength(vStatusItem, STATUS_ITEM_COUNT, DefaultStatusItem);
        for (size_t i : {2, 3}) {  // HP and SP
            vStatusItem[i].nLowLevel = 33;
            vStatusItem[i].bLowPercent = 1;
        }
    }
    if (v < 637) bProtectFixedBlocks = v <= 616 ? 1 : 0;
    if (v < 669) bLooseKeyOrder = 1;
    if (v < 670) {
        nDepthD3D = 0;
        nDepthDD = 2;
    }
    if (v < 672) InsertIniKey(vIniKey, 9, "English", 0);
    if (v < 677) bLandUpward = 1;
    if (v < 695) bSignedMoveTime = 1;
    if (v < 696) nSysOpt44 = 1;
    if (v < 697) bStartFlowsFirst = 1;
    if (v < 721) bWarpDiagFlyOnly = 1;
    if (v < 728) bChargeAngleMode = 1;
    if (v < 733) nSysOpt48 = 1;
    if (v < 744) bTrigCheckFirst = 1;
    if (v < 749) bSimpleJump = 1;
    if (v < 752) nSysOpt51 = 1;
    if (v < 756) InsertText(vSysText, 22, "マップへ戻る");
    if (v < 757) bMapReturnStory = 0;
    if (v < 763) bImmediateReact = bPowerlessShotTouch = 1;
    if (v < 768) nSysOpt54 = 1;
    if (v < 773) bNoAxisLock = 1;
    if (v < 781) bKeepKnockAtCeiling = 1;
    if (v < 782) nSysOpt57 = 1;
    if (v < 783) bTurnAllModes = 1;
    if (v < 793) bSimpleGround = 1;
    if (v < 805) bEdgeTurnMode = 1;
    if (v < 808) bBlockCharaKeepKnock = 1;
    if (v < 818) bUnembedAllSides = nSysOpt63 = 1;
    if (v < 819) bInfiniteLivesZero = 1;
    if (v < 821) bSaveSlots = 0;
    if (v < 822) bWarpCellPlace = 1;
    if (v < 827) bKeepStageHero = 1;
    if (v < 831) bNoGiantGrace = 1;
    if (v < 833 && v > 816) bPicFollow = 1;
    if (v < 837) bOverlapAll = 1;
    if (v < 838) bPauseAllowed = 1;
    if (v < 839) bBlockCharaLandAlt = 1;
}

}  // namespace ulv
