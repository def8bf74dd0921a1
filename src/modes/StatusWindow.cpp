/*
 * Lays out and draws the play screen's status bar. LayoutStatus measures each shown element and
 * spreads the elements with equal gaps over the width. DrawStatusWindow draws the bar picture,
 * then each shown element's icon or label and its value; a gauge takes its empty and filled cells
 * from the icon picture, and StatusGaugeFill and StatusLow choose how far it fills and from which
 * row. DrawPlayStatus gathers the values from the play record and the first hero, and draws
 * nothing when the stage turns the bar off.
 */
#include "modes/StatusWindow.h"

#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Font.h"
#include "gfx/SystemSurfaces.h"
#include "platform/TextCodec.h"
#include "stage/PlayScene.h"

#include <algorithm>
#include <string>

namespace ulv {

namespace {

// Width of an icon, and of each label character or value digit.
constexpr int kIcon = kSystemIconSize;
// Width of a full gauge in dots; StatusGaugeFill scales its result into 0..50.
constexpr int kGauge = 50;
constexpr int kY = 3;
constexpr int kGaugeNumberY = 6;
// Rows of the system icon picture: the icons, the empty gauges, the fill.
constexpr int kIconRow = kSystemIconY, kEmptyRow = 128, kFillRow = 144, kLowFillRow = 160;
// The icon picture and its columns: an element's icon, a gauge's picture.
constexpr int kHpGaugeColumn = 0, kSpGaugeColumn = 64;
// Fonts: the numbers, and the number drawn over a gauge.
constexpr int kNumberFont = 1, kSmallFont = 0;

// Characters of a CP932 text (a double-byte character counts one).
int64_t Characters(const std::string& s)
{
    int64_t n = 0;
    // A lead byte that is the last byte has no trail byte and counts as one character on its own.
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
    return n;
}

bool IsGauge(size_t i) { return i == STATUS_HP_GAUGE || i == STATUS_SP_GAUGE; }

std::string Number(int64_t v) { return std::to_string(v); }

}  // namespace

std::array<cStatusPlace, kStatusElements> LayoutStatus(const std::vector<cStatusItem>& items)
{
    std::array<cStatusPlace, kStatusElements> places{};
    int64_t sum = 0, shown = 0;
    // Only the first five items are measured; extra items are ignored, and elements without an
    // item stay hidden.
    for (size_t i = 0; i < places.size() && i < items.size(); ++i) {
        const cStatusItem& it = items[i];
        if (!it.bShown) continue;
        int64_t w = it.bIcon ? kIcon : kIcon * Characters(it.strLabel);
        // Digits are clamped to 0..1000 and the width is capped at 100000, so a bad setting cannot
        // overflow int32. Example: a 3-character label with 6 digits gives 48 + 96 = 144 dots; an
        // icon with a gauge gives 16 + 50 = 66.
        w += IsGauge(i) ? kGauge : kIcon * int64_t{std::clamp(it.nDigits, 0, 1000)};
        places[i].bShown = true;
        places[i].nWidth = static_cast<int32_t>(std::min<int64_t>(w, 100000));
        sum += places[i].nWidth;
        ++shown;
    }
    // With nothing shown, every place stays hidden at x 0.
    if (shown == 0) return places;
    // Example: widths 144 and 66 leave 638 - 210 = 428 dots, so the gap is 428 / 3 = 142; the
    // elements stand at 142 and 142 + 144 + 142 = 428. Widths above 638 give a negative gap, and
    // the elements then overlap.
    const int64_t gap = (638 - sum) / (shown + 1);
    int64_t x = gap;
    for (cStatusPlace& p : places) {
        if (!p.bShown) continue;
        p.nX = static_cast<int32_t>(std::clamp<int64_t>(x, -1000000, 1000000));
        x += p.nWidth + gap;
    }
    return places;
}

bool StatusLow(int64_t value, int64_t max, const cStatusItem& item)
{
    // Without the percentage flag the threshold is compared with the raw value. With the flag,
    // integer division applies: 29 of 100 against a threshold of 30 gives 29, which is low, and 31
    // is not.
    if (!item.bLowPercent) return value <= item.nLowLevel;
    if (max <= 0) return false;
    return item.nLowLevel >= value * 100 / max;
}

int32_t StatusGaugeFill(int64_t value, int64_t max)
{
    if (max <= 0) return 0;
    // Example: 30 of 120 fills 30 x 50 / 120 = 12 dots; a negative value or one above max is
    // clamped into 0..50.
    return static_cast<int32_t>(std::clamp<int64_t>(value * kGauge / max, 0, kGauge));
}

void DrawStatusWindow(DDSURFACEDATA& back, const std::vector<cStatusItem>& items, const cStatusValues& v,
                      DDSURFACEDATA* bar, DDSURFACEDATA* icons)
{
    const auto places = LayoutStatus(items);
    // When no element is shown, nothing is drawn, not even the bar picture.
    if (std::none_of(places.begin(), places.end(), [](const cStatusPlace& p) { return p.bShown; })) return;
    // Both pictures may be missing. Without the icons, icon elements leave a blank space, and a
    // gauge draws only its number, and only when bShowNumber is set.
    if (bar && bar->HasPixels()) DDBlt(&back, 0, 0, bar->width, bar->height, bar, 0, 0, 1);
    cFont& font = SystemFont(kNumberFont);
    cFont& small = SystemFont(kSmallFont);
    const bool hasIcons = icons && icons->HasPixels();
    for (size_t i = 0; i < places.size() && i < items.size(); ++i) {
        if (!places[i].bShown) continue;
        const cStatusItem& it = items[i];
        int x = places[i].nX;
        // The icon, or the label in front of the value.
        if (it.bIcon) {
            // The icon's column is the element's index, so element i's icon is i x 16 dots along
            // the icon row.
            if (hasIcons) DDBlt(&back, x, kY, kIcon, kIcon, icons, static_cast<int>(i) * kIcon, kIconRow, 1);
            x += kIcon;
        } else {
            FontDraw(font, &back, x, kY, it.strLabel);
            // The advance is 16 dots per character, the same width LayoutStatus measured for the
            // label.
            x += static_cast<int>(kIcon * Characters(it.strLabel));
        }
        switch (i) {
        case STATUS_TOTAL_SCORE: FontDraw(font, &back, x, kY, Number(v.nTotalScore)); break;
        case STATUS_STAGE_SCORE: FontDraw(font, &back, x, kY, Number(v.nStageScore)); break;
        case STATUS_HP_GAUGE:
        case STATUS_SP_GAUGE: {
            const bool hp = i == STATUS_HP_GAUGE;
            const int64_t value = hp ? v.nHp : v.nSp, max = hp ? v.nMaxHp : v.nMaxSp;
            const int column = hp ? kHpGaugeColumn : kSpGaugeColumn;
            if (hasIcons) {
                // The empty gauge is drawn first, then the fill over its left part from the same
                // column; the fill comes from the low row while StatusLow holds.
                DDBlt(&back, x, kY, kGauge, kIcon, icons, column, kEmptyRow, 1);
                const int fill = StatusGaugeFill(value, max);
                const int row = StatusLow(value, max, it) ? kLowFillRow : kFillRow;
                if (fill > 0) DDBlt(&back, x, kY, fill, kIcon, icons, column, row, 1);
            }
            if (it.bShowNumber) FontDraw(small, &back, x, kGaugeNumberY, Number(value));
            break;
        }
        // Unlimited lives show a dash instead of a count.
        case STATUS_LIVES: FontDraw(font, &back, x, kY, v.bUnlimitedLives ? std::string("-") : Number(v.nLives)); break;
        default: break;
        }
    }
}

void DrawPlayStatus(DDSURFACEDATA& back, const cPlayScene& scene)
{
    // A stage with nStageOpt30 at zero draws no bar at all.
    if (!scene.Stage().nStageOpt30) return;
    cStatusValues v;
    const cPlayRecord& rec = PlayRecord();
    // The total of the stages before (the stage's score joins it when the
    // stage ends).
    v.nTotalScore = rec.nTotalScore;
    v.nStageScore = scene.nStageScore;
    // Without a first hero, HP, SP and their maxima stay 0: the gauges stay empty, and in
    // percentage mode they never count as low.
    if (!scene.world.heroes.empty() && scene.world.heroes.front()) {
        const cHero& h = *scene.world.heroes.front();
        v.nHp = h.nHp;
        v.nMaxHp = h.nMaxHp;
        v.nSp = h.nStatus[STATUS_SP];
        v.nMaxSp = h.nStatus[STATUS_MAXSP];
    }
    v.nLives = rec.nLives;
    // Lives equal to kUnlimitedLives are shown as a dash.
    v.bUnlimitedLives = rec.nLives == kUnlimitedLives;
    DrawStatusWindow(back, SystemData().vStatusItem, v, SystemSurface(SS_STATUS_WINDOW), SystemSurface(SS_ICONS));
}

}  // namespace ulv
