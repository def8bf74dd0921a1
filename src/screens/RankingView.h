// How rankings are shown: one table in its frame (the result screen's
// ranking display, the challenge list and the world map), the kinds a play
// kind records, and the texts of the result values.
#pragma once

#include "data/Ranking.h"
#include "gfx/Surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace ulv {

class cEdStage;

// Where a ranking table is drawn over the screen.
constexpr int kRankViewX = 185, kRankViewY = 65;

// The kinds a play kind records (none when it records no rankings); with a
// stage, only those the stage keeps too.
std::array<bool, kRankTables> RecordedKinds(int playKind, const cEdStage* stage = nullptr);
// Whether rankings are recorded at all for a play kind.
bool RankingsRecorded(int playKind);
// The next recorded kind after `kind` (wrapping); `kind` itself when it is
// the only one, -1 when none is recorded.
int NextRankKind(const std::array<bool, kRankTables>& kinds, int kind);
// The first recorded kind, or -1.
int FirstRankKind(const std::array<bool, kRankTables>& kinds);

// The name of a kind: system text 5 + kind (CP932).
std::string RankKindName(int kind);
// A result value as shown: the clear time as "MM:SS.hh", others as a number.
std::string RankValueText(int kind, int32_t value);

// One table: a frame of 270 x 350 at (x + 1, y + 1), the heading with the
// kind's name, then each used place (number, name, value) 16 dots apart;
// `highlight` (a place, or -1) is marked.
void DrawRankTable(DDSURFACEDATA* dst, int x, int y, const cRankTable& table, int kind, int highlight);

// The ranking a list shows beside it (the challenge list, the world map):
// button 3 shows or hides it when the play kind records rankings, button 4
// steps to the next kind the play kind records, when it records two or more.
struct cRankingToggle {
    bool shown = false;
    int kind = 0;

    // The first kind the play kind records.
    void Reset(int playKind);
    // `pressed`: the button bits newly pressed this frame.
    void Step(uint16_t pressed, int playKind);
};

}  // namespace ulv
