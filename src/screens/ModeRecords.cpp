/*
 * Applies a finished stage to the play record. Story stages get a cleared flag and a best total,
 * kept in a stage result found by key. Challenge stages get a pair per stage and an opened-stage
 * count. Both kinds of best feed one summed best, added with int32 saturation. ApplyRouteToRecord
 * takes the stage number and total from the record itself, and saves only when challenge progress
 * changed.
 */
#include "screens/ModeRecords.h"

#include "core/Report.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// Adds in 64 bits and clamps to the int32 range, so 2147483000 plus 1000 gives 2147483647 rather
// than wrapping.
int32_t AddClamped(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t Playthrough(const cPlayRecord& rec)
{
    return rec.nRecOpt20;
}

void MarkStoryStageCleared(cPlayRecord& rec, int32_t stageNo)
{
    if (stageNo < 1 || stageNo >= kStageClearedFlags) {
        Report("story stage number %d outside 1..%d: not marked cleared", stageNo, kStageClearedFlags - 1);
        return;
    }
    // The flags vector grows to its full size on first use; flags already there keep their values.
    if (rec.vStageCleared.size() < static_cast<size_t>(kStageClearedFlags))
        rec.vStageCleared.resize(static_cast<size_t>(kStageClearedFlags), 0);
    rec.vStageCleared[static_cast<size_t>(stageNo)] = 1;
}

int32_t StoryBestScore(const cPlayRecord& rec, const std::string& key)
{
    for (const cStageResult& r : rec.vStageResult)
        if (r.strStageKey == key) return r.nResult3;
    return -1;
}

void KeepStoryBestScore(cPlayRecord& rec, const std::string& key, int32_t stageNo, int32_t total)
{
    auto it = std::find_if(rec.vStageResult.begin(), rec.vStageResult.end(),
                           [&key](const cStageResult& r) { return r.strStageKey == key; });
    if (it == rec.vStageResult.end()) {
        cStageResult r;
        r.strStage = r.strStageKey = key;
        r.nResult0 = stageNo;
        // A first clear records a negative total as 0, and the whole kept value is added to the
        // summed best.
        r.nResult3 = std::max(total, 0);
        rec.nBestSum = AddClamped(rec.nBestSum, r.nResult3);
        rec.vStageResult.push_back(std::move(r));
        return;
    }
    // Later clears count only when higher, and the sum grows by the difference: a best of 300
    // cleared with 450 adds 150.
    if (total <= it->nResult3) return;
    rec.nBestSum = AddClamped(rec.nBestSum, int64_t{total} - it->nResult3);
    it->nResult3 = total;
}

void StartSecondRound(cPlayRecord& rec, const cWorldMap& map)
{
    rec.nRecOpt20 = AddClamped(rec.nRecOpt20, 1);
    // Keeps the flag count (at least one entry) but sets every flag to 0, then sets entry 0 alone
    // back to 1.
    rec.vStageCleared.assign(static_cast<size_t>(std::max<size_t>(rec.vStageCleared.size(), 1)), 0);
    rec.vStageCleared[0] = 1;
    rec.nMapX = map.nStartX;
    rec.nMapY = map.nStartY;
}

void MarkChallengeCleared(cPlayRecord& rec, int32_t stageNo, int32_t total, int32_t challengeStages)
{
    if (stageNo < 1 || stageNo > challengeStages) {
        Report("challenge stage %d outside 1..%d: not marked cleared", stageNo, challengeStages);
        return;
    }
    if (rec.vPair.size() < static_cast<size_t>(challengeStages)) rec.vPair.resize(static_cast<size_t>(challengeStages));
    cRecPair& pair = rec.vPair[static_cast<size_t>(stageNo - 1)];
    pair.nCleared = 1;
    if (total > pair.nBestScore) {
        rec.nBestSum = AddClamped(rec.nBestSum, int64_t{total} - pair.nBestScore);
        pair.nBestScore = total;
    }
    // Clearing an early stage again never closes the later ones.
    const int64_t open = std::max<int64_t>(rec.nChallengeOpen, int64_t{stageNo} + 1);
    // With 5 stages and 2 open, clearing stage 4 opens 5; clearing stage 5 asks for 6 and is
    // clamped to 5.
    rec.nChallengeOpen = static_cast<int32_t>(std::clamp<int64_t>(open, 1, challengeStages));
}

bool ApplyRouteToRecord(const ModeRoute& route, cPlayRecord& rec, const std::string& storyKey)
{
    // Both story steps use the record's current stage number, so it must still name the finished
    // stage. The second round that follows resets the cleared flags but leaves the stage results
    // and the summed best as they are.
    if (route.markStageCleared) {
        MarkStoryStageCleared(rec, rec.nMapStageNo);
        KeepStoryBestScore(rec, storyKey, rec.nMapStageNo, rec.nTotalScore);
    }
    if (route.secondRound) StartSecondRound(rec, WorldMap());
    if (!route.markChallengeCleared) return true;
    MarkChallengeCleared(rec, rec.nMapStageNo, rec.nTotalScore, SystemData().nChallengeStages);
    return SaveChallenge();
}

}  // namespace ulv
