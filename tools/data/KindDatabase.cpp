// The ten database files under data\database\: each a list of records.
#include "FileKinds.h"

#include "data/Database.h"
#include "data/RecordJson.h"

namespace ulv::tool {

namespace {

// Reads the bytes into a vector of T through ReadDatabaseFile, which also hands back the file's
// version. The record is replaced only after a successful read, so a failed read leaves it as it
// was.
template <class T>
bool LoadList(std::span<const uint8_t> bytes, nlohmann::json& record, uint32_t& version)
{
    std::vector<T> list;
    if (!ReadDatabaseFile(bytes, list, &version)) return false;
    record = ListToJson(list);
    return true;
}

// Fills a vector of T from the JSON list, naming it "record" in any message, then writes it as
// database bytes. On failure error holds the message and bytes are not touched.
template <class T>
bool BuildList(const nlohmann::json& record, std::vector<uint8_t>& bytes, std::string& error)
{
    std::vector<T> list;
    if (!ListFromJson(list, record, "record", error)) return false;
    bytes = WriteDatabaseFile(list);
    return true;
}

// Each of the ten files pairs its file name with the loader and builder made for one record type.
// The template argument alone decides how the bytes are read and written.
const FileKind kAnimeSet("AnimeSet.dat", LoadList<cDbAnimeSet>, BuildList<cDbAnimeSet>);
const FileKind kAnime("Anime.dat", LoadList<cDbAnime>, BuildList<cDbAnime>);
const FileKind kBmpCharaExc("Bmp_CharaExc.dat", LoadList<cDbBmpCharaExc>, BuildList<cDbBmpCharaExc>);
const FileKind kSwordType("SwordType.dat", LoadList<cDbSwordType>, BuildList<cDbSwordType>);
const FileKind kEffect("Effect.dat", LoadList<cDbEffect>, BuildList<cDbEffect>);
const FileKind kCharaEffect("CharaEffect.dat", LoadList<cDbCharaEffect>, BuildList<cDbCharaEffect>);
const FileKind kScrEffect("ScrEffect.dat", LoadList<cDbScrEffect>, BuildList<cDbScrEffect>);
const FileKind kPicture("Picture.dat", LoadList<cDbPicture>, BuildList<cDbPicture>);
const FileKind kSound("Sound.dat", LoadList<cDbSound>, BuildList<cDbSound>);
const FileKind kBgm("Bgm.dat", LoadList<cDbBgm>, BuildList<cDbBgm>);

}  // namespace

}  // namespace ulv::tool
