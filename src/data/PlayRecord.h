// The play record: the state of a game in progress (lives, scores and
// totals, the stage reached, the common variables, the hero carried from
// stage to stage, the results of the stages played), and the player's save
// files that hold it: the story slots and the challenge save.
#pragma once

#include "data/Variables.h"
#include "data/CharaEntry.h"

#include <array>
#include <string>
#include <vector>

namespace ulv {

constexpr int kStorySlots = 99;
constexpr int32_t kUnlimitedLives = 999999;
constexpr int kStageClearedFlags = 1000;
enum : int { PLAYKIND_STORY = 0, PLAYKIND_CHALLENGE = 1, PLAYKIND_FREE = 2 };

// The hero as it left the last stage, with the carried values.
struct cHeroRecord : cRecord {
    int32_t nCarryHP = 0;
    int32_t nCarrySP = 0;
    int32_t nCarryTimeLimit = 0;
    int32_t nCarryLives = 0;
    int32_t nCarryBgm = 0;
    cEdChara chara;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// One stage played.
struct cStageResult : cRecord {
    int32_t nResult0 = 0;
    int32_t nResult1 = 0;
    int32_t nResult2 = 0;
    int32_t nResult3 = 0;
    std::string strStage, strStageKey;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// One challenge stage: cleared, and the best total score.
struct cRecPair : cRecord {
    int32_t nCleared = 0;
    int32_t nBestScore = 0;

    void Describe(cFieldList& f) override;
};

// The Windows SYSTEMTIME of a save: year, month, day of week, day, hour,
// minute, second, milliseconds.
using SavedTime = std::array<uint16_t, 8>;
SavedTime LocalSavedTime();

class cPlayRecord : public cRecord {
public:
    int32_t bCarried = 0;
    int32_t nMapX = 0, nMapY = 0;
    int32_t nRecOpt4 = 0, nRecOpt5 = 0;
    int32_t bMapStartPos = 0, nMapStartX = 0, nMapStartY = 0;
    int32_t nMapStageNo = 0;
    int32_t nStageNo = 0;
    int32_t nLivesInit = 0;
    int32_t nLives = 0;
    int32_t nStageScore = 0;
    int32_t nTotalScore = 0;
    int32_t nBestSum = 0;
    int32_t nSumTimeLeft = 0;
    int32_t nSumPlayTime = 0;
    int32_t nSumHP = 0, nSumSP = 0;
    int32_t nRecOpt20 = 0;
    int32_t nBgmNow = 0;
    int32_t nRecOpt22 = 1;
    int32_t nRecOpt220 = 0;
    int32_t nRecOpt24 = 0;
    int32_t nRecOpt25 = 0, nRecOpt26 = 0;
    int32_t nChallengeOpen = 0;
    int32_t nSaveSlot = -1;
    int32_t bAutoSave = 0;
    int32_t nRecOpt30 = 0, nRecOpt31 = 0;
    int32_t bStartPos = 0;
    int32_t nStartX = 0, nStartY = 0;
    int32_t nStartDir = 0;
    std::string strStageBase, strRecText2, strRankName;

    SavedTime tmSaved{};
    std::vector<int32_t> vCarryMark;
    std::vector<cHeroRecord> vHero;
    std::vector<cStageResult> vStageResult;
    std::vector<cRecPair> vPair;
    std::vector<int32_t> vStageCleared = std::vector<int32_t>(1, 1);
    std::vector<int32_t> vCommonVar = std::vector<int32_t>(kCommonVars, 0);

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;

    // The consistency pass against the project: the map position on the
    // world map, one pair per challenge stage.
    void Reconcile();
    // Unlimited lives of the play kind give 999999; a save made with
    // unlimited lives gets the kind's initial lives when they are limited now.
    void ApplyLivesRule(int playKind);
    // Everything the player does to a save of a play kind after reading it
    // and before playing on: the consistency pass, the lives rule and, for
    // the challenge, the stages opened kept within the project's stages (a
    // save from a project with more challenge stages opens no more than
    // this one has).
    void FinishLoad(int playKind);
    // The start of a new game of a play kind: no carried hero, no stage
    // results, only stage 0 cleared, common variables 0, stage 1 reached,
    // no save slot, the ranking name "aaa", the world map's start cell and
    // the kind's lives (one of them in play; 999999 when unlimited).
    void ResetForNewGame(int playKind);

private:
    void ApplyCorrections(uint32_t fileVersion);
};

// The process-wide play record.
cPlayRecord& PlayRecord();

// The story save slots as the slot list shows them.
struct cStorySlots {
    std::array<uint8_t, kStorySlots> used{};
    std::array<SavedTime, kStorySlots> saved{};

    // "%04d/%02d/%02d %02d:%02d\n" for a used slot, empty for a free one.
    std::string DateText(int slot) const;
};
cStorySlots& StorySlots();

// "user_data\story\StoryNN.dat" of slot 0..98 (numbers 01..99).
std::string StorySlotPath(int slot);

// Writes the play record into a story slot (0..98) with the time of the
// save; false for a slot outside the list or a failed write.
bool SaveStory(int slot);
// Reads a story slot into the play record; false (the record untouched)
// when the file is missing or damaged.
bool LoadStory(int slot);
bool LoadChallenge();
bool SaveChallenge();
// Marks each slot used or free by reading its file (never into the live
// record).
void ScanStorySlots();

}  // namespace ulv
