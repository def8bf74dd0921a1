// The project's database: ten list files under data\database\, loaded once
// at start-up before everything that refers to them, in a fixed order.
#pragma once

#include "core/Checked.h"
#include "data/DatabaseRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv {

class cDatabase {
public:
    CheckedVector<cDbAnimeSet> vAnimeSet;
    CheckedVector<cDbAnime> vAnime;
    CheckedVector<cDbBmpCharaExc> vBmpCharaExc;
    CheckedVector<cDbSwordType> vSwordType;
    CheckedVector<cDbEffect> vEffect;
    CheckedVector<cDbCharaEffect> vCharaEffect;
    CheckedVector<cDbScrEffect> vScrEffect;
    CheckedVector<cDbPicture> vPicture;
    CheckedVector<cDbSound> vSound;
    CheckedVector<cDbBgm> vBgm;
    // Set once the ten files are in (until then nothing can be checked
    // against the lists).
    uint8_t bLoaded = 0;

    // Calls f(fileName, list) for the ten lists in their load order.
    template <class F>
    void ForEachList(F&& f)
    {
        f("AnimeSet.dat", vAnimeSet);
        f("Anime.dat", vAnime);
        f("Bmp_CharaExc.dat", vBmpCharaExc);
        f("SwordType.dat", vSwordType);
        f("Effect.dat", vEffect);
        f("CharaEffect.dat", vCharaEffect);
        f("ScrEffect.dat", vScrEffect);
        f("Picture.dat", vPicture);
        f("Sound.dat", vSound);
        f("Bgm.dat", vBgm);
    }
};

// The process-wide database.
cDatabase& Database();

inline constexpr const char* kDatabaseFolder = "data\\database\\";

// Loads the ten files into the process-wide database. On the first file
// that fails its load failure is reported and false returned; the database
// stays as it was.
bool LoadDatabase();
// The same into a given (fresh) database.
bool LoadDatabaseInto(cDatabase& db);

// One database file: the version word, a 32-bit count and the records.
// Reading checks the count against the bytes that remain and applies the
// fixes for older files of that list.
template <class T>
bool ReadDatabaseFile(std::span<const uint8_t> bytes, std::vector<T>& out, uint32_t* version = nullptr);
template <class T>
std::vector<uint8_t> WriteDatabaseFile(const std::vector<T>& list);

// Fixes that concern a whole list of an older file.
template <class T>
void FinishDatabaseList(std::vector<T>&, uint32_t)
{
}
void FinishDatabaseList(std::vector<cDbSwordType>& list, uint32_t fileVersion);

template <class T>
bool ReadDatabaseFile(std::span<const uint8_t> bytes, std::vector<T>& out, uint32_t* version)
{
    SetReadProblem({});
    ByteReader r(bytes);
    cReadContext ctx;
    bool opened = ReadFileVersion(r, ctx);
    if (version && bytes.size() >= 4) *version = ctx.fileVersion;
    if (!opened || !ReadRecordList(r, ctx, out)) {
        if (LastReadProblem().empty())
            SetReadProblem("truncated at byte " + std::to_string(r.Position()) + " of " + std::to_string(bytes.size()));
        return false;
    }
    FinishDatabaseList(out, ctx.fileVersion);
    return true;
}

template <class T>
std::vector<uint8_t> WriteDatabaseFile(const std::vector<T>& list)
{
    ByteWriter w;
    w.U32(DATA_VERSION);
    WriteRecordList(w, list);
    return std::move(w.Data());
}

}  // namespace ulv
