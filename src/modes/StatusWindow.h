// The status bar across the top of the screen during play: up to five
// elements (total score, stage score, HP and SP gauges, lives) laid out
// with equal gaps as the project's settings say, each with its icon or its
// label. The play scene draws it through its status hook.
#pragma once

#include "data/SystemItems.h"
#include "gfx/Surface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ulv {

class cPlayScene;

// The elements in their fixed order.
enum : int { STATUS_TOTAL_SCORE = 0, STATUS_STAGE_SCORE = 1, STATUS_HP_GAUGE = 2, STATUS_SP_GAUGE = 3, STATUS_LIVES = 4 };
constexpr int kStatusElements = 5;

// What the bar shows.
struct cStatusValues {
    int64_t nTotalScore = 0, nStageScore = 0;
    int32_t nHp = 0, nMaxHp = 0, nSp = 0, nMaxSp = 0;
    int32_t nLives = 0;
    bool bUnlimitedLives = false;
};

// Where an element stands: its left edge and its width.
struct cStatusPlace {
    bool bShown = false;
    int32_t nX = 0;
    int32_t nWidth = 0;
};

// The widths (icon 16 or 16 per character of the label, then the gauge's
// 50 or 16 per digit) and the places: gap g = (638 - widths) / (shown + 1),
// the first element at g, each next one g after the previous one's end.
std::array<cStatusPlace, kStatusElements> LayoutStatus(const std::vector<cStatusItem>& items);

// HP or SP is low at or below its threshold, or, as a percentage, when the
// threshold is at least value x 100 / maximum (never with a maximum of 0).
bool StatusLow(int64_t value, int64_t max, const cStatusItem& item);

// Dots of a 50-dot gauge filled for value of max (0 with a maximum of 0).
int32_t StatusGaugeFill(int64_t value, int64_t max);

// Draws the bar picture and the shown elements over `back`.
void DrawStatusWindow(DDSURFACEDATA& back, const std::vector<cStatusItem>& items, const cStatusValues& values,
                      DDSURFACEDATA* bar, DDSURFACEDATA* icons);

// The play scene's bar, when its stage shows it (the play scene's hook).
void DrawPlayStatus(DDSURFACEDATA& back, const cPlayScene& scene);

}  // namespace ulv
