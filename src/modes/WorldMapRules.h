// The rules of the story's world map, apart from its drawing: which entry a
// cell offers for the story's progress, where the icon may move, and what
// entering a stage from the map does to the play record.
#pragma once

#include "data/WorldMap.h"

#include <string>

namespace ulv {

class cPlayRecord;

// The comparisons of a variable requirement.
enum MapCompare : int {
    CMP_EQUAL = 0,         // "である"
    CMP_NOT_EQUAL = 1,     // "でない"
    CMP_AT_LEAST = 2,      // "以上"
    CMP_AT_MOST = 3,       // "以下"
    CMP_ABOVE = 4,         // "より上"
    CMP_BELOW = 5,         // "より下"
    CMP_MULTIPLE = 6,      // "の倍数である": always true for 0
    CMP_NOT_MULTIPLE = 7,  // "の倍数でない": always false for 0
};
enum MapEntryKind : int { ENTRY_STAGE = 0, ENTRY_WALL = 2 };

// Whether `variable` compared with `value` holds; an unknown comparison
// never does.
bool CompareMapVar(int cmp, int32_t variable, int32_t value);
// Whether a stage number's cleared flag is set (numbers outside the flags
// are not cleared).
bool StageCleared(const cPlayRecord& rec, int32_t stageNo);
// Whether every requirement of the entry holds: the required cleared
// stage, the common variable and the summed best score.
bool EntryUsable(const cMapEntry& entry, const cPlayRecord& rec);
// The entry a cell offers: the first usable one of its spot, or nullptr
// (plain ground).
const cMapEntry* ChooseEntry(const cWorldMap& map, int x, int y, const cPlayRecord& rec);

inline bool IsStage(const cMapEntry* e) { return e && e->nKind == ENTRY_STAGE; }
// A stage that starts by itself when the icon reaches it: no confirm
// needed and not cleared yet.
bool StartsByItself(const cMapEntry* e, const cPlayRecord& rec);
// A stage the sub-menu may open for: not cleared, or one that can be
// entered again.
bool CanEnter(const cMapEntry* e, const cPlayRecord& rec);

// Whether the icon may stand on a cell: inside the map, not a wall, and
// either an entry or a chip that can be walked on.
bool CanStandOn(const cWorldMap& map, int x, int y, const cPlayRecord& rec);

// One step of the icon for a direction word (left, right, up, down in this
// priority). moved is false when no direction was held or the step was
// refused; the facing follows a horizontal direction even then.
struct cMapStep {
    int x = 0, y = 0;
    int facing = 1;  // 0 left, 1 right
    bool moved = false;
};
cMapStep StepIcon(const cWorldMap& map, const cPlayRecord& rec, int x, int y, int facing, uint16_t dirWord);

// The ending action of a world ("しない", "2周目へ突入", "タイトルへ戻る"),
// kept in the entry's nEntryOpt6; values outside 0..2 count as 0.
int WorldEndOf(const cMapEntry& entry);
// The file an entry plays: its stage file under the stage folder, or the
// story's numbered stage when it names none (CP932, before the newest
// version is looked up).
std::string MapEntryStage(const cMapEntry& entry);
// The name the story's rankings and best scores of the entry are kept
// under: its stage number and the base name of its file ("003_c01-1").
std::string StoryStageKey(const cMapEntry& entry);

// The play record as a stage entered from the map starts: the stage number
// of the entry, sub-stage 1, the entry's start position, and the lives
// (unlimited; or the lives carried on plus the one in play when the
// project keeps lives across map stages; or the story's initial lives).
// heroDir is the facing the stage's hero placement starts with.
void EnterMapStage(cPlayRecord& rec, const cMapEntry& entry, const std::string& stageFile, int heroDir);

}  // namespace ulv
