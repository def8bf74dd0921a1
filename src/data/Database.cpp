#include "data/Database.h"

#include "platform/FileSystem.h"

namespace ulv {

cDatabase& Database()
{
    static cDatabase instance;
    return instance;
}

void FinishDatabaseList(std::vector<cDbSwordType>& list, uint32_t fileVersion)
{
    // Older editors kept at most 128 sword types; what lies beyond is not
    // theirs.
    if (fileVersion < 828 && list.size() > 128) list.resize(128);
}

bool LoadDatabaseInto(cDatabase& db)
{
    bool ok = true;
    db.ForEachList([&](const char* name, auto& list) {
        if (!ok) return;  // the files after a failure are not read
        std::string path = std::string(kDatabaseFolder) + name;
        std::vector<uint8_t> bytes;
        g_bNewerFile = 0;
        const bool read = ReadWholeFile(ResolvePath(path), bytes);
        if (!read) SetReadProblem(ReadErrorText());
        if (!read || !ReadDatabaseFile(bytes, list)) {
            ReportLoadFailure(path);
            ok = false;
        }
    });
    if (!ok) return false;
    // Entry 0 of the effect lists is the "none" entry whatever the file says
    // (a list without entries has nothing to mend).
    if (!db.vCharaEffect.empty()) db.vCharaEffect[0].nKind = 0;
    if (!db.vScrEffect.empty()) db.vScrEffect[0].nKind = 0;
    db.bLoaded = 1;
    return true;
}

bool LoadDatabase()
{
    cDatabase fresh;
    if (!LoadDatabaseInto(fresh)) return false;
    Database() = std::move(fresh);
    return true;
}

}  // namespace ulv
