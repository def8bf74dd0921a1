// The block and item entries of a palette. The same classes describe the
// palette catalogue and the blocks and items placed on a stage: a
// placement is a complete entry plus its cell. An entry may take groups of
// its properties from another entry of the same kind in the common palette
// or the stage palette; that is resolved once, while the entry is read.
#pragma once

#include "data/Cond.h"
#include "data/Flow.h"
#include "data/Record.h"

#include <string>
#include <vector>

namespace ulv {

// Palette sources of a reference: 0 none ("継承しない" / "なし"),
// 1 "コモンパレット", 2 "ステージパレット".
enum : uint8_t { PAL_NONE = 0, PAL_COMMON = 1, PAL_STAGE = 2 };

// Image kinds of the image fields.
enum : uint8_t { IMG_BLOCK = 0, IMG_CHARA = 1, IMG_ITEM = 2, IMG_SHOT = 3, IMG_DEDICATED = 4 };

// Files before 219 counted shot images from 0; the number moves up by one
// and stays within the 120 shot images.
void ShiftShotImage(uint32_t fileVersion, uint8_t imageKind, int16_t& imageNo);

// The items every entry class stores after its generic part.
void ReadPosition(ByteReader& r, int16_t& x, int16_t& y);
bool EntryJsonInt16(const nlohmann::json& in, const char* key, int16_t& out, std::string& error);

// A block: one cell of terrain.
struct cEdBlock : cRecord {
    static constexpr int kGroups = 11;

    uint8_t nInheritSrc = 0;
    int16_t nInheritNo = 0;
    uint8_t nAppearMode = 0;
    uint8_t bAppearOnce = 0;
    int16_t nImageNo = 0;  // 0: empty cell, never drawn, never solid
    uint8_t nImageKind = IMG_BLOCK;
    int16_t nAnimeNo = 0;
    uint8_t nDrawLayer = 0;
    uint8_t bHidden = 0;
    uint8_t bMark = 0;
    int16_t nMarkNo = 0;
    uint8_t nHitType = 1;      // 0 passes, 1 hits, 2 kills the hero
    uint8_t nPassGroup = 255;  // 255: no group passes
    uint8_t nFootAction = 0;
    int32_t nFootParam = 0;
    uint8_t nItemSrc = 0;
    int16_t nItemNo = 0;
    uint8_t bFixed = 0;
    std::string strName;

    int16_t nPosX = 0;
    int16_t nPosY = 0;
    std::vector<uint8_t> vInherit = std::vector<uint8_t>(kGroups, 0);
    std::vector<cCond> vAppearCond;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    void CopyGroup(int group, const cEdBlock& src);
    void ApplyInheritance(const cReadContext& ctx);
    void Validate(const cReadContext& ctx);
};

// An item: a pickup whose commands run when it is taken.
struct cEdItem : cRecord {
    static constexpr int kGroups = 13;

    uint8_t nInheritSrc = 0;
    int16_t nInheritNo = 0;
    uint8_t nAppearMode = 0;
    uint8_t bAppearOnce = 0;
    int16_t nItemProp2 = 0;
    int16_t nItemProp3 = 0;
    int16_t nImageNo = 0;
    uint8_t nImageKind = IMG_ITEM;
    int16_t nAnimeNo = 0;
    uint8_t nItemZ = 6;
    uint8_t bItemHidden = 0;
    uint8_t bItemMark = 0;
    int16_t nItemMarkNo = 0;
    uint8_t bTakeEffect = 1;
    uint8_t nTakeMode = 0;  // 0 once, 1 any number of times, 2 cannot be taken
    uint8_t nItemScale = 1;
    int16_t nSoundNo = 0;
    std::string strName;

    int16_t nPosX = 0;
    int16_t nPosY = 0;
    std::vector<uint8_t> vInherit = std::vector<uint8_t>(kGroups, 0);
    std::vector<cCond> vAppearCond;
    std::vector<cFlowCmd> vCmd;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    void CopyGroup(int group, const cEdItem& src);
    void ApplyInheritance(const cReadContext& ctx);
    void Validate(const cReadContext& ctx);
};

}  // namespace ulv
