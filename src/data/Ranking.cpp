/*
 * Keeps ranking tables in order and places new results. Normalize re-sorts whatever a file held,
 * RankPlace finds where a value goes and InsertAt shifts the table while keeping ten places.
 * cRanking reads and writes its five tables as one record file per stage and play kind. Loading
 * falls back to empty tables, and saving never overwrites an unreadable file without first moving
 * it aside.
 */
#include "data/Ranking.h"

#include "core/Paths.h"
#include "core/Report.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <filesystem>

namespace ulv {

void cRankEntry::Describe(cFieldList& f)
{
    f.Field("bUsed", bUsed);
    f.Field("nValue", nValue);
    f.String("strName", strName);
}

void cRankTable::Describe(cFieldList& f)
{
    f.Field("nOrder", nOrder);
}

bool cRankTable::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    cReadContext inner;
    // Nested raises the depth and refuses the file past the depth limit before any entry is read.
    return ctx.Nested(inner) && ReadRecordList(r, inner, vEntry);
}

void cRankTable::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vEntry);
}

void cRankTable::Normalize(int kind)
{
    // The order always comes from the kind, never from the file.
    nOrder = LowerIsBetter(kind) ? 1 : 0;
    for (cRankEntry& e : vEntry) e.bUsed = e.bUsed != 0 ? 1 : 0;
    // A file that lost its order would make every later place wrong: the
    // used places are sorted again, keeping the older of equal values first.
    const bool lower = nOrder != 0;
    // Used places come before free ones; among used places the better value comes first. A stable
    // sort keeps file order for ties. Example, lower order: used 300, 150 becomes 150, 300.
    std::stable_sort(vEntry.begin(), vEntry.end(), [lower](const cRankEntry& a, const cRankEntry& b) {
        if (a.bUsed != b.bUsed) return a.bUsed > b.bUsed;
        if (!a.bUsed) return false;
        return lower ? a.nValue < b.nValue : a.nValue > b.nValue;
    });
    // Cuts a longer list to ten, dropping the worst, or pads a shorter one with free places.
    vEntry.resize(kRankPlaces);
    for (cRankEntry& e : vEntry) {
        if (e.bUsed) continue;
        e.nValue = 0;
        e.strName.clear();
    }
}

int RankPlace(const cRankTable& table, int32_t value)
{
    const bool lower = table.nOrder != 0;
    for (size_t i = 0; i < table.vEntry.size(); ++i) {
        const cRankEntry& e = table.vEntry[i];
        // Example, higher order: used 900, 800, 800, then free places. Value 800 beats none of
        // them and gets place 3, the first free one. Value 850 gets place 1.
        if (!e.bUsed || (lower ? value < e.nValue : value > e.nValue)) return static_cast<int>(i);
    }
    return -1;
}

void InsertAt(cRankTable& table, int place, const std::string& name, int32_t value)
{
    if (place < 0 || static_cast<size_t>(place) >= table.vEntry.size()) return;
    cRankEntry entry;
    entry.bUsed = 1;
    entry.nValue = value;
    entry.strName = name;
    table.vEntry.insert(table.vEntry.begin() + place, std::move(entry));
    // Dropping the last entry keeps the table at exactly its size after the insert.
    table.vEntry.pop_back();
}

void Insert(cRankTable& table, const std::string& name, int32_t value)
{
    InsertAt(table, RankPlace(table, value), name, value);
}

cRanking::cRanking()
{
    Normalize();
}

bool cRanking::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    cReadContext inner;
    if (!ctx.Nested(inner)) return false;
    std::vector<cRankTable> tables;
    // Reading into a local list leaves vTable unchanged when the read fails.
    if (!ReadRecordList(r, inner, tables)) return false;
    // A file with fewer tables leaves the others empty; more are dropped.
    for (size_t k = 0; k < vTable.size(); ++k) vTable[k] = k < tables.size() ? tables[k] : cRankTable{};
    Normalize();
    return true;
}

void cRanking::WriteExtra(ByteWriter& w) const
{
    // Writes an int32 count and then each table's generic part and extras, which is the order
    // ReadRecordList is given back.
    w.I32(static_cast<int32_t>(vTable.size()));
    for (const cRankTable& t : vTable) t.Write(w);
}

void cRanking::Normalize()
{
    for (size_t k = 0; k < vTable.size(); ++k) vTable[k].Normalize(static_cast<int>(k));
}

std::string RankingPath(int playKind, const std::string& key)
{
    static const char* const kFolders[] = {"user_data\\story\\", "user_data\\challenge\\", "user_data\\free\\"};
    // The key names a file in the folder, never a path out of it.
    const std::string name = FileNameOnly(key);
    // Example: kind 1 and key "stage01" give "user_data\challenge\stage01.rnk4"; kind 3 or a key
    // with no file name gives an empty path.
    if (playKind < 0 || playKind >= 3 || name.empty()) return {};
    return Format("%s%s%s", kFolders[playKind], name.c_str(), ".rnk4");
}

cRanking LoadRanking(int playKind, const std::string& key)
{
    const std::string path = RankingPath(playKind, key);
    cRanking fresh;
    // An empty path returns the constructor's normalised empty tables without touching the disk.
    if (path.empty() || LoadRecordFile(fresh, path)) return fresh;
    std::error_code ec;
    // A missing file is the normal first-play case, so only an existing file that failed to read
    // is reported.
    if (std::filesystem::exists(ResolvePath(path), ec))
        Report("ranking %s could not be read: its tables start empty", Cp932ToUtf8(path).c_str());
    // A fresh object is returned because the failed read may have left part of `fresh` filled.
    return cRanking{};
}

bool SaveRanking(int playKind, const std::string& key, const cRanking& ranking)
{
    const std::string path = RankingPath(playKind, key);
    if (path.empty()) return false;
    // A file that cannot be read is never written over: it is kept aside
    // under the name with ".damaged" added, for the player to look at.
    const std::string local = ResolvePath(path);
    std::error_code ec;
    if (std::filesystem::exists(local, ec)) {
        cRanking old;
        // The old file is read again only to find out whether it is damaged; its contents are not
        // used.
        if (!LoadRecordFile(old, path)) {
            const std::string aside = local + ".damaged";
            std::filesystem::rename(local, aside, ec);
            if (ec) {
                Report("ranking %s could not be read nor kept aside (%s): it is not replaced",
                       Cp932ToUtf8(path).c_str(), ec.message().c_str());
                // When the damaged file cannot be moved, nothing is written, so its bytes stay on
                // disk.
                return false;
            }
            Report("ranking %s could not be read: kept as %s", Cp932ToUtf8(path).c_str(), aside.c_str());
        }
    }
    if (SaveRecordFile(ranking, path)) return true;
    Report("ranking %s could not be written", Cp932ToUtf8(path).c_str());
    return false;
}

std::string FormatClearTime(int32_t hundredths)
{
    // Widening to int64 before the division leaves room for the negative clamp. Example: 12345
    // gives 2 minutes, 3 seconds, 45 hundredths, "02:03.45"; 600000 gives "100:00.00".
    const int64_t t = std::max<int64_t>(hundredths, 0);
    return Format("%02lld:%02lld.%02lld", static_cast<long long>(t / 6000), static_cast<long long>(t / 100 % 60),
                  static_cast<long long>(t % 100));
}

}  // namespace ulv
