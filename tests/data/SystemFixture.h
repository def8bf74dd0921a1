// A System.dat built byte by byte from the documented layout (not from the
// record's own description, whose mistakes it would share).
#pragma once

#include "FileBytes.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace ulv::test {

// The documented layout of System.dat's registered fields, row by row:
// name, first version, last version, width. An empty name is the int32 that
// only files of versions 221 to 259 carry.
struct Row {
    // The record member the row fills, used as its JSON key; the empty name marks the discarded
    // word.
    const char* name;
    // since and until are both inclusive. The 9999 of rows still in the layout lies above every
    // version used here.
    uint32_t since;
    uint32_t until;
    // 4 for int32 rows and 1 for the three colour rows written with U8.
    int width;
};
// Rows are in file order, and a row's index here is the i of RowValue(i). For example,
// bScrollCarriesFlyingHero at index 30 stores 130.
inline const Row kRows[] = {
    {"bExtend", 185, 9999, 4}, {"nExtendScore", 1, 9999, 4}, {"bPauseAllowed", 838, 9999, 4},
    {"bPauseFrontOnly", 1, 9999, 4}, {"bFontSymbols", 1, 9999, 4}, {"nFontFace", 205, 9999, 4},
    {"bFontCentre", 170, 9999, 4}, {"bKeepTestFlows", 113, 9999, 4}, {"bReplay", 184, 9999, 4},
    {"bMenuPicture", 157, 9999, 4}, {"bSaveSlots", 821, 9999, 4}, {"bMapLivesInit", 1, 9999, 4},
    {"bContinue", 191, 9999, 4}, {"bMapShowLives", 191, 9999, 4}, {"nChallengeStages", 1, 9999, 4},
    {"bChallengeFree", 1, 9999, 4}, {"bMapShowBest", 167, 9999, 4}, {"bStoryShowSum", 167, 9999, 4},
    {"bRestoreVarsStory", 188, 9999, 4}, {"bRetryStory", 224, 9999, 4}, {"bChallengeShowBest", 167, 9999, 4},
    {"bChallengeShowSum", 167, 9999, 4}, {"bRestoreVarsChallenge", 188, 9999, 4},
    {"bRetryChallenge", 224, 9999, 4}, {"bRestoreVarsFree", 188, 9999, 4}, {"bRestoreVarsTest", 192, 9999, 4},
    {"bRgbTransparent", 187, 9999, 4}, {"nTransRed", 187, 9999, 1}, {"nTransGreen", 187, 9999, 1},
    {"nTransBlue", 187, 9999, 1}, {"bScrollCarriesFlyingHero", 214, 9999, 4}, {"", 221, 259, 4},
    {"nScaleMode", 261, 9999, 4}, {"nSysOpt33", 272, 9999, 4}, {"bFlashColorD3D", 287, 9999, 4},
    {"nFlashStep", 515, 9999, 4}, {"bPalCycle", 289, 9999, 4}, {"bMapReturnStory", 757, 9999, 4},
    {"bNoFireLimit", 525, 9999, 4}, {"nSysOpt39", 555, 9999, 4}, {"bProtectFixedBlocks", 637, 9999, 4},
    {"bLooseKeyOrder", 669, 9999, 4}, {"bLandUpward", 677, 9999, 4}, {"bSignedMoveTime", 695, 9999, 4},
    {"nSysOpt44", 696, 9999, 4}, {"bStartFlowsFirst", 697, 9999, 4}, {"bWarpDiagFlyOnly", 721, 9999, 4},
    {"bChargeAngleMode", 728, 9999, 4}, {"nSysOpt48", 733, 9999, 4}, {"bTrigCheckFirst", 744, 9999, 4},
    {"bSimpleJump", 749, 9999, 4}, {"nSysOpt51", 752, 9999, 4}, {"bImmediateReact", 763, 9999, 4},
    {"bPowerlessShotTouch", 763, 9999, 4}, {"nSysOpt54", 768, 9999, 4}, {"bNoAxisLock", 773, 9999, 4},
    {"bKeepKnockAtCeiling", 781, 9999, 4}, {"nSysOpt57", 782, 9999, 4}, {"bTurnAllModes", 783, 9999, 4},
    {"bSimpleGround", 793, 9999, 4}, {"bEdgeTurnMode", 805, 9999, 4}, {"bBlockCharaKeepKnock", 808, 9999, 4},
    {"bUnembedAllSides", 818, 9999, 4}, {"nSysOpt63", 818, 9999, 4}, {"bInfiniteLivesZero", 819, 9999, 4},
    {"bWarpCellPlace", 822, 9999, 4}, {"bKeepStageHero", 827, 9999, 4}, {"bNoGiantGrace", 831, 9999, 4},
    {"bPicFollow", 833, 9999, 4}, {"bOverlapAll", 837, 9999, 4}, {"bBlockCharaLandAlt", 839, 9999, 4},
    {"nDepthD3D", 670, 9999, 4}, {"nDepthDD", 670, 9999, 4},
};

inline bool InVersion(const Row& r, uint32_t v)
{
    // The empty-name row (221..259) is in 221 and 259 but not in 220 or 260.
    return v >= r.since && v <= r.until;
}

// The value the fixtures store in row i: distinct for every row, small
// enough for the byte rows and inside every range the loader keeps.
inline int RowValue(size_t i)
{
    // The largest index, 72, gives 172. The byte rows at 27..29 get 127..129, which fit in a byte.
    return 100 + static_cast<int>(i);
}

// What the fixtures put into the lists after the generic part.
struct Lists {
    // 25 carry flags, all 0 unless a test fills them.
    std::vector<int> carry = std::vector<int>(25, 0);
    // 29 matches the text count of a current record; tests of older files lower it.
    size_t sysTexts = 29;
    size_t storyItems = 4;
    // Ten ini key defaults, written as the third int of each key entry.
    std::vector<int> iniDefaults = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Scene music indices, written as int32 values so tests can store negatives.
    std::vector<int> sceneBgm = {1, 2, 3, 4};
};

inline std::vector<uint8_t> SystemFile(uint32_t v, const Lists& lists = {})
{
    FileBytes f;
    f.I32(v);
    size_t count = 0;
    // The stored count includes the empty-name row where the version carries it, so it equals the
    // number of rows that follow.
    for (const Row& r : kRows) count += InVersion(r, v);
    f.I32(static_cast<int64_t>(count));
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        if (!InVersion(r, v)) continue;
        // The empty-name row gets a fixed filler unlike any RowValue, so a member that receives it
        // fails its check.
        int value = *r.name ? RowValue(i) : 0x5A5A5A5A;
        if (r.width == 1) f.U8(value);
        else f.I32(value);
    }
    // The title entry follows the field block in every version.
    f.I32(1).Str("title");

    f.I32(static_cast<int64_t>(lists.carry.size()));
    for (int c : lists.carry) f.U8(c);
    // This 25-byte list is written only from 501, with every third byte set (i % 3 == 0).
    if (v >= 501) {
        f.I32(25);
        for (int i = 0; i < 25; ++i) f.U8(i % 3 == 0);
    }
    f.I32(5);  // status items
    for (int i = 0; i < 5; ++i) {
        // The field count depends on version: 168 gives 3, 300 gives 4 and 587 gives 6. The
        // optional ints are written to match that count.
        int fields = v >= 587 ? 6 : v >= 204 ? 4 : 3;
        f.I32(fields).I32(1).I32(0).I32(i + 1);
        if (v >= 204) f.I32(0);
        if (v >= 587) f.I32(50).I32(0);
        f.I32(1).Str("s" + std::to_string(i));
    }
    f.I32(4).I32(3).I32(3).I32(3).I32(9);  // initial lives
    if (v >= 191) f.I32(4).I32(0).I32(1).I32(0).I32(1);
    if (v >= 186) {
        f.I32(4);
        // Four play kinds, each ending in five bytes; the fourth has its second int 0 because k ==
        // 3.
        for (int k = 0; k < 4; ++k) f.I32(1).I32(k != 3).I32(0).I32(5).U8(1).U8(0).U8(1).U8(0).U8(1);
    }
    f.I32(static_cast<int64_t>(lists.sysTexts));
    for (size_t i = 0; i < lists.sysTexts; ++i) f.Str("t" + std::to_string(i));
    f.I32(17);
    // Seventeen sound names, only the fourth non-empty.
    for (int i = 0; i < 17; ++i) f.Str(i == 3 ? "se3.wav" : "");
    f.I32(static_cast<int64_t>(lists.sceneBgm.size()));
    for (int b : lists.sceneBgm) f.I32(b);
    if (v >= 202) f.I32(4).U8(0).U8(1).U8(0).U8(1);
    auto menu = [&](size_t n, const char* prefix) {
        f.I32(static_cast<int64_t>(n));
        // In each menu item the second int is 0 only for item 1, and the text is prefix plus
        // index.
        for (size_t i = 0; i < n; ++i) f.I32(1).I32(i != 1).I32(1).Str(prefix + std::to_string(i));
    };
    menu(7, "m");
    menu(lists.storyItems, "s");
    menu(6, "o");
    if (v >= 674) f.I32(4).Str("r0").Str("r1").Str("r2").Str("r3");
    f.I32(static_cast<int64_t>(lists.iniDefaults.size()));
    for (size_t i = 0; i < lists.iniDefaults.size(); ++i)
        f.I32(2).I32(7).I32(lists.iniDefaults[i]).I32(2).Str("k" + std::to_string(i)).Str("");
    return f.b;
}

}  // namespace ulv::test
