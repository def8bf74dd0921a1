/*
 * Describes the stage file: the main record's fields by version, its removal rules, backgrounds
 * and variable names, and the palette and placement lists after the generic part. ReadExtra checks
 * the map size, reads the extra items in file order with a context pointing palette entries at
 * this stage's palette, then ApplyCorrections fills fields older files lacked and Normalize clamps
 * settings, validates every entry and drops placements it cannot keep. ExtraFromJson repeats the
 * size check and Normalize for the JSON path. SetHitLevel derives the step values from nHitLevel
 * and dGravity whenever the level may have changed.
 */
#include "data/Stage.h"

#include "core/Report.h"
#include "data/Database.h"
#include "data/RecordJson.h"

#include <algorithm>

namespace ulv {

namespace {

// The version from which each hit-range entry is stored.
constexpr uint32_t HitCfgSince(int i)
{
    // Unlisted entries exist from version 0; for i = 6 a file of version 150 has no entry and one
    // of 155 has it, which Describe passes as `since`.
    switch (i) {
    case 0: case 1: case 2: case 3: case 12: case 13: case 16: case 20:
    case 24: case 25: case 26: case 27: case 34: case 35:
        return 200;
    case 6: case 7: case 14: case 15: case 30: case 31: case 36: case 37:
        return 155;
    default:
        return 0;
    }
}

const char* const kHitCfgNames[kHitCfgCount] = {
    "nHitCfg0",  "nHitCfg1",  "nHitCfg2",  "nHitCfg3",  "nHitCfg4",  "nHitCfg5",  "nHitCfg6",  "nHitCfg7",
    "nHitCfg8",  "nHitCfg9",  "nHitCfg10", "nHitCfg11", "nHitCfg12", "nHitCfg13", "nHitCfg14", "nHitCfg15",
    "nHitCfg16", "nHitCfg17", "nHitCfg18", "nHitCfg19", "nHitCfg20", "nHitCfg21", "nHitCfg22", "nHitCfg23",
    "nHitCfg24", "nHitCfg25", "nHitCfg26", "nHitCfg27", "nHitCfg28", "nHitCfg29", "nHitCfg30", "nHitCfg31",
    "nHitCfg32", "nHitCfg33", "nHitCfg34", "nHitCfg35", "nHitCfg36", "nHitCfg37", "nHitCfg38", "nHitCfg39",
    "nHitCfg40", "nHitCfg41", "nHitCfg42", "nHitCfg43", "nHitCfg44", "nHitCfg45", "nHitCfg46", "nHitCfg47",
    "nHitCfg48"};
const char* const kImpactCfgNames[kImpactCfgCount] = {"nImpactCfg0", "nImpactCfg1", "nImpactCfg2", "nImpactCfg3"};

// A missing key keeps the list; a present one replaces it through ListFromJson.
template <class T>
bool JsonList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ListFromJson(out, *it, key, error);
}

// Each element takes at least 8 bytes, so a count needing more than what remains is refused before
// resizing. With `reserved`, a 32-bit word before each element is read and ignored, matching the
// zero WritePlacements writes.
template <class T>
bool ReadList(ByteReader& r, const cReadContext& ctx, std::vector<T>& list, const char* name, bool reserved)
{
    list.clear();
    int32_t n = r.I32();
    if (r.Failed() || n < 0 || static_cast<uint64_t>(n) * 8 > r.Remaining()) {
        r.Fail();
        return false;
    }
    list.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < list.size(); ++i) {
        cCorrectionPlace place(name, i);
        if (reserved) r.I32();
        if (!list[i].Read(r, ctx)) return false;
    }
    return !r.Failed();
}

template <class T>
void WritePlacements(ByteWriter& w, const std::vector<T>& list)
{
    w.I32(static_cast<int32_t>(list.size()));
    for (const T& e : list) {
        w.I32(0);
        e.Write(w);
    }
}

template <class T>
void ValidateList(std::vector<T>& list, const char* name, const cReadContext& ctx)
{
    for (size_t i = 0; i < list.size(); ++i) {
        cCorrectionPlace place(name, i);
        list[i].Validate(ctx);
    }
}

}  // namespace

// bRight, bTop and bBottom exist only in files from version 125; older ones carry bLeft and the
// four distances.
void cStageRemoval::Describe(cFieldList& f)
{
    f.Field("bLeft", bLeft);
    f.Field("bRight", bRight, 125);
    f.Field("bTop", bTop, 125);
    f.Field("bBottom", bBottom, 125);
    f.Field("nLeft", nLeft);
    f.Field("nRight", nRight);
    f.Field("nTop", nTop);
    f.Field("nBottom", nBottom);
}

// Declaration order is byte order: files up to 60 hold the speeds as two 32-bit whole numbers,
// read and dropped; version 61 alone carries two more dropped words after the auto flags; bShow
// and the offsets exist from 62.
void cEdBackground::Describe(cFieldList& f)
{
    f.Field("bShow", bShow, 62);
    f.Field("bFill", bFill);
    f.Field("nFillColor", nFillColor);
    f.Field("nLayer", nLayer);
    // Files before 61 stored the speeds as two whole numbers.
    f.Discard("nOldSpeedX", 4, 1, 0, 60);
    f.Discard("nOldSpeedY", 4, 1, 0, 60);
    f.Field("dSpeedX", dSpeedX, 61);
    f.Field("dSpeedY", dSpeedY, 61);
    f.Field("bAutoX", bAutoX, 61);
    f.Field("bAutoY", bAutoY, 61);
    f.Discard("nOldAuto1", 4, 1, 61, 61);
    f.Discard("nOldAuto2", 4, 1, 61, 61);
    f.Field("dOffsetX", dOffsetX, 62);
    f.Field("dOffsetY", dOffsetY, 62);
    f.String("strImage", strImage);
}

bool cEdBackground::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // Files before 62 store no bShow, so their backgrounds are shown.
    if (ctx.fileVersion < 62) bShow = 1;
    return true;
}

void cVarName::Describe(cFieldList& f)
{
    f.String("strName", strName);
}

cEdStage::cEdStage()
{
    // Derives the step values from the default level and gravity, so a fresh stage is consistent
    // before any load.
    SetHitLevel(nHitLevel);
}

// This order is the file's byte order; the hit entries interleave by HitCfgSince, so a version-150
// file has fewer bytes there than a current one.
void cEdStage::Describe(cFieldList& f)
{
    f.Field("nWidth", nWidth);
    f.Field("nStageOpt2", nStageOpt2);
    f.Field("nStageOpt3", nStageOpt3);
    f.Field("nHeight", nHeight);
    f.Field("bLimitLeft", bLimitLeft);
    f.Field("bLimitRight", bLimitRight);
    f.Field("bLimitTop", bLimitTop);
    f.Field("bLimitBottom", bLimitBottom);
    f.Field("nLimitLeft", nLimitLeft);
    f.Field("nLimitRight", nLimitRight);
    f.Field("nLimitTop", nLimitTop);
    f.Field("nLimitBottom", nLimitBottom);
    f.Field("nFps", nFps);
    f.Field("bTimeLimit", bTimeLimit);
    f.Field("nTimeLimit", nTimeLimit);
    f.Field("nTimeWarn", nTimeWarn);
    f.Field("nScrollKindX", nScrollKindX);
    f.Field("nScrollKindY", nScrollKindY);
    f.Field("nScrollSpeedX", nScrollSpeedX);
    f.Field("nScrollSpeedY", nScrollSpeedY);
    f.Field("dGravity", dGravity);
    f.Field("nHitLevel", nHitLevel);
    f.Field("nAttackSteps", nAttackSteps);
    f.Field("nBgmNo", nBgmNo);
    f.Field("nBgmOpt", nBgmOpt, 166);
    f.Field("bBgmKeep", bBgmKeep, 199);
    f.Field("bLayerMode", bLayerMode);
    f.Field("bCarryIn", bCarryIn);
    f.Field("bCarryOut", bCarryOut);
    f.Field("nStageOpt30", nStageOpt30, 183);
    f.Field("bNoResult", bNoResult, 184);
    f.Field("bStartCaption", bStartCaption);
    f.Field("bStartCaption2", bStartCaption2, 225);
    f.Field("bClearCaption", bClearCaption);
    f.Field("bGameOverCaption", bGameOverCaption);
    for (int i = 0; i < kHitCfgCount; ++i) f.Field(kHitCfgNames[i], nHitCfg[static_cast<size_t>(i)], HitCfgSince(i));
    f.Field("nScrollOptX", nScrollOptX);
    f.Field("nScrollOptY", nScrollOptY);
    f.Field("nSubSteps", nSubSteps);
    f.Field("dTimeBase", dTimeBase);
    f.Field("dSubStepsSq", dSubStepsSq);
    f.Field("dSpeedLimit", dSpeedLimit);
    f.Field("dGravityStep", dGravityStep);
    f.Field("dMaxSpeedStep", dMaxSpeedStep);
    f.Field("nAirFrames", nAirFrames);
    f.Field("bJudgeOnScreen", bJudgeOnScreen);
    for (int i = 0; i < kImpactCfgCount; ++i) f.Field(kImpactCfgNames[i], nImpactCfg[static_cast<size_t>(i)]);
    f.String("strStageText", strStageText);
}

// Cells with a 20-cell margin on each dimension and the row stride rounded up to a power of two:
// for 100 x 50, 120 rounds to 128 and the result is 70 * 128 = 8960.
long long PaddedMapCells(long long w, long long h)
{
    long long stride = 1;
    while (stride < w + 20) stride <<= 1;
    return (h + 20) * stride;
}

bool StageSizeFits(long long w, long long h)
{
    // The plain cell count is tested first, so the padded count is computed only for maps already
    // inside that bound.
    return w >= 1 && h >= 1 && w * h <= kMaxStageCells && PaddedMapCells(w, h) <= kMaxPaddedCells;
}

bool cEdStage::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // Checked before any list is read, so a refused stage stops at the first extra item.
    if (!StageSizeFits(nWidth, nHeight)) {
        Report("stage map of %d x %d blocks refused (1..%lld cells, at most %lld with the margins)", nWidth, nHeight,
               kMaxStageCells, kMaxPaddedCells);
        r.Fail();
        return false;
    }
    if (!ReadIntVector(r, vRankKeep)) return false;
    for (cStageRemoval* rm : {&rmChara, &rmBlockChara, &rmItem, &rmShotPlayer, &rmShotComputer})
        if (!rm->Read(r, ctx)) return false;
    // Palette entries inherit from this stage's palette as far as it is read.
    cPaletteView self = PaletteView();
    cReadContext inner = ctx;
    inner.stagePalette = &self;
    // Entries' checks wait for Normalize, when all lists are in place; backgrounds and variable
    // names below use the outer context.
    inner.validateLater = true;
    if (!ReadList(r, inner, vPalBlock, "vPalBlock", false) || !ReadList(r, inner, vPalChara, "vPalChara", false) ||
        !ReadList(r, inner, vPalItem, "vPalItem", false))
        return false;
    ResetEntryZero(vPalBlock);
    ResetEntryZero(vPalChara);
    ResetEntryZero(vPalItem);
    if (!ReadList(r, inner, vPutBlock, "vPutBlock", true) || !ReadList(r, inner, vPutChara, "vPutChara", true) ||
        !ReadList(r, inner, vPutItem, "vPutItem", true))
        return false;
    if (!ReadRecordList(r, ctx, vBackground) || !ReadRecordList(r, ctx, vVarName)) return false;
    // The end marker: version 173 wrote it only sometimes.
    if (ctx.fileVersion >= 174 || (ctx.fileVersion == 173 && r.Remaining() >= 4)) r.I32();
    if (r.Failed()) return false;
    // Corrections come before Normalize, so defaults filled for older files are clamped and
    // validated too.
    ApplyCorrections(ctx.fileVersion);
    Normalize(inner);
    return true;
}

void cEdStage::ApplyCorrections(uint32_t v)
{
    // Every stage has one flag per ranking kind, whatever the file stored.
    if (vRankKeep.size() != kRankKinds) {
        // Before 181 a wrong count is filled silently. Files of the current version return below,
        // so the defaults after it only touch fields the file could not hold.
        if (v >= 181) NoteCorrection("vRankKeep holds %zu flags: made %d", vRankKeep.size(), kRankKinds);
        vRankKeep.resize(kRankKinds, 0);
    }
    if (v >= DATA_VERSION) return;
    auto& h = nHitCfg;
    if (v < 155) {
        // Before 155 entries 6, 7, 30 and 31 take the values of 4, 5, 28 and 29; 14, 15, 36 and 37
        // start at zero.
        h[6] = h[4], h[7] = h[5], h[30] = h[28], h[31] = h[29];
        h[14] = h[15] = h[36] = h[37] = 0;
    }
    if (v < 166) nBgmOpt = 1;
    if (v < 181) vRankKeep[3] = vRankKeep[4] = 0;
    if (v < 183) nStageOpt30 = 1;
    if (v < 184) bNoResult = 0;
    if (v < 199) bBgmKeep = 0;
    if (v < 200) {
        h[0] = 16, h[1] = 24, h[2] = 16, h[3] = 16;
        h[12] = 1, h[13] = 0, h[16] = 0, h[20] = 5;
        h[24] = 16, h[25] = 30, h[26] = 16, h[27] = 30;
        h[34] = 1, h[35] = 1;
    }
    if (v < 225) bStartCaption2 = 0;
    // Files before 754 get exactly kStageVarNames names, padded with empty ones or cut.
    if (v < 754) vVarName.resize(kStageVarNames);
}

void cEdStage::Normalize(const cReadContext& ctx)
{
    // The screen is 20 x 15 blocks.
    nLimitLeft = std::min(nLimitLeft, nWidth - 20);
    // Limits are only lowered: a 30-block-wide map keeps nLimitLeft at most 10 and nLimitRight at
    // most 29.
    nLimitRight = std::min(nLimitRight, nWidth - 1);
    nLimitTop = std::min(nLimitTop, nHeight - 15);
    nLimitBottom = std::min(nLimitBottom, nHeight - 1);
    if (nHitLevel < 1 || nHitLevel > 19) {
        NoteCorrection("nHitLevel %d outside 1..19", nHitLevel);
        nHitLevel = std::clamp(nHitLevel, 1, 19);
    }
    // Runs even for an in-range level, replacing whatever step values the file stored with those
    // derived from the level and dGravity.
    SetHitLevel(nHitLevel);
    if (nAttackSteps < 0 || nAttackSteps > 5) {
        NoteCorrection("nAttackSteps %d outside 0..5: now 0", nAttackSteps);
        nAttackSteps = 0;
    }
    if (nFps < 1) {
        NoteCorrection("nFps %d below 1: now 60", nFps);
        nFps = 60;
    }
    const cDatabase& db = Database();
    // Checked only once the database is loaded; 0 always passes.
    if (db.bLoaded && nBgmNo != 0 && !db.vBgm.InRange(nBgmNo)) {
        NoteBrokenReference("nBgmNo %d outside the %zu pieces of music: now 0", nBgmNo, db.vBgm.size());
        nBgmNo = 0;
    }
    // Repeated for the JSON path, where ApplyCorrections does not run.
    if (vRankKeep.size() != kRankKinds) vRankKeep.resize(kRankKinds, 0);
    EnsureMinimum(vPalBlock);
    EnsureMinimum(vPalChara);
    EnsureMinimum(vPalItem);

    // Rebuilt after EnsureMinimum, so entries are checked against the palettes as they finally
    // stand.
    cPaletteView self = PaletteView();
    cReadContext inner = ctx;
    inner.stagePalette = &self;
    ValidateList(vPalBlock, "vPalBlock", inner);
    ValidateList(vPalChara, "vPalChara", inner);
    ValidateList(vPalItem, "vPalItem", inner);
    ValidateList(vPutBlock, "vPutBlock", inner);
    ValidateList(vPutChara, "vPutChara", inner);
    ValidateList(vPutItem, "vPutItem", inner);

    // A block placed outside the map has no cell to occupy. The first few
    // are named, the rest counted; the others keep their order.
    constexpr size_t kNamed = 10;
    // Kept blocks move down to index `kept`, preserving order; with 13 outside the map, 10 get
    // their own lines and one line counts the 3 more.
    size_t kept = 0, dropped = 0;
    for (size_t i = 0; i < vPutBlock.size(); ++i) {
        const cEdBlock& b = vPutBlock[i];
        if (b.nPosX >= 0 && b.nPosX < nWidth && b.nPosY >= 0 && b.nPosY < nHeight) {
            if (kept != i) vPutBlock[kept] = std::move(vPutBlock[i]);
            ++kept;
            continue;
        }
        if (dropped++ < kNamed) {
            Report("block placement %zu at (%d, %d) lies outside the %d x %d map: dropped", i, b.nPosX, b.nPosY,
                   nWidth, nHeight);
            NoteCorrection("vPutBlock[%zu] at (%d, %d) outside the map: dropped", i, b.nPosX, b.nPosY);
        }
    }
    if (dropped > kNamed) {
        Report("%zu more block placements lie outside the %d x %d map: dropped", dropped - kNamed, nWidth, nHeight);
        NoteCorrection("%zu more block placements outside the map: dropped", dropped - kNamed);
    }
    vPutBlock.resize(kept);
    const auto items = static_cast<long long>(vPutItem.size());
    // vPutItem is not filtered, so -1 means no item and any other value must be below the item
    // count.
    for (size_t i = 0; i < vPutChara.size(); ++i) {
        cEdChara& c = vPutChara[i];
        if (c.nCarryItemNo != -1 && (c.nCarryItemNo < 0 || c.nCarryItemNo >= items)) {
            NoteBrokenReference("vPutChara[%zu] carries item placement %d of %lld: now none", i, c.nCarryItemNo, items);
            c.nCarryItemNo = -1;
        }
    }
}

// Levels clamp to 1..19; 1..10 use n = level and limit 6n, 11..19 use n = level - 10 and limit 60.
// Level 13 gives n = 3, nMoveTicks 18, dSubStepsSq 9, nAirFrames 24, dMaxSpeedStep 20 and
// dGravityStep dGravity / 9, so it must run after dGravity is set.
void cEdStage::SetHitLevel(int32_t level)
{
    const int32_t L = std::clamp(level, 1, 19);
    const bool highLimit = L > 10;  // 11..19: levels 1..9 with the speed limit of 60
    const int32_t n = highLimit ? L - 10 : L;
    const double s = highLimit ? 60.0 : 6.0 * n;
    nHitLevel = L;
    nSubSteps = n;
    dTimeBase = n;
    nMoveTicks = 6 * n;
    dSubStepsSq = static_cast<double>(n) * n;
    dSpeedLimit = s;
    nAirFrames = 8 * n;
    dMaxSpeedStep = s / n;
    dGravityStep = dGravity / (static_cast<double>(n) * n);
}

// Index of the first placed character with nImageNo not 0 and nOperator 0; -1 when none matches.
int cEdStage::FindHero() const
{
    for (size_t i = 0; i < vPutChara.size(); ++i)
        if (vPutChara[i].nImageNo != 0 && vPutChara[i].nOperator == 0) return static_cast<int>(i);
    return -1;
}

// A test play changes nothing; otherwise RemoveTestPlayFlows runs on the flows of palette and
// placed characters and on the added flows of every item command.
void cEdStage::PrepareForPlay(bool testPlay)
{
    if (testPlay) return;
    for (auto* list : {&vPalChara, &vPutChara})
        for (cEdChara& c : *list) RemoveTestPlayFlows(c.vFlow);
    for (auto* list : {&vPalItem, &vPutItem})
        for (cEdItem& i : *list)
            for (cFlowCmd& cmd : i.vCmd) RemoveTestPlayFlows(cmd.vAddFlow);
}

// CopyFrom brings only declared fields and strings; the members set after it lie outside the field
// list. Palettes and placements are not copied and stay as a fresh stage has them.
cEdStage cEdStage::SettingsCopy() const
{
    cEdStage copy;
    copy.CopyFrom(*this);
    copy.nMoveTicks = nMoveTicks;
    copy.vBackground = vBackground;
    copy.vVarName = vVarName;
    copy.rmChara = rmChara;
    copy.rmBlockChara = rmBlockChara;
    copy.rmItem = rmItem;
    copy.rmShotPlayer = rmShotPlayer;
    copy.rmShotComputer = rmShotComputer;
    copy.vRankKeep = vRankKeep;
    copy.strPath = strPath;
    copy.bRelative = bRelative;
    return copy;
}

// Same order as ReadExtra; placements carry the reserved word and the end marker is always
// written.
void cEdStage::WriteExtra(ByteWriter& w) const
{
    WriteIntVector(w, vRankKeep);
    for (const cStageRemoval* rm : {&rmChara, &rmBlockChara, &rmItem, &rmShotPlayer, &rmShotComputer}) rm->Write(w);
    WriteRecordList(w, vPalBlock);
    WriteRecordList(w, vPalChara);
    WriteRecordList(w, vPalItem);
    WritePlacements(w, vPutBlock);
    WritePlacements(w, vPutChara);
    WritePlacements(w, vPutItem);
    WriteRecordList(w, vBackground);
    WriteRecordList(w, vVarName);
    w.I32(kStageEndMarker);
}

// These are the only extra keys RecordFromJson accepts; ExtraFromJson reads each one back.
void cEdStage::ExtraToJson(nlohmann::json& out) const
{
    out["vRankKeep"] = vRankKeep;
    out["rmChara"] = RecordToJson(rmChara);
    out["rmBlockChara"] = RecordToJson(rmBlockChara);
    out["rmItem"] = RecordToJson(rmItem);
    out["rmShotPlayer"] = RecordToJson(rmShotPlayer);
    out["rmShotComputer"] = RecordToJson(rmShotComputer);
    out["vPalBlock"] = ListToJson(vPalBlock);
    out["vPalChara"] = ListToJson(vPalChara);
    out["vPalItem"] = ListToJson(vPalItem);
    out["vPutBlock"] = ListToJson(vPutBlock);
    out["vPutChara"] = ListToJson(vPutChara);
    out["vPutItem"] = ListToJson(vPutItem);
    out["vBackground"] = ListToJson(vBackground);
    out["vVarName"] = ListToJson(vVarName);
}

bool cEdStage::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    if (auto it = in.find("vRankKeep"); it != in.end() && !IntListFromJson(vRankKeep, *it, "vRankKeep", error))
        return false;
    const std::pair<const char*, cStageRemoval*> rules[] = {{"rmChara", &rmChara},
                                                            {"rmBlockChara", &rmBlockChara},
                                                            {"rmItem", &rmItem},
                                                            {"rmShotPlayer", &rmShotPlayer},
                                                            {"rmShotComputer", &rmShotComputer}};
    for (const auto& [key, rule] : rules) {
        auto it = in.find(key);
        if (it != in.end() && !RecordFromJson(*rule, *it, error)) {
            error = std::string(key) + "." + error;
            return false;
        }
    }
    if (!JsonList(in, "vPalBlock", vPalBlock, error) || !JsonList(in, "vPalChara", vPalChara, error) ||
        !JsonList(in, "vPalItem", vPalItem, error) || !JsonList(in, "vPutBlock", vPutBlock, error) ||
        !JsonList(in, "vPutChara", vPutChara, error) || !JsonList(in, "vPutItem", vPutItem, error) ||
        !JsonList(in, "vBackground", vBackground, error) || !JsonList(in, "vVarName", vVarName, error))
        return false;
    // Runs after RecordFromJson applied the fields, so it sees the JSON's nWidth and nHeight.
    if (!StageSizeFits(nWidth, nHeight)) {
        error = "nWidth/nHeight: the map must have 1.." + std::to_string(kMaxStageCells) + " cells and at most " +
                std::to_string(kMaxPaddedCells) + " with its margins";
        return false;
    }
    // A default context: no palettes given and the current version; Normalize still builds the
    // stage's own palette view.
    Normalize(cReadContext{});
    return true;
}

cEdStage& CurrentStage()
{
    // Created on first call and shared by every caller.
    static cEdStage stage;
    return stage;
}

}  // namespace ulv
