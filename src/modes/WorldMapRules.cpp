/*
 * Evaluates the world map's rules against the play record without touching the screen: entry
 * requirements, which entry a cell offers, whether the icon may stand on or step to a cell, the
 * file and key names of an entry's stage, and the record set up on entering it. Every function is
 * free and keeps no state of its own; ChooseEntry is the base that CanStandOn and StepIcon build
 * on, while StartsByItself and CanEnter judge the entry it returns. Only EnterMapStage writes to
 * the record.
 */
#include "modes/WorldMapRules.h"

#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Report.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "data/Variables.h"
#include "input/InputDevice.h"
#include "screens/StageRoute.h"

#include <algorithm>
#include <cstdlib>

namespace ulv {

namespace {

// The story's numbered stages ("s01-1"), for an entry that names no file.
constexpr const char* kStoryPrefix = "data\\stg4\\s";

}  // namespace

bool CompareMapVar(int cmp, int32_t variable, int32_t value)
{
    // Both sides are widened to 64 bits so that llabs of the lowest 32-bit value does not
    // overflow. For example CMP_MULTIPLE with variable -6 and value 4 gives 6 % 4 = 2, so it fails
    // and CMP_NOT_MULTIPLE holds.
    const int64_t v = variable, w = value;
    switch (cmp) {
    case CMP_EQUAL: return v == w;
    case CMP_NOT_EQUAL: return v != w;
    case CMP_AT_LEAST: return v >= w;
    case CMP_AT_MOST: return v <= w;
    case CMP_ABOVE: return v > w;
    case CMP_BELOW: return v < w;
    // Every number is a multiple of 0 in the game's sense, and none is
    // "not a multiple" of it: the division by 0 never happens.
    case CMP_MULTIPLE: return w == 0 || std::llabs(v) % std::llabs(w) == 0;
    case CMP_NOT_MULTIPLE: return w != 0 && std::llabs(v) % std::llabs(w) != 0;
    default: return false;
    }
}

bool StageCleared(const cPlayRecord& rec, int32_t stageNo)
{
    // Stage 0 passes this bounds check, but EntryUsable only asks for a stage when the number is
    // above 0.
    return stageNo >= 0 && static_cast<size_t>(stageNo) < rec.vStageCleared.size() &&
           rec.vStageCleared[static_cast<size_t>(stageNo)] != 0;
}

bool EntryUsable(const cMapEntry& e, const cPlayRecord& rec)
{
    if (e.nNeedStage > 0 && !StageCleared(rec, e.nNeedStage)) return false;
    // Common variables are numbered 1..1000; any other number asks for none.
    if (e.nNeedVar > 0 && e.nNeedVar < kCommonVars) {
        const size_t i = static_cast<size_t>(e.nNeedVar);
        // A variable past the end of the record's list reads as 0, so for example an equal-to-0
        // requirement holds on an empty list.
        const int32_t v = i < rec.vCommonVar.size() ? rec.vCommonVar[i] : 0;
        if (!CompareMapVar(e.nNeedCmp, v, e.nNeedValue)) return false;
    }
    // The score requirement is checked for every entry; a requirement of 0 passes whenever the
    // summed best is not negative.
    return rec.nBestSum >= e.nNeedScore;
}

const cMapEntry* ChooseEntry(const cWorldMap& map, int x, int y, const cPlayRecord& rec)
{
    const cMapSpot* spot = map.FindSpot(x, y);
    if (!spot) return nullptr;
    // The spot's list order is the priority: the first entry whose requirements hold wins, so an
    // entry needing a cleared stage listed before a plain one replaces it once that stage is
    // cleared.
    for (const cMapEntry& e : spot->vEntry)
        if (EntryUsable(e, rec)) return &e;
    return nullptr;
}

bool StartsByItself(const cMapEntry* e, const cPlayRecord& rec)
{
    // Once the stage is cleared it no longer starts by itself, even when it may be entered again.
    return IsStage(e) && !e->bNeedConfirm && !StageCleared(rec, e->nMapStageNo);
}

bool CanEnter(const cMapEntry* e, const cPlayRecord& rec)
{
    return IsStage(e) && (!StageCleared(rec, e->nMapStageNo) || e->bReenter);
}

bool CanStandOn(const cWorldMap& map, int x, int y, const cPlayRecord& rec)
{
    // Cells outside the map are refused before any entry or chip is looked up.
    if (x < 0 || y < 0 || x >= map.nWidth || y >= map.nHeight) return false;
    const cMapEntry* e = ChooseEntry(map, x, y, rec);
    // An entry decides over the chip: any entry other than a wall makes the cell walkable even on
    // a blocked chip.
    if (e) return e->nKind != ENTRY_WALL;
    const int32_t chip = map.ChipAt(x, y);
    // A chip number with no chip definition counts as walkable ground.
    if (chip < 0 || static_cast<size_t>(chip) >= map.vChip.size()) return true;
    return map.vChip[static_cast<size_t>(chip)].bBlocked == 0;
}

cMapStep StepIcon(const cWorldMap& map, const cPlayRecord& rec, int x, int y, int facing, uint16_t dir)
{
    cMapStep s{x, y, facing, false};
    int dx = 0, dy = 0;
    // Only one direction is used per step, so left with up moves left only.
    if (dir & kDirLeft) dx = -1;
    else if (dir & kDirRight) dx = 1;
    else if (dir & kDirUp) dy = -1;
    else if (dir & kDirDown) dy = 1;
    else return s;
    // The facing turns before the move is checked, so walking into a blocked cell still turns the
    // icon; vertical steps keep the old facing.
    if (dx != 0) s.facing = dx < 0 ? 0 : 1;
    if (!CanStandOn(map, x + dx, y + dy, rec)) return s;
    s.x = x + dx;
    s.y = y + dy;
    s.moved = true;
    return s;
}

int WorldEndOf(const cMapEntry& e)
{
    // For example a stored 5 is treated as WORLD_END_NONE.
    return e.nEntryOpt6 >= WORLD_END_NONE && e.nEntryOpt6 <= WORLD_END_TITLE ? e.nEntryOpt6 : WORLD_END_NONE;
}

std::string MapEntryStage(const cMapEntry& e)
{
    if (!e.strStageFile.empty()) return std::string(paths::kStageFolder) + e.strStageFile;
    return ModeStage(kStoryPrefix, e.nMapStageNo, "stg4");
}

std::string StoryStageKey(const cMapEntry& e)
{
    // For example stage number 3 whose file is named c01-1 with any extension gives "003_c01-1".
    return Format("%03d_%s", e.nMapStageNo, FileNameOnly(RemoveExtension(MapEntryStage(e))).c_str());
}

void EnterMapStage(cPlayRecord& rec, const cMapEntry& e, const std::string& stageFile, int heroDir)
{
    rec.strStageBase = RemoveExtension(stageFile);
    rec.nMapStageNo = e.nMapStageNo;
    // Every entered stage starts at sub-stage 1.
    rec.nStageNo = 1;
    rec.bMapStartPos = e.bStartPos;
    rec.nMapStartX = e.nStartX;
    rec.nMapStartY = e.nStartY;
    // The first stage starts the hero where the entry says; the stage-clear
    // command sets the start of each following stage itself.
    rec.bStartPos = e.bStartPos != 0 ? 1 : 0;
    rec.nStartX = e.nStartX;
    rec.nStartY = e.nStartY;
    rec.nStartDir = heroDir != 0 ? 1 : 0;

    const cSystemData& sys = SystemData();
    // Unlimited story lives override both other rules and set the current and initial lives alike.
    if (sys.vLivesInfinite.InRange(PLAYKIND_STORY) && sys.vLivesInfinite[PLAYKIND_STORY]) {
        rec.nLivesInit = rec.nLives = kUnlimitedLives;
        return;
    }
    if (sys.bMapLivesInit && rec.nLives != kUnlimitedLives) {
        // The lives carried on, with the one in play.
        rec.nLivesInit = static_cast<int32_t>(std::min<int64_t>(int64_t{rec.nLives} + 1, kUnlimitedLives - 1));
        return;
    }
    // A missing initial-lives entry gives 0; with 3 initial lives the current count becomes 2,
    // since one life is in play.
    rec.nLivesInit = sys.vLivesInit.InRange(PLAYKIND_STORY) ? sys.vLivesInit[PLAYKIND_STORY] : 0;
    rec.nLives = rec.nLivesInit - 1;
}

}  // namespace ulv
