/*
 * Holds the player's progress record as one process-wide cPlayRecord and moves it to and from
 * story slot files and the challenge file. A load reads into a fresh record through the record
 * framework, lets FinishLoad fit it to the current world map and system data, and only then
 * replaces the live record, so a failed load leaves the live one untouched. Saves reconcile the
 * live record before writing it, and a story save also stamps the local time. cStorySlots mirrors
 * which slot files read successfully and their save times, filled by ScanStorySlots and updated by
 * SaveStory.
 */
#include "data/PlayRecord.h"

#include "core/GamePaths.h"
#include "core/Report.h"
#include "data/RecordJson.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"

#include <algorithm>
#include <ctime>

namespace ulv {

namespace {

template <class T>
bool JsonList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || ListFromJson(out, *it, key, error);
}

// A missing key keeps the current list; only a present value IntListFromJson rejects fails.
bool JsonInts(const nlohmann::json& in, const char* key, std::vector<int32_t>& out, std::string& error)
{
    auto it = in.find(key);
    return it == in.end() || IntListFromJson(out, *it, key, error);
}

// A play record from a file, through the framework's checks.
bool ReadPlayRecordFile(const std::string& cp932Path, cPlayRecord& fresh)
{
    return LoadRecordFile(fresh, cp932Path);
}

}  // namespace

void cHeroRecord::Describe(cFieldList& f)
{
    f.Field("nCarryHP", nCarryHP);
    f.Field("nCarrySP", nCarrySP);
    f.Field("nCarryTimeLimit", nCarryTimeLimit);
    f.Field("nCarryLives", nCarryLives);
    f.Field("nCarryBgm", nCarryBgm);
}

bool cHeroRecord::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // The hero's character record follows the carried values in the stream.
    return chara.Read(r, ctx);
}

void cHeroRecord::WriteExtra(ByteWriter& w) const
{
    chara.Write(w);
}

void cHeroRecord::ExtraToJson(nlohmann::json& out) const
{
    out["chara"] = RecordToJson(chara);
}

bool cHeroRecord::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    auto it = in.find("chara");
    // A missing "chara" keeps the current character; an error is prefixed so it reads "chara."
    // followed by the inner message.
    if (it == in.end() || RecordFromJson(chara, *it, error)) return true;
    error = "chara." + error;
    return false;
}

void cStageResult::Describe(cFieldList& f)
{
    f.Field("nResult0", nResult0, 759);
    f.Field("nResult1", nResult1, 759);
    f.Field("nResult2", nResult2, 759);
    f.Field("nResult3", nResult3);
    f.String("strStage", strStage);
    f.String("strStageKey", strStageKey, 759);
}

bool cStageResult::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // Files older than 759 had no stage key, so the stage name stands in as the key.
    if (ctx.fileVersion < 759) strStageKey = strStage;
    return true;
}

void cRecPair::Describe(cFieldList& f)
{
    f.Field("nCleared", nCleared);
    f.Field("nBestScore", nBestScore);
}

// Eight values: year, month, weekday, day, hour, minute, second and a final 0; tm months count
// from 0 and years from 1900, hence the adjustments.
SavedTime LocalSavedTime()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
            static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
            static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
            static_cast<uint16_t>(t.tm_sec),         0};
}

void cPlayRecord::Describe(cFieldList& f)
{
    f.Field("bCarried", bCarried);
    f.Field("nMapX", nMapX);
    f.Field("nMapY", nMapY);
    f.Field("nRecOpt4", nRecOpt4);
    f.Field("nRecOpt5", nRecOpt5);
    f.Field("bMapStartPos", bMapStartPos, 758);
    f.Field("nMapStartX", nMapStartX, 758);
    f.Field("nMapStartY", nMapStartY, 758);
    f.Field("nMapStageNo", nMapStageNo);
    f.Field("nStageNo", nStageNo);
    f.Field("nLivesInit", nLivesInit);
    f.Field("nLives", nLives);
    f.Field("nStageScore", nStageScore);
    f.Field("nTotalScore", nTotalScore);
    f.Field("nBestSum", nBestSum);
    f.Field("nSumTimeLeft", nSumTimeLeft);
    f.Field("nSumPlayTime", nSumPlayTime);
    f.Field("nSumHP", nSumHP, 182);
    f.Field("nSumSP", nSumSP, 182);
    f.Field("nRecOpt20", nRecOpt20);
    f.Field("nBgmNow", nBgmNow);
    f.Field("nRecOpt22", nRecOpt22, 166);
    f.Field("nRecOpt220", nRecOpt220, 194);
    f.Field("nRecOpt24", nRecOpt24, 190);
    f.Field("nRecOpt25", nRecOpt25, 191);
    f.Field("nRecOpt26", nRecOpt26, 191);
    f.Field("nChallengeOpen", nChallengeOpen);
    f.Field("nSaveSlot", nSaveSlot);
    f.Field("bAutoSave", bAutoSave, 169);
    f.Field("nRecOpt30", nRecOpt30);
    f.Field("nRecOpt31", nRecOpt31);
    f.Field("bStartPos", bStartPos, 678);
    f.Field("nStartX", nStartX, 678);
    f.Field("nStartY", nStartY, 678);
    f.Field("nStartDir", nStartDir, 679);
    f.String("strStageBase", strStageBase);
    f.String("strRecText2", strRecText2, 724);
    f.String("strRankName", strRankName);
}

bool cPlayRecord::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    for (uint16_t& v : tmSaved) v = r.U16();
    // The eight time words are read before any list, so a truncated file stops here.
    if (r.Failed()) return false;
    // The carry marks are only stored from version 501 on; for older files ApplyCorrections fills
    // them.
    if (ctx.fileVersion >= 501 && !ReadIntVector(r, vCarryMark)) return false;
    if (!ReadRecordList(r, ctx, vHero) || !ReadRecordList(r, ctx, vStageResult) || !ReadRecordList(r, ctx, vPair) ||
        !ReadIntVector(r, vStageCleared) || !ReadIntVector(r, vCommonVar))
        return false;
    ApplyCorrections(ctx.fileVersion);
    return true;
}

// The version thresholds match the numbers given in Describe. Example: at version 190 nRecOpt24 is
// kept (its field exists from 190), while nRecOpt25 and nRecOpt26 are zeroed because they arrive
// at 191.
void cPlayRecord::ApplyCorrections(uint32_t v)
{
    if (v < 166) nRecOpt22 = 1;
    if (v < 169) bAutoSave = 0;
    if (v < 182) nSumHP = nSumSP = 0;
    if (v < 190) nRecOpt24 = 0;
    if (v <= 190) nRecOpt25 = nRecOpt26 = 0;
    if (v < 194) nRecOpt220 = 0;
    if (v <= 500) vCarryMark.assign(CARRY_COUNT, 1);
    // Before 804 the first stage-cleared flag is forced on, growing an empty list to one entry
    // first.
    if (v < 804) {
        if (vStageCleared.empty()) vStageCleared.resize(1);
        vStageCleared[0] = 1;
    }
    // Every game has 1001 common variables: pad older and shorter lists,
    // never cut.
    if (vCommonVar.size() < static_cast<size_t>(kCommonVars)) vCommonVar.resize(kCommonVars, 0);
}

void cPlayRecord::WriteExtra(ByteWriter& w) const
{
    for (uint16_t v : tmSaved) w.U16(v);
    WriteIntVector(w, vCarryMark);
    WriteRecordList(w, vHero);
    WriteRecordList(w, vStageResult);
    WriteRecordList(w, vPair);
    WriteIntVector(w, vStageCleared);
    WriteIntVector(w, vCommonVar);
}

void cPlayRecord::ExtraToJson(nlohmann::json& out) const
{
    out["tmSaved"] = tmSaved;
    out["vCarryMark"] = vCarryMark;
    out["vHero"] = ListToJson(vHero);
    out["vStageResult"] = ListToJson(vStageResult);
    out["vPair"] = ListToJson(vPair);
    out["vStageCleared"] = vStageCleared;
    out["vCommonVar"] = vCommonVar;
}

bool cPlayRecord::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    if (auto it = in.find("tmSaved"); it != in.end()) {
        // The array must have exactly as many entries as tmSaved, each 0..65535.
        if (!it->is_array() || it->size() != tmSaved.size()) {
            error = "tmSaved: expected an array of 8";
            return false;
        }
        for (size_t i = 0; i < tmSaved.size(); ++i) {
            const auto& v = (*it)[i];
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 65535) {
                error = "tmSaved: expected 16-bit whole numbers";
                return false;
            }
            tmSaved[i] = static_cast<uint16_t>(v.get<int64_t>());
        }
    }
    if (!JsonInts(in, "vCarryMark", vCarryMark, error) || !JsonList(in, "vHero", vHero, error) ||
        !JsonList(in, "vStageResult", vStageResult, error) || !JsonList(in, "vPair", vPair, error) ||
        !JsonInts(in, "vStageCleared", vStageCleared, error) || !JsonInts(in, "vCommonVar", vCommonVar, error))
        return false;
    // The same padding as ApplyCorrections, so JSON input also ends with at least kCommonVars
    // variables.
    if (vCommonVar.size() < static_cast<size_t>(kCommonVars)) vCommonVar.resize(kCommonVars, 0);
    return true;
}

// Fits the record to the world map and system data as they are now: a map position outside the map
// goes back to its start, and vPair gets one entry per challenge stage (a negative count gives
// none), cutting or padding as needed.
void cPlayRecord::Reconcile()
{
    const cWorldMap& map = WorldMap();
    if (nMapX < 0 || nMapX >= map.nWidth) nMapX = map.nStartX;
    if (nMapY < 0 || nMapY >= map.nHeight) nMapY = map.nStartY;
    vPair.resize(static_cast<size_t>(std::max(SystemData().nChallengeStages, 0)));
}

// Infinite lives for this play kind set both counts to unlimited; otherwise a record still at
// unlimited gets the configured start, with nLivesInit left as it was.
void cPlayRecord::ApplyLivesRule(int playKind)
{
    const cSystemData& sd = SystemData();
    if (sd.vLivesInfinite.InRange(playKind) && sd.vLivesInfinite[static_cast<size_t>(playKind)]) {
        nLivesInit = nLives = kUnlimitedLives;
    } else if (nLives == kUnlimitedLives && sd.vLivesInit.InRange(playKind)) {
        nLives = sd.vLivesInit[static_cast<size_t>(playKind)];
    }
}

void cPlayRecord::FinishLoad(int playKind)
{
    Reconcile();
    ApplyLivesRule(playKind);
    // Example: with 5 challenge stages an open count of 9 becomes 5, and with 0 stages it is
    // always 1.
    if (playKind == PLAYKIND_CHALLENGE) {
        const int32_t stages = std::clamp(SystemData().nChallengeStages, 0, kMaxChallengeStages);
        nChallengeOpen = std::clamp(nChallengeOpen, 1, std::max(stages, 1));
    }
}

// vPair is not cleared here; Reconcile sizes it on the next save or load.
void cPlayRecord::ResetForNewGame(int playKind)
{
    vCarryMark.assign(CARRY_COUNT, 0);
    bCarried = 0;
    vStageCleared.assign(kStageClearedFlags, 0);
    vStageCleared[0] = 1;
    vCommonVar.assign(kCommonVars, 0);
    vHero.clear();
    vStageResult.clear();
    nChallengeOpen = 1;
    nSaveSlot = -1;
    bAutoSave = 0;
    strRankName = "aaa";
    nMapX = WorldMap().nStartX;
    nMapY = WorldMap().nStartY;
    const cSystemData& sd = SystemData();
    if (sd.vLivesInfinite.InRange(playKind) && sd.vLivesInfinite[static_cast<size_t>(playKind)]) {
        nLivesInit = nLives = kUnlimitedLives;
    } else {
        nLivesInit = sd.vLivesInit.InRange(playKind) ? sd.vLivesInit[static_cast<size_t>(playKind)] : 0;
        // Example: a start of 3 lives leaves nLives at 2.
        nLives = nLivesInit - 1;
    }
}

// Constructed on first use and replaced wholesale by the loaders.
cPlayRecord& PlayRecord()
{
    static cPlayRecord record;
    return record;
}

std::string cStorySlots::DateText(int slot) const
{
    // Returns an empty string for a slot outside the range or one with no readable file.
    if (slot < 0 || slot >= kStorySlots || !used[static_cast<size_t>(slot)]) return {};
    const SavedTime& t = saved[static_cast<size_t>(slot)];
    // Uses indexes 0, 1, 3, 4 and 5 of the saved time, skipping the weekday; the text ends with a
    // newline.
    return Format("%04d/%02d/%02d %02d:%02d\n", t[0], t[1], t[3], t[4], t[5]);
}

cStorySlots& StorySlots()
{
    static cStorySlots slots;
    return slots;
}

// Slots count from 0 but files from 1: slot 0 names the prefix followed by "01.dat".
std::string StorySlotPath(int slot)
{
    return Format("%s%02d.dat", paths::kStoryPrefix, slot + 1);
}

bool SaveStory(int slot)
{
    if (slot < 0 || slot >= kStorySlots) {
        Report("story save slot %d outside 0..%d: not saved", slot, kStorySlots - 1);
        return false;
    }
    cPlayRecord& rec = PlayRecord();
    // The time stamp and Reconcile change the live record even when the write then fails; the slot
    // table only changes on success.
    rec.tmSaved = LocalSavedTime();
    rec.Reconcile();
    if (!SaveRecordFile(rec, StorySlotPath(slot))) {
        Report("story save %s could not be written", StorySlotPath(slot).c_str());
        return false;
    }
    StorySlots().used[static_cast<size_t>(slot)] = 1;
    StorySlots().saved[static_cast<size_t>(slot)] = rec.tmSaved;
    return true;
}

bool LoadStory(int slot)
{
    // An out-of-range slot fails without a report, unlike SaveStory.
    if (slot < 0 || slot >= kStorySlots) return false;
    cPlayRecord fresh;
    if (!ReadPlayRecordFile(StorySlotPath(slot), fresh)) return false;
    fresh.FinishLoad(PLAYKIND_STORY);
    PlayRecord() = std::move(fresh);
    return true;
}

bool LoadChallenge()
{
    cPlayRecord fresh;
    if (!ReadPlayRecordFile(paths::kChallengeDat, fresh)) return false;
    fresh.FinishLoad(PLAYKIND_CHALLENGE);
    PlayRecord() = std::move(fresh);
    return true;
}

bool SaveChallenge()
{
    // No time is stamped for the challenge file.
    cPlayRecord& rec = PlayRecord();
    rec.Reconcile();
    if (SaveRecordFile(rec, paths::kChallengeDat)) return true;
    Report("challenge save %s could not be written", paths::kChallengeDat);
    return false;
}

// Each slot file is read in full; one that fails to read marks the slot unused with a zeroed time.
void ScanStorySlots()
{
    cStorySlots& slots = StorySlots();
    for (int i = 0; i < kStorySlots; ++i) {
        cPlayRecord fresh;
        const bool ok = ReadPlayRecordFile(StorySlotPath(i), fresh);
        slots.used[static_cast<size_t>(i)] = ok ? 1 : 0;
        slots.saved[static_cast<size_t>(i)] = ok ? fresh.tmSaved : SavedTime{};
    }
}

}  // namespace ulv
