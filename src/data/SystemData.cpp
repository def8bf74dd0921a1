/*
 * Holds the process-wide system settings and moves them between the binary file, JSON and memory.
 * Describe gives the fixed fields in file order, and ReadExtra then reads the lists. Some lists
 * exist only from a given file version onward. For files older than DATA_VERSION, ReadExtra calls
 * ApplyCorrections, and Normalize then clamps the scene music and the challenge stage count.
 * WriteExtra writes every list regardless of version, so a written file always carries all of
 * them. Reading from JSON leaves any list whose key is absent as it was.
 */
#include "data/SystemData.h"

#include "data/Database.h"
#include "data/FontFaces.h"
#include "data/RecordJson.h"

#include <algorithm>
#include <limits>

namespace ulv {

// The instance is built on the first call, as a function-local static, and the same object is
// returned every time after that.
cSystemData& SystemData()
{
    static cSystemData instance;
    return instance;
}

cSystemData::cSystemData()
{
    // Every member starts from SetDefaults, and a later read overwrites only what the file holds.
    SetDefaults();
}

// The calls run in file order. The number after a name matches the version whose correction in
// ApplyCorrections supplies that field for older files. For example, bExtend with 185 pairs with
// "if (v < 185) bExtend = 1".
void cSystemData::Describe(cFieldList& f)
{
    f.Field("bExtend", bExtend, 185);
    f.Field("nExtendScore", nExtendScore);
    f.Field("bPauseAllowed", bPauseAllowed, 838);
    f.Field("bPauseFrontOnly", bPauseFrontOnly);
    f.Field("bFontSymbols", bFontSymbols);
    f.Field("nFontFace", nFontFace, 205);
    f.Field("bFontCentre", bFontCentre, 170);
    f.Field("bKeepTestFlows", bKeepTestFlows, 113);
    f.Field("bReplay", bReplay, 184);
    f.Field("bMenuPicture", bMenuPicture, 157);
    f.Field("bSaveSlots", bSaveSlots, 821);
    f.Field("bMapLivesInit", bMapLivesInit);
    f.Field("bContinue", bContinue, 191);
    f.Field("bMapShowLives", bMapShowLives, 191);
    f.Field("nChallengeStages", nChallengeStages);
    f.Field("bChallengeFree", bChallengeFree);
    f.Field("bMapShowBest", bMapShowBest, 167);
    f.Field("bStoryShowSum", bStoryShowSum, 167);
    f.Field("bRestoreVarsStory", bRestoreVarsStory, 188);
    f.Field("bRetryStory", bRetryStory, 224);
    f.Field("bChallengeShowBest", bChallengeShowBest, 167);
    f.Field("bChallengeShowSum", bChallengeShowSum, 167);
    f.Field("bRestoreVarsChallenge", bRestoreVarsChallenge, 188);
    f.Field("bRetryChallenge", bRetryChallenge, 224);
    f.Field("bRestoreVarsFree", bRestoreVarsFree, 188);
    f.Field("bRestoreVarsTest", bRestoreVarsTest, 192);
    f.Field("bRgbTransparent", bRgbTransparent, 187);
    f.Field("nTransRed", nTransRed, 187);
    f.Field("nTransGreen", nTransGreen, 187);
    f.Field("nTransBlue", nTransBlue, 187);
    f.Field("bScrollCarriesFlyingHero", bScrollCarriesFlyingHero, 214);
    f.Discard("nDiscarded221", 4, 1, 221, 259);
    f.Field("nScaleMode", nScaleMode, 261);
    f.Field("nSysOpt33", nSysOpt33, 272);
    f.Field("bFlashColorD3D", bFlashColorD3D, 287);
    f.Field("nFlashStep", nFlashStep, 515);
    f.Field("bPalCycle", bPalCycle, 289);
    f.Field("bMapReturnStory", bMapReturnStory, 757);
    f.Field("bNoFireLimit", bNoFireLimit, 525);
    f.Field("nSysOpt39", nSysOpt39, 555);
    f.Field("bProtectFixedBlocks", bProtectFixedBlocks, 637);
    f.Field("bLooseKeyOrder", bLooseKeyOrder, 669);
    f.Field("bLandUpward", bLandUpward, 677);
    f.Field("bSignedMoveTime", bSignedMoveTime, 695);
    f.Field("nSysOpt44", nSysOpt44, 696);
    f.Field("bStartFlowsFirst", bStartFlowsFirst, 697);
    f.Field("bWarpDiagFlyOnly", bWarpDiagFlyOnly, 721);
    f.Field("bChargeAngleMode", bChargeAngleMode, 728);
    f.Field("nSysOpt48", nSysOpt48, 733);
    f.Field("bTrigCheckFirst", bTrigCheckFirst, 744);
    f.Field("bSimpleJump", bSimpleJump, 749);
    f.Field("nSysOpt51", nSysOpt51, 752);
    f.Field("bImmediateReact", bImmediateReact, 763);
    f.Field("bPowerlessShotTouch", bPowerlessShotTouch, 763);
    f.Field("nSysOpt54", nSysOpt54, 768);
    f.Field("bNoAxisLock", bNoAxisLock, 773);
    f.Field("bKeepKnockAtCeiling", bKeepKnockAtCeiling, 781);
    f.Field("nSysOpt57", nSysOpt57, 782);
    f.Field("bTurnAllModes", bTurnAllModes, 783);
    f.Field("bSimpleGround", bSimpleGround, 793);
    f.Field("bEdgeTurnMode", bEdgeTurnMode, 805);
    f.Field("bBlockCharaKeepKnock", bBlockCharaKeepKnock, 808);
    f.Field("bUnembedAllSides", bUnembedAllSides, 818);
    f.Field("nSysOpt63", nSysOpt63, 818);
    f.Field("bInfiniteLivesZero", bInfiniteLivesZero, 819);
    f.Field("bWarpCellPlace", bWarpCellPlace, 822);
    f.Field("bKeepStageHero", bKeepStageHero, 827);
    f.Field("bNoGiantGrace", bNoGiantGrace, 831);
    f.Field("bPicFollow", bPicFollow, 833);
    f.Field("bOverlapAll", bOverlapAll, 837);
    f.Field("bBlockCharaLandAlt", bBlockCharaLandAlt, 839);
    // The two colour-depth choices are older than the switches above but
    // were appended after them: every file keeps them last.
    f.Field("nDepthD3D", nDepthD3D, 670);
    f.Field("nDepthDD", nDepthDD, 670);
    f.String("strTitle", strTitle);
}

bool cSystemData::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    const uint32_t v = ctx.fileVersion;
    // The reads must follow the order of WriteExtra. Older files lack the lists gated by a version
    // (vDropOnMiss 501, vLivesInfinite 191, vPlayKind 186, vSceneBgmLoop 202, vRankModeText 674),
    // so those keep their earlier content unless ApplyCorrections replaces them.
    bool ok = ReadByteVector(r, vCarry);
    if (ok && v >= 501) ok = ReadByteVector(r, vDropOnMiss);
    ok = ok && ReadRecordList(r, ctx, vStatusItem);
    ok = ok && ReadIntVector(r, vLivesInit);
    if (ok && v >= 191) ok = ReadIntVector(r, vLivesInfinite);
    if (ok && v >= 186) ok = ReadRecordList(r, ctx, vPlayKind);
    ok = ok && ReadStringList(r, ctx, vSysText);
    ok = ok && ReadStringList(r, ctx, vSysSound);
    ok = ok && ReadIntVector(r, vSceneBgm);
    if (ok && v >= 202) ok = ReadByteVector(r, vSceneBgmLoop);
    ok = ok && ReadRecordList(r, ctx, vTitleMenu);
    ok = ok && ReadRecordList(r, ctx, vStoryMenu);
    ok = ok && ReadRecordList(r, ctx, vOptionMenu);
    if (ok && v >= 674) ok = ReadStringList(r, ctx, vRankModeText);
    ok = ok && ReadRecordList(r, ctx, vIniKey);
    // The chain stops at the first failed read. Members already read keep their new values, but no
    // correction or normalization runs.
    if (!ok) return false;
    // A file of version 600 gets every correction numbered above 600, such as "v < 669" setting
    // bLooseKeyOrder. It does not get the ones at or below 600, such as "v < 555".
    if (v < DATA_VERSION) ApplyCorrections(v);
    Normalize();
    return true;
}

void cSystemData::WriteExtra(ByteWriter& w) const
{
    WriteByteVector(w, vCarry);
    WriteByteVector(w, vDropOnMiss);
    WriteRecordList(w, vStatusItem);
    WriteIntVector(w, vLivesInit);
    WriteIntVector(w, vLivesInfinite);
    WriteRecordList(w, vPlayKind);
    WriteStringList(w, vSysText);
    WriteStringList(w, vSysSound);
    // Scene music is written as Normalize leaves it.
    w.I32(static_cast<int32_t>(vSceneBgm.size()));
    for (int32_t entry : vSceneBgm) w.I32(NormalizedSceneBgm(entry));
    WriteByteVector(w, vSceneBgmLoop);
    WriteRecordList(w, vTitleMenu);
    WriteRecordList(w, vStoryMenu);
    WriteRecordList(w, vOptionMenu);
    WriteStringList(w, vRankModeText);
    WriteRecordList(w, vIniKey);
}

namespace {

// Binds the CheckedVector to its std::vector base, so the JSON library converts it as a plain
// vector.
template <class T>
const std::vector<T>& Plain(const CheckedVector<T>& v)
{
    return v;
}

}  // namespace

void cSystemData::ExtraToJson(nlohmann::json& out) const
{
    out["vCarry"] = Plain(vCarry);
    out["vDropOnMiss"] = Plain(vDropOnMiss);
    out["vStatusItem"] = ListToJson(Plain(vStatusItem));
    out["vLivesInit"] = Plain(vLivesInit);
    out["vLivesInfinite"] = Plain(vLivesInfinite);
    out["vPlayKind"] = ListToJson(Plain(vPlayKind));
    out["vSysText"] = StringListToJson(vSysText);
    out["vSysSound"] = StringListToJson(vSysSound);
    out["vSceneBgm"] = Plain(vSceneBgm);
    out["vSceneBgmLoop"] = Plain(vSceneBgmLoop);
    out["vTitleMenu"] = ListToJson(Plain(vTitleMenu));
    out["vStoryMenu"] = ListToJson(Plain(vStoryMenu));
    out["vOptionMenu"] = ListToJson(Plain(vOptionMenu));
    out["vRankModeText"] = StringListToJson(vRankModeText);
    out["vIniKey"] = ListToJson(Plain(vIniKey));
}

bool cSystemData::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    // Each helper returns true when its key is missing, leaving the member unchanged. The && chain
    // stops at the first list that fails to convert, and the converter has already filled error.
    auto bytes = [&](const char* name, std::vector<uint8_t>& v) {
        auto it = in.find(name);
        return it == in.end() || ByteListFromJson(v, *it, name, error);
    };
    auto ints = [&](const char* name, std::vector<int32_t>& v) {
        auto it = in.find(name);
        return it == in.end() || IntListFromJson(v, *it, name, error);
    };
    auto texts = [&](const char* name, std::vector<std::string>& v) {
        auto it = in.find(name);
        return it == in.end() || StringListFromJson(v, *it, name, error);
    };
    auto records = [&](const char* name, auto& v) {
        auto it = in.find(name);
        return it == in.end() || ListFromJson(v, *it, name, error);
    };
    return bytes("vCarry", vCarry) && bytes("vDropOnMiss", vDropOnMiss) && records("vStatusItem", vStatusItem) &&
           ints("vLivesInit", vLivesInit) && ints("vLivesInfinite", vLivesInfinite) &&
           records("vPlayKind", vPlayKind) && texts("vSysText", vSysText) && texts("vSysSound", vSysSound) &&
           ints("vSceneBgm", vSceneBgm) && bytes("vSceneBgmLoop", vSceneBgmLoop) &&
           records("vTitleMenu", vTitleMenu) && records("vStoryMenu", vStoryMenu) &&
           records("vOptionMenu", vOptionMenu) && texts("vRankModeText", vRankModeText) &&
           records("vIniKey", vIniKey);
}

int32_t cSystemData::NormalizedSceneBgm(int32_t entry) const
{
    // Before the database is loaded (the data tools) only the sign is known
    // to be wrong.
    const cDatabase& db = Database();
    // With the database loaded, an entry must index vBgm: with 10 tracks, entry 10 or -1 becomes 0
    // and entry 9 stays. Without the database the limit is one past INT32_MAX, so only negative
    // entries are reset.
    size_t limit = db.bLoaded ? db.vBgm.size() : static_cast<size_t>(std::numeric_limits<int32_t>::max()) + 1;
    return entry < 0 || static_cast<size_t>(entry) >= limit ? 0 : entry;
}

void cSystemData::Normalize()
{
    for (int32_t& entry : vSceneBgm) entry = NormalizedSceneBgm(entry);
    // A stored count outside 0..kMaxChallengeStages is pulled to the nearer end.
    nChallengeStages = std::clamp(nChallengeStages, 0, kMaxChallengeStages);
}

int cSystemData::CountRankKinds(int playKind) const
{
    // Ranking switched off gives 0 whatever vRankKind holds. Otherwise each nonzero entry counts:
    // {1,0,1,0,0} gives 2.
    const cPlayKind& kind = vPlayKind.At(playKind);
    if (!kind.bRanking) return 0;
    return static_cast<int>(std::count_if(kind.vRankKind.begin(), kind.vRankKind.end(),
                                          [](uint8_t on) { return on != 0; }));
}

std::string cSystemData::FontFace() const
{
    return FontFaceName(nFontFace);
}

}  // namespace ulv
