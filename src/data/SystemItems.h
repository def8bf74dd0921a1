// The small records inside the project settings: the status-window
// elements, the per-play-kind ranking settings, menu items and the keys of
// System.ini with their defaults.
#pragma once

#include "data/Record.h"

#include <string>
#include <vector>

namespace ulv {

// One element of the status window (total score, stage score, HP, SP, lives).
class cStatusItem : public cRecord {
public:
    int32_t bShown = 1;
    int32_t bIcon = 1;       // the 16x16 icon is drawn instead of the label
    int32_t nDigits = 0;     // room for the number, in characters
    int32_t bShowNumber = 0; // HP and SP: the number is drawn over the gauge
    int32_t nLowLevel = 0;
    int32_t bLowPercent = 0; // nLowLevel is a percentage of the maximum
    std::string strLabel;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// Ranking settings of one play kind (story, challenge, free, replay).
class cPlayKind : public cRecord {
public:
    enum { kRankKinds = 5 };  // total score, time left, clear time, HP left, SP left

    int32_t bRanking = 0;
    std::vector<uint8_t> vRankKind = std::vector<uint8_t>(kRankKinds, 0);

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// One item of the title, story or options menu.
class cMenuItem : public cRecord {
public:
    int32_t bShown = 1;
    std::string strText;

    void Describe(cFieldList& f) override;
};

// One key of System.ini with its defaults; the player maps them by position.
class cIniKey : public cRecord {
public:
    int32_t nKeyOpt = 0;  // the editor's; carried through unchanged
    std::string strKey;
    int32_t nDefault = 0;
    std::string strDefault;

    void Describe(cFieldList& f) override;
};

}  // namespace ulv
