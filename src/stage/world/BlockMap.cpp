/*
 * Holds a stage's blocks as a flat grid of cells with a ten-cell border on every side, and answers
 * which cell a character's probe points meet and how solid it is. A cell index packs the column in
 * the low m_shift bits and the row above them; SetStage fixes that layout, which CellAt,
 * CornerCell and OverlapCheck share. Hit values come from HitValue, which first asks Present
 * whether the cell shows, latching once-only appearance conditions. SummonBlock rewrites cells
 * during play and checks heroes and characters on the cell through OverlapCheck.
 */
#include "stage/world/BlockMap.h"

#include "core/Report.h"
#include "data/Stage.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"

#include <algorithm>
#include <cmath>

namespace ulv {

namespace {

constexpr int kCellReportSize = 128;

// Bits needed for v (v > 0).
int32_t BitWidth(int64_t v)
{
    int32_t k = 0;
    while (v > 0) {
        ++k;
        v >>= 1;
    }
    return k;
}

}  // namespace

cBlockCell cBlockCell::From(const cEdBlock& e)
{
    cBlockCell c;
    c.nImageNo = e.nImageNo;
    c.nImageKind = e.nImageKind;
    c.nAnimeNo = e.nAnimeNo;
    c.vAppearCond = e.vAppearCond;
    c.nAppearMode = e.nAppearMode;
    c.bAppearOnce = e.bAppearOnce;
    c.nDrawLayer = e.nDrawLayer;
    c.bHidden = e.bHidden;
    c.bMark = e.bMark;
    c.nMarkNo = e.nMarkNo;
    // A hit type the game does not know counts as solid.
    c.nHitType = e.nHitType > 2 ? 1 : e.nHitType;
    c.nPassGroup = e.nPassGroup;
    c.nFootAction = e.nFootAction;
    c.nFootParam = e.nFootParam;
    c.nItemSrc = e.nItemSrc;
    c.nItemNo = e.nItemNo;
    c.bFixed = e.bFixed;
    return c;
}

void cBlockMap::SetStage(const cEdStage& stage)
{
    // A stage file of a size that cannot be played is refused when it is
    // read; a record made otherwise gets a map of one cell, never an
    // allocation beyond the budget.
    int64_t w = stage.nWidth, h = stage.nHeight;
    if (!StageSizeFits(w, h)) {
        Report("stage map of %lld x %lld blocks is too large to play: a map of one block is used",
               static_cast<long long>(w), static_cast<long long>(h));
        w = h = 1;
    }
    // The largest column index, w + 19, fits in m_shift bits, so each row starts at a multiple of
    // 1 << m_shift and columns never spill into the next row.
    m_shift = BitWidth(w + 19);
    m_cols = static_cast<int32_t>(w + 20);
    m_rows = static_cast<int32_t>(h + 20);
    // The extent in dots includes the border: (w + 20) * 32 = w * 32 + 640.
    m_extentX = static_cast<int32_t>(w * 32 + 640);
    m_extentY = static_cast<int32_t>(h * 32 + 640);
    m_cells.assign(static_cast<size_t>(m_rows) << m_shift, cBlockCell{});
    for (const cEdBlock& b : stage.vPutBlock) {
        // Placements are shifted past the ten-cell border; a later placement on the same cell
        // overwrites an earlier one.
        cBlockCell* cell = CellAt(b.nPosX + 10, b.nPosY + 10);
        if (!cell || b.nPosX < 0 || b.nPosY < 0 || b.nPosX >= w || b.nPosY >= h) {
            Report("block placement (%d, %d) outside the %lldx%lld stage: left out", b.nPosX, b.nPosY,
                   static_cast<long long>(w), static_cast<long long>(h));
            continue;
        }
        *cell = cBlockCell::From(b);
    }
}

cBlockCell& cBlockMap::GetCell(int64_t index)
{
    // An empty grid gets one cell so that the fallback reference to cell 0 always exists.
    if (m_cells.empty()) m_cells.resize(1);
    if (index < 0 || index >= static_cast<int64_t>(m_cells.size())) {
        // An out-of-range index is reported and answered with cell 0.
        ReportIndexError(index, static_cast<long long>(m_cells.size()), kCellReportSize);
        return m_cells[0];
    }
    return m_cells[static_cast<size_t>(index)];
}

cBlockCell* cBlockMap::CellAt(int32_t col, int32_t row)
{
    // Only real columns and rows are accepted; the slack indices past m_cols in each row cannot be
    // reached here.
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows) return nullptr;
    return &m_cells[static_cast<size_t>(col) + (static_cast<size_t>(row) << m_shift)];
}

bool cBlockMap::Present(cBlockCell& cell)
{
    // A cell without an image never shows; one without conditions always does.
    if (cell.nImageNo == 0) return false;
    if (cell.vAppearCond.empty()) return true;
    // Once a once-only cell's conditions have held it stays present without asking again; with no
    // fnAppear set, conditions count as holding.
    if (cell.bAppearOnce && cell.bLatched) return true;
    const bool holds = !fnAppear || fnAppear(cell.vAppearCond, cell.nAppearMode);
    if (holds && cell.bAppearOnce) cell.bLatched = 1;
    return holds;
}

int cBlockMap::HitValue(cBlockCell& cell, int group)
{
    if (!Present(cell)) return 0;
    // Only the groups 0..7 exist; any other stored value lets nobody pass.
    if (cell.nPassGroup <= 7 && group == cell.nPassGroup) return 0;
    return cell.nHitType > 2 ? 1 : cell.nHitType;
}

int32_t cBlockMap::ClampX(double x) const
{
    return std::clamp(ToInt(x), 0, std::max(m_extentX - 1, 0));
}

int32_t cBlockMap::ClampY(double y) const
{
    return std::clamp(ToInt(y), 0, std::max(m_extentY - 1, 0));
}

cProbePoints<int32_t> cBlockMap::LinePoints(int32_t start, int32_t scale, int32_t baseSize)
{
    cProbePoints<int32_t> pts;
    // Gives scale + 1 points, scale clamped to 1..10, spaced baseSize - 1 dots apart: start 64,
    // scale 2, base 32 gives 64, 95 and 126; the product is formed in 64 bits before narrowing.
    const int32_t n = std::clamp(scale, 1, 10) + 1;
    for (int32_t i = 0; i < n; ++i) pts.push_back(static_cast<int32_t>(start + int64_t{i} * (baseSize - 1)));
    return pts;
}

cProbePoints<double> cBlockMap::StandPoints(double left, double right, int32_t width, int32_t scale)
{
    const int32_t s = std::clamp(scale, 1, 10);
    // The count is always odd, so the points include the middle: scale 1 or 2 gives left, left +
    // width / 2 and right; scale 3 gives 5 points.
    const int32_t n = (s % 2 == 1) ? s + 2 : s + 1;
    cProbePoints<double> pts;
    for (int32_t i = 0; i < n - 1; ++i) pts.push_back(left + static_cast<double>(width) / (n - 1) * i);
    pts.push_back(right);
    return pts;
}

int32_t cBlockMap::ProbeLine(const cCharaBase& c, double x1, double y1, double x2, double y2, int* value)
{
    int32_t best = -1;
    int bestValue = -1;
    // A vertical line samples downward from y1 in one column and keeps the hardest cell, the first
    // on a tie.
    if (x1 == x2) {
        const int32_t x = ClampX(x1);
        for (int32_t py : LinePoints(ClampY(y1), c.nScale, c.nBaseHeight)) {
            const int32_t idx = IndexAt(x, ClampY(py));
            const int v = HitValue(GetCell(idx), static_cast<int>(c.nGroup));
            if (v > bestValue) {
                bestValue = v;
                best = idx;
            }
        }
    } else {
        const int32_t y = ClampY(y1);
        // A horizontal line samples the row of y1 and breaks ties by distance to the line's
        // middle, so of two equally solid cells the more central wins.
        const double mid = (x1 + x2) / 2;
        double bestDist = 0;
        for (int32_t px : LinePoints(ClampX(x1), c.nScale, c.nBaseWidth)) {
            const int32_t cx = ClampX(px);
            const int32_t idx = IndexAt(cx, y);
            const int v = HitValue(GetCell(idx), static_cast<int>(c.nGroup));
            const double dist = std::fabs(cx - mid);
            if (v > bestValue || (v == bestValue && dist < bestDist)) {
                bestValue = v;
                best = idx;
                bestDist = dist;
            }
        }
        (void)y2;
    }
    if (value) *value = bestValue;
    return best;
}

int32_t cBlockMap::StandCell(const cCharaBase& c, int* value) { return StandCellAt(c, c.dBottom, value); }

int32_t cBlockMap::StandCellAt(const cCharaBase& c, double bottom, int* value)
{
    // Samples the row holding `bottom` at the stand points across the box; the hardest cell wins,
    // and on a tie the one nearest the box's centre.
    const int32_t y = ClampY(bottom);
    const double mid = (c.dLeft + c.dRight) / 2;
    int32_t best = -1;
    int bestValue = -1;
    double bestDist = 0;
    for (double px : StandPoints(c.dLeft, c.dRight, c.nWidth, c.nScale)) {
        const int32_t idx = IndexAt(ClampX(px), y);
        const int v = HitValue(GetCell(idx), static_cast<int>(c.nGroup));
        const double dist = std::fabs(px - mid);
        if (v > bestValue || (v == bestValue && dist < bestDist)) {
            bestValue = v;
            best = idx;
            bestDist = dist;
        }
    }
    if (value) *value = bestValue;
    return best;
}

int32_t cBlockMap::CornerCell(int32_t left, int32_t top, int32_t right, int32_t bottom, int group, int* value)
{
    // Arguments are cell columns and rows, not dots; they are clamped into the grid, so corners
    // off the map read edge cells.
    const int32_t maxCol = std::max(m_cols - 1, 0), maxRow = std::max(m_rows - 1, 0);
    left = std::clamp(left, 0, maxCol);
    right = std::clamp(right, 0, maxCol);
    top = std::clamp(top, 0, maxRow);
    bottom = std::clamp(bottom, 0, maxRow);
    const int32_t corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    int32_t best = -1;
    int bestValue = -1;
    // Corners are tried top-left, top-right, bottom-left, bottom-right, and the first with the
    // highest value wins.
    for (const auto& c : corners) {
        const int32_t idx = c[0] + (c[1] << m_shift);
        const int v = HitValue(GetCell(idx), group);
        if (v > bestValue) {
            bestValue = v;
            best = idx;
        }
    }
    if (value) *value = bestValue;
    return best;
}

uint32_t cBlockMap::OverlapCheck(cStageWorld& w, int32_t index, uint32_t options)
{
    // With m_shift 7, index 300 unpacks to column 44 and row 2, a cell starting at dot (1408, 64).
    const double x0 = static_cast<double>(index & ((1 << m_shift) - 1)) * 32;
    const double y0 = static_cast<double>(index >> m_shift) * 32;
    cBlockCell& cell = GetCell(index);
    uint32_t found = 0;
    auto check = [&](cCharaBase& c, uint32_t flag) {
        if (c.bDead || c.bRemoved) return;
        if (c.dRight < x0 || c.dLeft > x0 + 31.9 || c.dBottom < y0 || c.dTop > y0 + 31.9) return;
        if (HitValue(cell, static_cast<int>(c.nGroup)) == 0) return;
        // Fliers that ignore blocks are left out unless bOverlapAll is set.
        if (c.bFlying && c.nFlyBlockMode == 0 && !w.set.bOverlapAll) return;
        // Every character found gets nCrushGrace 2, even when `options` masks its kind out of the
        // result.
        c.nCrushGrace = 2;
        found |= flag;
    };
    for (auto& h : w.heroes) check(*h, SUMMON_NOT_ON_HERO);
    for (size_t i = 0; i < w.charas.Size(); ++i) check(w.charas[i], SUMMON_NOT_ON_CHARAS);
    return found & options;
}

void cBlockMap::SummonBlock(cStageWorld& w, double x, double y, int mode, const cEdBlock& block, uint32_t options,
                            std::vector<int32_t>& touched)
{
    // The target is the cell holding the point 16.5 dots into the block; points outside the map
    // extent leave the map unchanged.
    const double px = x + 16.5, py = y + 16.5;
    if (!(px >= 0 && py >= 0 && px < m_extentX && py < m_extentY)) return;
    const int32_t idx = IndexAt(ToInt(px), ToInt(py));
    cBlockCell& cell = GetCell(idx);
    // A fixed cell stays when bProtectFixedBlocks is set or while it is present.
    if (cell.bFixed && (w.set.bProtectFixedBlocks || Present(cell))) return;

    auto put = [&] {
        // Without either not-on option the block is always put, and OverlapCheck only hands
        // overlapped characters their crush grace.
        if (!(options & (SUMMON_NOT_ON_HERO | SUMMON_NOT_ON_CHARAS))) {
            cell = cBlockCell::From(block);
            OverlapCheck(w, idx, 0);
            return;
        }
        cBlockCell old = cell;
        cell = cBlockCell::From(block);
        // With an option the block goes in on trial, and the old cell comes back when OverlapCheck
        // finds a hero or character of a kind the options name.
        if (OverlapCheck(w, idx, options)) cell = std::move(old);
    };
    switch (mode) {
    case SUMMON_PUT:
        put();
        break;
    case SUMMON_ERASE:
        // Erasing checks no overlaps.
        cell = cBlockCell{};
        break;
    case SUMMON_TOGGLE:
        // A toggle flips each cell at most once per `touched` list, so a cell met twice in one
        // summon is not flipped back; the index is recorded even when the put was refused.
        if (std::find(touched.begin(), touched.end(), idx) != touched.end()) return;
        if (Present(cell)) cell = cBlockCell{};
        else put();
        touched.push_back(idx);
        break;
    default:
        break;
    }
}

}  // namespace ulv
