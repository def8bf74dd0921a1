// The rankings of a stage: per play kind one file per stage, holding five
// tables, one per result value (total score, summed time left, clear time,
// summed HP left, summed SP left), ten places each.
//
// File layout (a record file at the current data version): the ranking
// record has no fields of its own; after its generic part come an int32
// count of tables (5) and each table: its generic part (one int32, the order
// flag), an int32 count of entries (10) and each entry: its generic part
// (int32 used flag, int32 value, the name as a string).
#pragma once

#include "data/Record.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ulv {

// The ranking kinds, in the order of the project's kind flags.
enum RankKind : int { RANK_SCORE = 0, RANK_TIME_LEFT = 1, RANK_CLEAR_TIME = 2, RANK_HP = 3, RANK_SP = 4 };
constexpr int kRankTables = 5;
constexpr int kRankPlaces = 10;

// One place of a table.
struct cRankEntry : cRecord {
    int32_t bUsed = 0;
    int32_t nValue = 0;
    std::string strName;

    void Describe(cFieldList& f) override;
};

// One table: the order (0: a higher value is better, 1: a lower one) and
// ten places, the used ones first.
struct cRankTable : cRecord {
    int32_t nOrder = 0;
    std::vector<cRankEntry> vEntry = std::vector<cRankEntry>(kRankPlaces);

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;

    // A table as the kind needs it, whatever a file held: the kind's order,
    // used flags 0 or 1, the used places first and best first, exactly ten
    // places (the worst dropped), free places empty.
    void Normalize(int kind);
};

// Whether a lower value ranks higher for a kind (only the clear time).
inline bool LowerIsBetter(int kind) { return kind == RANK_CLEAR_TIME; }

// The first place that is free or that `value` beats; -1 when there is
// none. An equal value does not beat the entry that holds it.
int RankPlace(const cRankTable& table, int32_t value);
// Puts a used entry at `place`, moving the later ones down and dropping
// the last; a place outside the table (-1: not ranked) changes nothing.
void InsertAt(cRankTable& table, int place, const std::string& name, int32_t value);
// InsertAt the place RankPlace gives.
void Insert(cRankTable& table, const std::string& name, int32_t value);

// The five tables of a stage.
struct cRanking : cRecord {
    std::array<cRankTable, kRankTables> vTable;

    cRanking();
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void Normalize();
};

// The ranking file of a stage for a play kind (0 story, 1 challenge, 2
// free): the kind's folder under user_data, the key (the stage's name
// without folder and extension) and ".rnk4". Empty for a play kind that
// keeps no rankings or an empty key.
std::string RankingPath(int playKind, const std::string& key);
// Reads a stage's rankings; a missing file gives empty tables, a damaged
// one empty tables and a report line. Always normalised.
cRanking LoadRanking(int playKind, const std::string& key);
// Writes them through a temporary file; false (reported) when the file
// could not be written, the old one then stays as it was. An old file that
// cannot be read is first kept aside as NAME.damaged (reported).
bool SaveRanking(int playKind, const std::string& key, const cRanking& ranking);

// A clear time in hundredths of a second as "MM:SS.hh" (minutes at least
// two digits); negative times show as 0.
std::string FormatClearTime(int32_t hundredths);

}  // namespace ulv
