// The flow records: a flow (cFlow) with its trigger, conditions, key
// conditions and command list, and a command (cFlowCmd) with its optional
// parameter blocks, its own flows (フローの変更) and its parameter list.
// Commands carry flows and flows carry commands, so reading is capped at
// kMaxRecordDepth levels.
#pragma once

#include "data/CmdKind.h"
#include "data/Cond.h"
#include "data/ParamBlocks.h"

#include <memory>
#include <string>
#include <vector>

namespace ulv {

struct cFlow;

// One command of a command list.
struct cFlowCmd : cRecord {
    uint8_t bItemList = 0;
    int8_t nKind = 0;
    std::string strText;
    int16_t nTime = 0;
    int16_t nTimeInc = 0;
    uint8_t bNonBlocking = 0;
    int16_t nSound = 0;
    uint8_t bSoundOnScreen = 0;
    int16_t nAnim = 0;

    std::unique_ptr<cEdMove> pMove;
    std::unique_ptr<cEdShot> pShot;
    std::unique_ptr<cCondList> pCond;
    std::vector<cFlow> vAddFlow;
    std::vector<int32_t> vParam;

    cFlowCmd();
    ~cFlowCmd() override;
    // Copies create new blocks: no two commands ever share one.
    cFlowCmd(const cFlowCmd& other);
    cFlowCmd& operator=(const cFlowCmd& other);
    cFlowCmd(cFlowCmd&&) noexcept;
    cFlowCmd& operator=(cFlowCmd&&) noexcept;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    // Brings a command read from a file of `version` to today's meaning
    // (after its blocks and lists have been read).
    void Convert(uint32_t version);

    // The kind in the flow numbering.
    CmdKind Kind() const { return FlowKindOf(bItemList, nKind); }

    // Parameter i; a parameter the list does not hold reads 0.
    int32_t Param(long long i) const;
    // Writes parameter i; a write outside the list is reported and dropped.
    void SetParam(long long i, int32_t value);
};

// One flow: when it may start, what must hold, and what it then does.
struct cFlow : cRecord {
    std::string strMemo;
    uint8_t nFlowId = 0;
    uint8_t nGroup = 0;
    uint8_t bTestPlayOnly = 0;
    uint8_t nCondMode = 0;
    uint8_t bCondLatch = 0;
    uint8_t nTrigger = 0;
    uint8_t bSetTarget = 0;
    uint8_t nTargetSlot = 0;
    uint8_t nKeyGap = 3;
    uint8_t bKeyRepeat = 0;

    std::vector<cCond> vCond;
    std::vector<cKeyCond> vKeyCond;
    std::vector<cFlowCmd> vCmd;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    void Convert(uint32_t version);
};

// Removes the flows that exist only in an editor test play, here and in the
// flows the commands carry (done when a palette entry is loaded for play).
void RemoveTestPlayFlows(std::vector<cFlow>& flows);

// A file holding nothing but a list of flows (exchange and tests).
struct cFlowFile : cRecord {
    std::vector<cFlow> vFlow;

    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

}  // namespace ulv
