// The condition records: one condition (cCond), a command's condition list
// (cCondList) and a flow's key-input condition (cKeyCond), with the
// corrections that bring conditions of older files to today's meaning.
#pragma once

#include "data/Record.h"

#include <vector>

namespace ulv {

// One comparison of a variable, a status or a distance.
struct cCond : cRecord {
    uint8_t nCondKind = 0;
    int32_t nValue = 0;
    int32_t nRandMin = 0;
    int32_t nRandMax = 0;
    uint8_t nWho = 0;
    uint8_t nWhat = 0;
    uint8_t nLeftKind = 0;
    uint8_t nVarKind = 0;
    int16_t nIndex = 0;
    uint8_t nRightKind = 0;
    uint8_t nRightWho = 0;
    uint8_t nRightWhat = 0;
    uint8_t nRightVarKind = 0;
    int16_t nRightIndex = 0;
    uint8_t nOp = 0;
    uint8_t bPercent = 0;
    uint8_t nShape = 0;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    // Brings a condition read from a file of `version` to today's meaning.
    void Convert(uint32_t version);
};

// The condition list a command carries (フローの操作 tests it).
struct cCondList : cRecord {
    uint8_t bEnabled = 0;
    uint8_t nMode = 0;
    std::vector<cCond> vCond;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// The 19 keys a key condition tests: the ten direction states and the nine
// button states of the input device.
constexpr int kKeyCondKeys = 19;

// One step of a key-input sequence.
struct cKeyCond : cRecord {
    uint8_t bRelative = 0;
    int16_t nMinHold = 0;
    int16_t nMaxHold = 0;
    uint8_t bAnyHold = 0;
    uint8_t nKeyMode = 0;
    // One state per key: 0 not tested, 1 pressed, 2 released. A file may
    // carry more than 19; they are kept for writing back and never tested.
    std::vector<uint8_t> vKey;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    int KeyState(int key) const { return key >= 0 && key < kKeyCondKeys && key < static_cast<int>(vKey.size()) ? vKey[static_cast<size_t>(key)] : 0; }
};

}  // namespace ulv
