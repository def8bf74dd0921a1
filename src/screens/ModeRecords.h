// What finishing a stage changes in the play record in each mode: the
// story's cleared flags, best scores and second playthrough, and the
// challenge's cleared stages, best scores and opened stages.
#pragma once

#include "screens/StageRoute.h"

#include <cstdint>
#include <string>

namespace ulv {

class cPlayRecord;
class cWorldMap;

// The story's playthrough counter (kept in nRecOpt20): 0 in the first.
int32_t Playthrough(const cPlayRecord& rec);
// Sets a stage's cleared flag; numbers outside 1..999 are reported and
// change nothing.
void MarkStoryStageCleared(cPlayRecord& rec, int32_t stageNo);
// The best total score a story stage was cleared with (kept in the stage
// results under the stage's key, in nResult3), or -1 before its first clear.
int32_t StoryBestScore(const cPlayRecord& rec, const std::string& key);
// Keeps the higher of a story stage's best and `total`; the improvement is
// added to the summed best score.
void KeepStoryBestScore(cPlayRecord& rec, const std::string& key, int32_t stageNo, int32_t total);
// The second playthrough: the counter goes up, every stage but entry 0
// counts as not cleared, the icon goes back to the map's start cell.
void StartSecondRound(cPlayRecord& rec, const cWorldMap& map);
// A challenge stage (1-based) cleared with a total score: its cleared mark,
// its best (the improvement added to the summed best), and the stages
// opened: at least up to the next one, never fewer than before, never more
// than the challenge has.
void MarkChallengeCleared(cPlayRecord& rec, int32_t stageNo, int32_t total, int32_t challengeStages);

// Applies what a route after a stage changes in the play record (the
// stage numbers and scores are the record's; storyKey names the story
// stage's best score). False when the challenge progress could not be
// saved: the old save then stays as it was.
bool ApplyRouteToRecord(const ModeRoute& route, cPlayRecord& rec, const std::string& storyKey);

}  // namespace ulv
