// The record files beyond the project settings and the database: stages,
// the common palette, the world map and the player's own files. Each loads
// through the player's own loader (with every correction for older files)
// and builds back at the current version; in a game, the stages, the
// palette and the saves load as the player holds them for play.
#include "FileKinds.h"

#include "data/Palette.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"
#include "data/RecordJson.h"
#include "data/Stage.h"
#include "data/WorldMap.h"

namespace ulv::tool {

namespace {

template <class T>
bool LoadRecord(std::span<const uint8_t> bytes, nlohmann::json& record, uint32_t& version)
{
    T rec;
    if (!ReadRecordBytes(rec, bytes, &version)) return false;
    record = RecordToJson(rec);
    return true;
}

template <class T>
bool BuildRecord(const nlohmann::json& record, std::vector<uint8_t>& bytes, std::string& error)
{
    T rec;
    if (!RecordFromJson(rec, record, error)) return false;
    bytes = WriteRecordBytes(rec);
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "x.stg4_840", or "x.stg4" for the newest numbered version of x.
bool IsStage(const std::string& name)
{
    return name.find(".stg4_") != std::string::npos || EndsWith(name, ".stg4");
}

bool IsPalette(const std::string& name)
{
    return EndsWith(name, ".cplt4");
}

bool IsStorySave(const std::string& name)
{
    return name.rfind("story", 0) == 0 && EndsWith(name, ".dat");
}

// In a game, the loaders of play: a stage as a stage of the world map is
// loaded (end marker, common palette, database, hero, no test-play flows),
// the common palette as at the start, a save as when it is continued.
bool StageInGame(const std::string& cp932Path, nlohmann::json& record)
{
    if (!LoadStage(cp932Path, false)) return false;
    record = RecordToJson(CurrentStage());
    return true;
}

bool PaletteInGame(const std::string& cp932Path, nlohmann::json& record)
{
    if (!LoadCommonPalette(cp932Path, false)) {
        ReportLoadFailure(cp932Path);
        return false;
    }
    record = RecordToJson(CommonPalette());
    return true;
}

template <int PlayKind>
bool SaveInGame(const std::string& cp932Path, nlohmann::json& record)
{
    cPlayRecord rec;
    if (!LoadRecordFile(rec, cp932Path)) {
        ReportLoadFailure(cp932Path);
        return false;
    }
    rec.FinishLoad(PlayKind);
    record = RecordToJson(rec);
    return true;
}

const FileKind kStage("stg4", LoadRecord<cEdStage>, BuildRecord<cEdStage>, IsStage, StageInGame);
const FileKind kPalette("CommonPalette.cplt4", LoadRecord<cPaletteFile>, BuildRecord<cPaletteFile>, IsPalette,
                        PaletteInGame);
const FileKind kWorldMap("WorldMap.dat", LoadRecord<cWorldMap>, BuildRecord<cWorldMap>);
const FileKind kOption("Option.dat", LoadRecord<cOptionData>, BuildRecord<cOptionData>);
const FileKind kBoot("Boot.dat", LoadRecord<cBootData>, BuildRecord<cBootData>);
const FileKind kWindow("Window.dat", LoadRecord<cWindowData>, BuildRecord<cWindowData>);
const FileKind kChallenge("Challenge.dat", LoadRecord<cPlayRecord>, BuildRecord<cPlayRecord>, nullptr,
                          SaveInGame<PLAYKIND_CHALLENGE>);
const FileKind kStory("Story.dat", LoadRecord<cPlayRecord>, BuildRecord<cPlayRecord>, IsStorySave,
                      SaveInGame<PLAYKIND_STORY>);

}  // namespace

}  // namespace ulv::tool
