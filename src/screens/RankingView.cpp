/*
 * Works out from the system data which ranking kinds a play kind, and optionally a stage, records.
 * It steps through those kinds for the toggle and draws one cRankTable with its kind's name and
 * right-aligned values. cRankingToggle keeps the shown flag and the current kind between frames,
 * and asks RecordedKinds again on every Step.
 */
#include "screens/RankingView.h"

#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/Stage.h"
#include "data/SystemIni.h"
#include "data/SystemData.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"

#include <algorithm>

namespace ulv {

std::array<bool, kRankTables> RecordedKinds(int playKind, const cEdStage* stage)
{
    std::array<bool, kRankTables> on{};
    const cSystemData& sys = SystemData();
    // An unknown play kind, or one with rankings off, records no kind at all.
    if (!sys.vPlayKind.InRange(playKind)) return on;
    const cPlayKind& pk = sys.vPlayKind[static_cast<size_t>(playKind)];
    if (!pk.bRanking) return on;
    for (size_t k = 0; k < on.size(); ++k) {
        // A kind counts when the play kind's entry is non-zero and, with a stage, the stage's
        // entry too; missing entries count as off.
        on[k] = k < pk.vRankKind.size() && pk.vRankKind[k] != 0;
        if (stage) on[k] = on[k] && k < stage->vRankKeep.size() && stage->vRankKeep[k] != 0;
    }
    return on;
}

bool RankingsRecorded(int playKind)
{
    const cSystemData& sys = SystemData();
    return sys.vPlayKind.InRange(playKind) && sys.vPlayKind[static_cast<size_t>(playKind)].bRanking != 0;
}

int NextRankKind(const std::array<bool, kRankTables>& kinds, int kind)
{
    for (int i = 1; i <= kRankTables; ++i) {
        // The search starts one past kind and wraps. A negative kind is taken as -1, and adding
        // kRankTables keeps the sum non-negative, so -1 starts the search at kind 0.
        const int k = ((kind < 0 ? -1 : kind) + i + kRankTables) % kRankTables;
        if (kinds[static_cast<size_t>(k)]) return k;
    }
    return -1;
}

int FirstRankKind(const std::array<bool, kRankTables>& kinds)
{
    // Searching after the last kind wraps straight to kind 0.
    return NextRankKind(kinds, kRankTables - 1);
}

std::string RankKindName(int kind)
{
    static const char* const kNames[kRankTables] = {"スコア", "残り時間", "クリア時間", "残りHP", "残りSP"};
    if (kind < 0 || kind >= kRankTables) return {};
    const cSystemData& sys = SystemData();
    const size_t n = static_cast<size_t>(5 + kind);
    // A non-empty system text overrides the built-in name.
    if (n < sys.vSysText.size() && !sys.vSysText[n].empty()) return sys.vSysText[n];
    return GameText(kNames[kind]);
}

std::string RankValueText(int kind, int32_t value)
{
    return kind == RANK_CLEAR_TIME ? FormatClearTime(value) : std::to_string(value);
}

// With no recorded kind, FirstRankKind gives -1, which becomes kind 0.
void cRankingToggle::Reset(int playKind) { kind = std::max(FirstRankKind(RecordedKinds(playKind)), 0); }

void cRankingToggle::Step(uint16_t pressed, int playKind)
{
    constexpr uint16_t kToggle = 4, kSwitchKind = 8;
    // Toggling needs rankings on for the play kind, and switching needs two or more recorded
    // kinds; both play the same sound.
    if ((pressed & kToggle) && RankingsRecorded(playKind)) {
        Sounds().PlaySe(SE_RANKING_VIEW);
        shown = !shown;
    }
    const std::array<bool, kRankTables> kinds = RecordedKinds(playKind);
    if ((pressed & kSwitchKind) && std::count(kinds.begin(), kinds.end(), true) >= 2) {
        Sounds().PlaySe(SE_RANKING_VIEW);
        kind = NextRankKind(kinds, kind);
    }
}

void DrawRankTable(DDSURFACEDATA* dst, int x, int y, const cRankTable& table, int kind, int highlight)
{
    cFont& font = SystemFont(1);
    FontWindow(font, dst, x + 1, y + 1, 270, 350);
    FontDraw(font, dst, x + 16, y + 12, GameText(EnglishTexts() ? "Ranking     " : "ランキング    ") + RankKindName(kind));
    // Numbers line up on the digits of the best value (1 to 10 digits).
    size_t width = 1;
    if (!table.vEntry.empty() && table.vEntry[0].bUsed)
        width = std::clamp<size_t>(RankValueText(kind, table.vEntry[0].nValue).size(), 1, 10);
    for (size_t i = 0; i < table.vEntry.size(); ++i) {
        const cRankEntry& e = table.vEntry[i];
        if (!e.bUsed) continue;
        // Rows keep their place index, so a skipped unused place leaves an empty line.
        const int ly = y + 44 + static_cast<int>(i) * 16;
        if (static_cast<int>(i) == highlight) PalNumToRGB(dst, x + 8, ly, 256, 16, 149);
        FontDrawF(font, dst, x + 16, ly, "%d", static_cast<int>(i) + 1);
        FontDraw(font, dst, x + 64, ly, e.strName, true);
        std::string value = RankValueText(kind, e.nValue);
        if (value.size() < width) value.insert(0, width - value.size(), ' ');
        FontDraw(font, dst, x + 144, ly, value);
    }
}

}  // namespace ulv
