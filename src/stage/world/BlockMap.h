// The terrain of a running stage: a grid of 32-dot cells with a margin of
// ten blocks on every side. The map answers which block lies at a point and
// whether it stops a character of a given group; the collision steps push
// characters out of blocks after every move, find the block under their
// feet, and apply the foot actions and items of blocks. Block summons
// rewrite single cells while the stage runs.
#pragma once

#include "data/Cond.h"
#include "data/PaletteEntries.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ulv {

class cCharaBase;
struct cStageWorld;
class cEdStage;

// Foot actions of a block.
enum : uint8_t {
    FOOT_NONE = 0,
    FOOT_JUMP = 1,       // ジャンプ X=高さ(hbl)
    FOOT_NOJUMP = 2,     // ジャンプ禁止
    FOOT_SPEED = 3,      // 移動速度変更 X=％
    FOOT_LEFT = 4,       // 左移動 X=移動速度
    FOOT_RIGHT = 5,      // 右移動 X=移動速度
};

// Summon modes of the block summon.
enum : int { SUMMON_PUT = 0, SUMMON_ERASE = 1, SUMMON_TOGGLE = 2 };
// Options of the block summon.
enum : uint32_t { SUMMON_NOT_ON_HERO = 1, SUMMON_NOT_ON_CHARAS = 2 };

// One cell: the fields of a block entry the stage runtime uses, plus the
// memory of its once-flag. A latched block stays present after its
// appearance conditions stop holding.
struct cBlockCell {
    int16_t nImageNo = 0;  // 0: empty, never solid
    uint8_t nImageKind = IMG_BLOCK;
    int16_t nAnimeNo = 0;
    std::vector<cCond> vAppearCond;
    uint8_t nAppearMode = 0;
    uint8_t bAppearOnce = 0;
    uint8_t nDrawLayer = 0;
    uint8_t bHidden = 0;
    uint8_t bMark = 0;
    int16_t nMarkNo = 0;
    uint8_t nHitType = 0;
    uint8_t nPassGroup = 255;
    uint8_t nFootAction = 0;
    int32_t nFootParam = 0;
    uint8_t nItemSrc = 0;
    int16_t nItemNo = 0;
    uint8_t bFixed = 0;
    int32_t bLatched = 0;

    static cBlockCell From(const cEdBlock& e);
};

// The few probe points of one side of a box (at most 12 for the largest
// scale), kept on the stack: probes run for every character every sub-step.
template <class T>
class cProbePoints {
public:
    void push_back(T v) { m_v[m_n++] = v; }
    size_t size() const { return m_n; }
    const T* begin() const { return m_v.data(); }
    const T* end() const { return m_v.data() + m_n; }
    T front() const { return m_v[0]; }
    T back() const { return m_v[m_n - 1]; }

private:
    std::array<T, 12> m_v{};
    size_t m_n = 0;
};

class cBlockMap {
public:
    // Decides whether a cell's appearance conditions hold now (mode 0: all,
    // 1: any). Without it a block with conditions counts as present.
    std::function<bool(const std::vector<cCond>&, int mode)> fnAppear;

    // Sizes the map for the stage and copies its block placements in.
    void SetStage(const cEdStage& stage);

    int32_t Shift() const { return m_shift; }
    int32_t Stride() const { return 1 << m_shift; }
    int32_t Columns() const { return m_cols; }
    int32_t Rows() const { return m_rows; }
    int32_t ExtentX() const { return m_extentX; }  // dots, margins included
    int32_t ExtentY() const { return m_extentY; }
    size_t Size() const { return m_cells.size(); }

    // The index of the cell containing a point (dots, already within the map).
    int32_t IndexAt(int32_t px, int32_t py) const { return (px >> 5) + ((py >> 5) << m_shift); }
    // The cell at an index; outside the array the index is reported and
    // cell 0 is used.
    cBlockCell& GetCell(int64_t index);
    // A cell by stage column and row (margins included), or nullptr.
    cBlockCell* CellAt(int32_t col, int32_t row);

    // 0 passes, 1 solid, 2 kills player-operated characters.
    int HitValue(cBlockCell& cell, int group);
    bool Present(cBlockCell& cell);

    // The strongest cell on a vertical (x1 == x2) or horizontal line across
    // a character's edge, with its value.
    int32_t ProbeLine(const cCharaBase& c, double x1, double y1, double x2, double y2, int* value = nullptr);
    // The cell a character stands on.
    int32_t StandCell(const cCharaBase& c, int* value = nullptr);
    // The same along the line `bottom`.
    int32_t StandCellAt(const cCharaBase& c, double bottom, int* value = nullptr);
    // The strongest of the four corners of a rectangle in cells; ties keep
    // the first of top-left, top-right, bottom-left, bottom-right.
    int32_t CornerCell(int32_t left, int32_t top, int32_t right, int32_t bottom, int group, int* value = nullptr);

    // Rewrites one cell. `touched` collects the cells a toggle already
    // changed in this command execution. The world gives the overlap check
    // its characters.
    void SummonBlock(cStageWorld& w, double x, double y, int mode, const cEdBlock& block, uint32_t options,
                     std::vector<int32_t>& touched);

    // The probe points of a side: scale + 1 points from `start`, each
    // (base size - 1) further on.
    static cProbePoints<int32_t> LinePoints(int32_t start, int32_t scale, int32_t baseSize);
    // The probe points along the bottom edge.
    static cProbePoints<double> StandPoints(double left, double right, int32_t width, int32_t scale);

private:
    int32_t ClampX(double x) const;
    int32_t ClampY(double y) const;
    // Crush grace for everything the cell now holds; reports the protected overlaps.
    uint32_t OverlapCheck(cStageWorld& w, int32_t index, uint32_t options);

    std::vector<cBlockCell> m_cells;
    int32_t m_shift = 0;
    int32_t m_cols = 0, m_rows = 0;
    int32_t m_extentX = 0, m_extentY = 0;
};

}  // namespace ulv
