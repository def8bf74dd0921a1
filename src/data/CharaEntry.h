// The character entry: one kind of character with its picture, statuses,
// states, activity range, appearance conditions and its flows. It is the
// element of the palettes' character lists and of the stage's character
// placements (where it also names the item placement it carries).
#pragma once

#include "data/PaletteEntries.h"

namespace ulv {

struct cEdChara : cRecord {
    static constexpr int kGroups = 37;

    uint8_t nInheritSrc = 0;
    int16_t nInheritNo = 0;
    uint8_t nAppearMode = 0;
    uint8_t bAppearOnce = 0;
    uint8_t nDir = 0;  // 0 left, 1 right
    uint8_t nCharaOpt6 = 0;
    int16_t nCharaOpt7A = 0;
    int16_t nCharaOpt7B = 0;
    int16_t nCharaOpt8A = 0;
    int16_t nCharaOpt8B = 0;
    uint8_t nCharaOpt7C = 0;
    uint8_t nCharaOpt8C = 0;
    int16_t nImageNo = 0;
    uint8_t nImageKind = IMG_CHARA;
    int16_t nAnimeNo = 0;
    int16_t nAnimeSetNo = 0;
    uint8_t nZ = 3;
    uint8_t bTransparent = 0;
    int16_t nAppearEffectNo = 0;
    uint8_t nAppearEffectKind = 0;
    uint8_t nAppearEffectParam = 1;
    int16_t nDeathEffectNo = 0;
    uint8_t nDeathEffectKind = 0;
    uint8_t bMark = 0;
    int16_t nMarkNo = 0;
    uint8_t nOperator = 1;  // 0 player, 1 computer
    uint8_t nPlayerNo = 0;
    uint8_t nGroup = 1;     // 0..7
    uint8_t nCharaId = 0;
    uint8_t nFlying = 0;
    uint8_t bDirFixed = 1;
    uint8_t nInvincible = 0;
    uint8_t nInvincibleColor = 0;
    uint8_t bBlockChara = 0;
    uint8_t nGiant = 1;  // blocks per side, 1..10
    uint8_t bScrollSync = 0;
    uint8_t nSightShape = 0;
    uint8_t nSight = 0;
    int32_t nMaxHP = 10;
    int32_t nMaxSP = 0;
    int16_t nStopEase = 10;
    uint8_t nBoxMode = 0;
    int32_t nBodyPower = 0;
    uint8_t nBodyImpact = 0;
    int16_t nHitEffectNo = 0;
    int32_t nDefence = 0;
    uint8_t nImpactResist = 0;
    int32_t nScore = 0;
    uint8_t nCharaOpt35 = 1;
    uint8_t bActGroup = 0;
    int16_t nActGroup = 0;
    uint8_t nActRange = 0;
    uint8_t nActMode = 0;
    std::string strName;

    int16_t nPosX = 0;
    int16_t nPosY = 0;
    int32_t nCarryItemNo = 0;  // placement: index of the carried item placement, -1 none
    std::vector<uint8_t> vInherit = std::vector<uint8_t>(kGroups, 0);
    std::vector<cCond> vAppearCond;
    std::vector<cFlow> vFlow;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    void CopyGroup(int group, const cEdChara& src);
    void ApplyInheritance(const cReadContext& ctx);
    void Validate(const cReadContext& ctx);
    // Removes the flows that can never do anything: trigger 0, no flow ID,
    // no group and no conditions, key conditions or commands.
    void TidyFlows();

private:
    void ApplyCorrections(uint32_t fileVersion);
};

}  // namespace ulv
