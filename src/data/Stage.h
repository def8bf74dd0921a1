// The stage file (*.stg4_*): one cEdStage record, then an end marker. It
// holds the map size, scrolling, timing and physics settings, the stage's
// own palette, the placements of blocks, characters and items, the
// background layers, the object-removal rules and the ranking choices.
#pragma once

#include "data/Palette.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace ulv {

constexpr int32_t kStageEndMarker = 123456789;
constexpr int kHitCfgCount = 49;
constexpr int kImpactCfgCount = 4;
constexpr int kRankKinds = 5;
constexpr int kStageVarNames = 1000;
// Larger maps are refused: the block map of play would not fit in memory.
constexpr long long kMaxStageCells = 1LL << 22;
// The block map of play keeps a margin of 10 cells around the stage and
// rows of a power-of-two stride; maps whose padded rows would pass this many
// cells (about 256 MB of runtime cells) are refused too.
constexpr long long kMaxPaddedCells = 1LL << 22;
// The cells of the padded block map of a stage of w x h blocks.
long long PaddedMapCells(long long w, long long h);
// Whether a stage of w x h blocks can be played: 1..kMaxStageCells cells
// whose padded map stays within kMaxPaddedCells.
bool StageSizeFits(long long w, long long h);

// When objects of one kind are removed for lying off screen.
struct cStageRemoval : cRecord {
    int32_t bLeft = 0;
    int32_t bRight = 0;
    int32_t bTop = 0;
    int32_t bBottom = 0;
    int32_t nLeft = 0;  // blocks beyond the screen's edge
    int32_t nRight = 0;
    int32_t nTop = 0;
    int32_t nBottom = 0;

    void Describe(cFieldList& f) override;
    bool Active() const { return bLeft || bRight || bTop || bBottom; }
};

// One background layer: a tiled picture or a plain colour.
struct cEdBackground : cRecord {
    int32_t bShow = 1;
    int32_t bFill = 0;
    int32_t nFillColor = 16;
    int32_t nLayer = 0;  // 0 behind the objects, 1 in front
    double dSpeedX = 0.1;
    double dSpeedY = 0.1;
    int32_t bAutoX = 0;
    int32_t bAutoY = 0;
    double dOffsetX = 0;
    double dOffsetY = 0;
    std::string strImage;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// The name of one stage variable (kept for the editor).
struct cVarName : cRecord {
    std::string strName;
    void Describe(cFieldList& f) override;
};

class cEdStage : public cRecord {
public:
    int32_t nWidth = 20;
    int32_t nStageOpt2 = 0;
    int32_t nStageOpt3 = 0;
    int32_t nHeight = 15;
    int32_t bLimitLeft = 0, bLimitRight = 0, bLimitTop = 0, bLimitBottom = 0;
    int32_t nLimitLeft = 0, nLimitRight = 0, nLimitTop = 0, nLimitBottom = 0;
    int32_t nFps = 60;
    int32_t bTimeLimit = 0;
    int32_t nTimeLimit = 0;
    int32_t nTimeWarn = 0;
    int32_t nScrollKindX = 0;
    int32_t nScrollKindY = 0;
    int32_t nScrollSpeedX = 0;
    int32_t nScrollSpeedY = 0;
    double dGravity = 0;
    int32_t nHitLevel = 1;
    int32_t nAttackSteps = 0;
    int32_t nBgmNo = 0;
    int32_t nBgmOpt = 1;
    int32_t bBgmKeep = 0;
    int32_t bLayerMode = 0;
    int32_t bCarryIn = 0;
    int32_t bCarryOut = 0;
    int32_t nStageOpt30 = 1;
    int32_t bNoResult = 0;
    int32_t bStartCaption = 0;
    int32_t bStartCaption2 = 0;
    int32_t bClearCaption = 0;
    int32_t bGameOverCaption = 0;
    std::array<int32_t, kHitCfgCount> nHitCfg{};
    int32_t nScrollOptX = 0;
    int32_t nScrollOptY = 0;
    int32_t nSubSteps = 1;
    double dTimeBase = 1, dSubStepsSq = 1, dSpeedLimit = 6, dGravityStep = 0, dMaxSpeedStep = 6;
    int32_t nAirFrames = 8;
    int32_t bJudgeOnScreen = 0;
    std::array<int32_t, kImpactCfgCount> nImpactCfg{};
    std::string strStageText;

    // Not stored: sub-steps × 6, the ticks of a tenth of a second for the
    // movement commands.
    int32_t nMoveTicks = 6;

    std::vector<int32_t> vRankKeep = std::vector<int32_t>(kRankKinds, 0);
    cStageRemoval rmChara, rmBlockChara, rmItem, rmShotPlayer, rmShotComputer;
    std::vector<cEdBlock> vPalBlock;
    std::vector<cEdChara> vPalChara;
    std::vector<cEdItem> vPalItem;
    std::vector<cEdBlock> vPutBlock;
    std::vector<cEdChara> vPutChara;
    std::vector<cEdItem> vPutItem;
    std::vector<cEdBackground> vBackground;
    std::vector<cVarName> vVarName = std::vector<cVarName>(kStageVarNames);

    // Where the stage was loaded from (not stored).
    std::string strPath;
    uint8_t bRelative = 0;

    cEdStage();

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    cPaletteView PaletteView() const { return {&vPalBlock, &vPalChara, &vPalItem}; }
    // The corrections after reading and before writing: scroll limits
    // within the map, the derived hit-level fields, the music within the
    // database, two palette entries at least, every entry validated.
    void Normalize(const cReadContext& ctx);
    // Derives the sub-steps and speed limits of a hit level 1..19.
    void SetHitLevel(int32_t level);
    // Index of the hero placement (the first player-operated character
    // with a picture), or -1.
    int FindHero() const;
    // Drops the flows that exist only in an editor test play (unless this
    // is one).
    void PrepareForPlay(bool testPlay);
    // The settings without the palette and the placements (kept for
    // restarts of the stage).
    cEdStage SettingsCopy() const;

private:
    void ApplyCorrections(uint32_t fileVersion);
};

// The process-wide current stage.
cEdStage& CurrentStage();

// Reads a whole stage file whose palette entries may inherit from `common`
// (null: the common palette is not known).
bool ReadStageBytes(std::span<const uint8_t> bytes, cEdStage& fresh, const cPaletteView* common);

// False (after the message and a close request) when a file of version 174
// or later does not end with the end marker. A file that cannot be opened
// passes: the load reports it.
bool CheckStageEndMarker(const std::string& cp932Path);

// Loads a stage file into the current stage: `relative` paths are taken
// from the data folder. The file is read into a fresh record that replaces
// the current one only when it loaded and has a hero. keepCopy receives the
// settings for restarts, heroCopy the hero placement.
bool LoadStage(const std::string& cp932Path, bool relative, cEdStage* keepCopy = nullptr,
               cEdChara* heroCopy = nullptr, bool testPlay = false);

}  // namespace ulv
