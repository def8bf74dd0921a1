// The world map of the story mode (data\WorldMap.dat): a grid of map chips,
// the chip kinds, and the cells that carry stage entries with their
// requirements. Loaded once at start-up and read-only afterwards.
#pragma once

#include "data/Record.h"

#include <vector>

namespace ulv {

// A kind of map chip.
struct cMapChip : cRecord {
    int32_t nChipOpt = 0;
    int32_t bBlocked = 0;    // the icon cannot move onto it without a usable entry
    int32_t nChipImage = 0;  // cell (n mod 5, n div 5) of the chip picture
    std::string strName, strText;

    void Describe(cFieldList& f) override;
};

// A stage entry of a map cell and what it takes to enter it.
struct cMapEntry : cRecord {
    int32_t nKind = 0;  // 0 stage, 2 wall, other: no stage
    int32_t nIcon = 0;
    int32_t nMapStageNo = 0;
    int32_t bNeedConfirm = 0;
    int32_t bReenter = 0;
    int32_t nEntryOpt6 = 0;
    int32_t nNeedStage = 0;
    int32_t nNeedVar = 0;
    int32_t nNeedValue = 0;
    int32_t nNeedCmp = 0;
    int32_t nNeedScore = 0;
    int32_t bStartPos = 0;
    int32_t nStartX = 0;
    int32_t nStartY = 0;
    std::string strName, strStageFile;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// A map cell with its stage entries.
struct cMapSpot : cRecord {
    int32_t nX = 0;
    int32_t nY = 0;
    std::string strSpotText;
    std::vector<cMapEntry> vEntry;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

class cWorldMap : public cRecord {
public:
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nStride = 0;
    int32_t nShift = 0;
    int32_t nStartX = 0;
    int32_t nStartY = 0;
    int32_t nBackColor = 0;
    int32_t bMapPicture = 0;
    std::string strMapText, strMapPicture;
    std::vector<cMapChip> vChip;
    std::vector<int32_t> vCell;
    std::vector<cMapSpot> vSpot;
    std::vector<cMapSpot> vSpotSpare;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    // Empty when the grid is usable: sizes not negative, a shift of 0..16
    // whose rows hold the width, and a cell table that covers every cell.
    std::string GeometryFault() const;
    // Pulls every cross-reference back into the map: the start cell onto
    // the map, chip numbers outside the chip list to chip 0, spots outside
    // the map removed.
    void Normalize();
    // The first spot at (x, y), or nullptr.
    const cMapSpot* FindSpot(int x, int y) const;
    // Index of cell (x, y) in vCell: x clamped onto the row, y (unless
    // negative) clamped to the last row and shifted by nShift.
    long long CellIndex(int x, int y) const;
    // The chip number of a cell; 0 for a cell the table does not hold.
    int32_t ChipAt(int x, int y) const;
};

// The process-wide world map.
cWorldMap& WorldMap();

}  // namespace ulv
