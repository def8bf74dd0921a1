/*
 * Reads, writes, copies and converts flows and their commands, in both the binary form and JSON. A
 * command holds up to three optional blocks, each preceded in the file by a 32-bit presence flag,
 * as well as its own flows and a list of integer parameters. A flow holds its conditions, key
 * conditions and commands, so the two types nest within each other. Binary reading limits nesting
 * through cReadContext::Nested at each command's flows, and JSON limits it through a per-thread
 * counter. After every binary read, Convert brings old values up to date, and RemoveTestPlayFlows
 * walks the same nesting.
 */
#include "data/Flow.h"

#include "core/Report.h"
#include "data/RecordJson.h"

#include <algorithm>

namespace ulv {

namespace {

// JSON nests as files do; the same cap applies when building from JSON.
thread_local int t_jsonDepth = 0;

// Counts the cFlowCmd::ExtraFromJson calls active on this thread: the constructor counts up and
// the destructor counts down, including on early returns. With a cap of N, the (N+1)th nested
// command fails.
struct JsonDepth {
    JsonDepth() { ++t_jsonDepth; }
    ~JsonDepth() { --t_jsonDepth; }
    bool Ok() const { return t_jsonDepth <= kMaxRecordDepth; }
};

template <class T>
bool ReadBlock(ByteReader& r, const cReadContext& ctx, std::unique_ptr<T>& block)
{
    // A zero flag means no block. Any other value means a block follows. The block is reset first
    // so that a zero flag also clears a block left from before.
    int32_t flag = r.I32();
    if (r.Failed()) return false;
    block.reset();
    if (flag == 0) return true;
    block = std::make_unique<T>();
    return block->Read(r, ctx);
}

template <class T>
void WriteBlock(ByteWriter& w, const std::unique_ptr<T>& block)
{
    // Writes exactly the flag values that ReadBlock expects: 1 before a block and 0 without one.
    w.I32(block ? 1 : 0);
    if (block) block->Write(w);
}

template <class T>
std::unique_ptr<T> CloneBlock(const std::unique_ptr<T>& block)
{
    // Makes a separate copy through T's copy constructor, so the copy never points at the
    // original's block.
    return block ? std::make_unique<T>(*block) : nullptr;
}

template <class T>
bool BlockFromJson(const nlohmann::json& in, const char* name, std::unique_ptr<T>& block, std::string& error)
{
    // A missing key leaves the block as it is, and null clears it. The block is built in a fresh
    // object, so a failure leaves the old block in place and the error is prefixed with the key
    // name, as in "cEdMove." followed by the inner error.
    auto it = in.find(name);
    if (it == in.end()) return true;
    if (it->is_null()) {
        block.reset();
        return true;
    }
    auto fresh = std::make_unique<T>();
    if (!RecordFromJson(*fresh, *it, error)) {
        error = std::string(name) + "." + error;
        return false;
    }
    block = std::move(fresh);
    return true;
}

}  // namespace

// Outside item lists, nKind maps straight to CmdKind; a negative value or one at or beyond
// kCmdKinds gives None. In item lists, 1 is ItemFlowChange and values below 2 give None. A value
// of 2 or more maps to nKind + kItemKindOffset, or to None if that sum reaches kCmdKinds.
CmdKind FlowKindOf(uint8_t bItemList, int8_t nKind)
{
    if (!bItemList) return nKind >= 0 && nKind < kCmdKinds ? static_cast<CmdKind>(nKind) : CmdKind::None;
    if (nKind == 1) return CmdKind::ItemFlowChange;
    if (nKind < 2 || nKind + kItemKindOffset >= kCmdKinds) return CmdKind::None;
    return static_cast<CmdKind>(nKind + kItemKindOffset);
}

cFlowCmd::cFlowCmd() = default;
cFlowCmd::~cFlowCmd() = default;
cFlowCmd::cFlowCmd(cFlowCmd&&) noexcept = default;
cFlowCmd& cFlowCmd::operator=(cFlowCmd&&) noexcept = default;

// Copies every field, with the three blocks cloned. vAddFlow copies cFlow values whose commands
// copy again through this constructor, so the whole nesting is duplicated. A new field must be
// added here as well.
cFlowCmd::cFlowCmd(const cFlowCmd& o)
    : cRecord(o),
      bItemList(o.bItemList),
      nKind(o.nKind),
      strText(o.strText),
      nTime(o.nTime),
      nTimeInc(o.nTimeInc),
      bNonBlocking(o.bNonBlocking),
      nSound(o.nSound),
      bSoundOnScreen(o.bSoundOnScreen),
      nAnim(o.nAnim),
      pMove(CloneBlock(o.pMove)),
      pShot(CloneBlock(o.pShot)),
      pCond(CloneBlock(o.pCond)),
      vAddFlow(o.vAddFlow),
      vParam(o.vParam)
{
}

// Builds the full copy first and then moves it in, so if copying throws, this command stays as it
// was.
cFlowCmd& cFlowCmd::operator=(const cFlowCmd& o)
{
    if (this != &o) {
        cFlowCmd copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void cFlowCmd::Describe(cFieldList& f)
{
    f.Field("bItemList", bItemList);
    f.Field("nKind", nKind);
    f.String("strText", strText);
    f.Field("nTime", nTime);
    f.Field("nTimeInc", nTimeInc);
    f.Field("bNonBlocking", bNonBlocking);
    f.Field("nSound", nSound);
    f.Field("bSoundOnScreen", bSoundOnScreen);
    f.Field("nAnim", nAnim);
}

bool cFlowCmd::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // The order must match WriteExtra. WriteExtra always writes the condition flag, but files
    // before version 764 have none, so that block is only read for later files.
    if (!ReadBlock(r, ctx, pMove) || !ReadBlock(r, ctx, pShot)) return false;
    if (ctx.fileVersion >= 764 && !ReadBlock(r, ctx, pCond)) return false;
    cReadContext inner;
    // Nested fails once the depth cap is reached. Marking the reader as failed makes the callers
    // above stop too.
    if (!ctx.Nested(inner)) {
        r.Fail();
        return false;
    }
    if (!ReadRecordList(r, inner, vAddFlow) || !ReadIntVector(r, vParam)) return false;
    Convert(ctx.fileVersion);
    return true;
}

void cFlowCmd::WriteExtra(ByteWriter& w) const
{
    WriteBlock(w, pMove);
    WriteBlock(w, pShot);
    WriteBlock(w, pCond);
    WriteRecordList(w, vAddFlow);
    WriteIntVector(w, vParam);
}

void cFlowCmd::ExtraToJson(nlohmann::json& out) const
{
    // An absent block becomes JSON null, which BlockFromJson reads back by clearing the block.
    out["cEdMove"] = pMove ? RecordToJson(*pMove) : nlohmann::json(nullptr);
    out["cEdShot"] = pShot ? RecordToJson(*pShot) : nlohmann::json(nullptr);
    out["cCondList"] = pCond ? RecordToJson(*pCond) : nlohmann::json(nullptr);
    out["vAddFlow"] = ListToJson(vAddFlow);
    out["vParam"] = vParam;
}

bool cFlowCmd::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    JsonDepth depth;
    if (!depth.Ok()) {
        error = "flows nested deeper than " + std::to_string(kMaxRecordDepth) + " levels";
        return false;
    }
    if (!BlockFromJson(in, "cEdMove", pMove, error) || !BlockFromJson(in, "cEdShot", pShot, error) ||
        !BlockFromJson(in, "cCondList", pCond, error))
        return false;
    if (auto it = in.find("vAddFlow"); it != in.end() && !ListFromJson(vAddFlow, *it, "vAddFlow", error))
        return false;
    // Values are gathered into a local list first, so a bad entry leaves vParam unchanged. Each
    // entry must be a JSON integer within the int32 range: 2.5 and 3000000000 are both rejected.
    if (auto it = in.find("vParam"); it != in.end()) {
        if (!it->is_array()) {
            error = "vParam: expected an array";
            return false;
        }
        std::vector<int32_t> params;
        for (const auto& p : *it) {
            if (!p.is_number_integer() || p.get<int64_t>() < INT32_MIN || p.get<int64_t>() > INT32_MAX) {
                error = "vParam: expected 32-bit whole numbers";
                return false;
            }
            params.push_back(static_cast<int32_t>(p.get<int64_t>()));
        }
        vParam = std::move(params);
    }
    return true;
}

int32_t cFlowCmd::Param(long long i) const
{
    // For example, with three parameters, i = -1 and i = 3 both read 0.
    return i >= 0 && i < static_cast<long long>(vParam.size()) ? vParam[static_cast<size_t>(i)] : 0;
}

void cFlowCmd::SetParam(long long i, int32_t value)
{
    // Never grows the list. An out-of-range write only produces a report naming the kind, the
    // index and the list length.
    if (i >= 0 && i < static_cast<long long>(vParam.size())) {
        vParam[static_cast<size_t>(i)] = value;
        return;
    }
    Report("command kind %d: parameter %lld written outside its %zu parameters, dropped", nKind, i,
           vParam.size());
}

void cFlow::Describe(cFieldList& f)
{
    f.String("strMemo", strMemo, 676);
    f.Field("nFlowId", nFlowId);
    f.Field("nGroup", nGroup);
    f.Field("bTestPlayOnly", bTestPlayOnly);
    f.Field("nCondMode", nCondMode);
    f.Field("bCondLatch", bCondLatch);
    f.Field("nTrigger", nTrigger);
    f.Field("bSetTarget", bSetTarget, 762);
    f.Field("nTargetSlot", nTargetSlot, 767);
    f.Field("nKeyGap", nKeyGap);
    f.Field("bKeyRepeat", bKeyRepeat);
}

bool cFlow::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // All three lists are read with the same context. Only a command's own flows go one level
    // deeper.
    if (!ReadRecordList(r, ctx, vCond) || !ReadRecordList(r, ctx, vKeyCond) || !ReadRecordList(r, ctx, vCmd))
        return false;
    Convert(ctx.fileVersion);
    return true;
}

void cFlow::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vCond);
    WriteRecordList(w, vKeyCond);
    WriteRecordList(w, vCmd);
}

void cFlow::ExtraToJson(nlohmann::json& out) const
{
    out["vCond"] = ListToJson(vCond);
    out["vKeyCond"] = ListToJson(vKeyCond);
    out["vCmd"] = ListToJson(vCmd);
}

bool cFlow::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    if (auto it = in.find("vCond"); it != in.end() && !ListFromJson(vCond, *it, "vCond", error)) return false;
    if (auto it = in.find("vKeyCond"); it != in.end() && !ListFromJson(vKeyCond, *it, "vKeyCond", error))
        return false;
    if (auto it = in.find("vCmd"); it != in.end() && !ListFromJson(vCmd, *it, "vCmd", error)) return false;
    return true;
}

void cFlow::Convert(uint32_t v)
{
    // Each step tests the original version and works on the result of the steps before it. For
    // example, a version 150 file with trigger 16 becomes 18 at the 164 step and then 21 at the
    // 762 step. A version 131 file with trigger 11 becomes 12, then 14, and stays 14.
    if (v >= DATA_VERSION) return;
    // Trigger kinds were inserted over time; each step moves the later ones up.
    if (v <= 131 && nTrigger >= 11) ++nTrigger;
    if (v < 163 && nTrigger != 0) nGroup = 0;
    if (v < 164 && nTrigger >= 5) nTrigger = static_cast<uint8_t>(nTrigger + 2);
    if (v < 762 && nTrigger >= 18) nTrigger = static_cast<uint8_t>(nTrigger + 3);
}

void RemoveTestPlayFlows(std::vector<cFlow>& flows)
{
    // Removes the flows at this level first and then descends only into the flows that remain.
    std::erase_if(flows, [](const cFlow& f) { return f.bTestPlayOnly != 0; });
    for (cFlow& f : flows)
        for (cFlowCmd& c : f.vCmd) RemoveTestPlayFlows(c.vAddFlow);
}

bool cFlowFile::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    return ReadRecordList(r, ctx, vFlow);
}

void cFlowFile::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vFlow);
}

void cFlowFile::ExtraToJson(nlohmann::json& out) const
{
    out["vFlow"] = ListToJson(vFlow);
}

bool cFlowFile::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    // A missing vFlow key keeps the current list.
    auto it = in.find("vFlow");
    return it == in.end() || ListFromJson(vFlow, *it, "vFlow", error);
}

}  // namespace ulv
