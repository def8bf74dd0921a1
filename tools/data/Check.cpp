// ulvoran-data check DIR: loads a whole game folder as the player does and
// lists every broken reference (palette and database entries, picture,
// sound and music files, stages named by the world map or the challenge
// chain) and every value that loading had to correct, with the file and
// the place. Exit status 1 when anything is broken.
#include "FileKinds.h"
#include "GameFolder.h"
#include "ToolCommand.h"

#include "app/DataFolders.h"
#include "core/Paths.h"
#include "core/Report.h"
#include "data/Corrections.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "gfx/SystemSurfaces.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace ulv::tool {

namespace {

struct Checker {
    int broken = 0;
    int corrected = 0;

    void Line(bool isBroken, const std::string& file, const std::string& text)
    {
        ++(isBroken ? broken : corrected);
        std::printf("%s: %s: %s\n", isBroken ? "broken" : "corrected", file.c_str(), text.c_str());
    }

    // Runs a load with the correction log on and lists what it corrected.
    bool Load(const std::string& file, const std::function<bool()>& load)
    {
        cCorrectionLog log;
        bool ok = load();
        for (const auto& l : log.Lines()) Line(l.broken, file, l.text);
        if (!ok) Line(true, file, g_bNewerFile ? "written by a newer program: cannot be loaded" : "cannot be loaded");
        return ok;
    }

    // A resource file named by data: present as the game path itself or
    // inside the folder of its kind.
    void File(const std::string& where, const std::string& name, const char* folder)
    {
        if (name.empty()) return;
        for (const std::string& candidate : {name, std::string(folder) + name}) {
            std::optional<std::string> local = ResolveGamePath(candidate);
            std::error_code ec;
            if (local && fs::is_regular_file(*local, ec)) return;
        }
        std::optional<std::string> local = ResolveGamePath(name);
        Line(true, where, Format("%s %s", Cp932ToUtf8(name).c_str(), local ? "not found" : "leaves the game folder"));
    }

    // A stage named by the world map or the challenge chain.
    void StageNamed(const std::string& where, const std::string& path)
    {
        if (!ResolveGamePath(path)) {
            Line(true, where, Format("stage %s leaves the game folder", Cp932ToUtf8(path).c_str()));
            return;
        }
        std::error_code ec;
        if (fs::is_regular_file(ResolvePath(path), ec) || NewestVersion(path, "stg4")) return;
        Line(true, where, Format("stage %s not found", Cp932ToUtf8(path).c_str()));
    }
};

void CheckDatabaseFiles(Checker& c)
{
    const cDatabase& db = Database();
    auto each = [&](const char* list, const auto& v, const char* folder, auto member) {
        for (size_t i = 1; i < v.size(); ++i)
            c.File(Format("data\\database\\%s: [%zu]", list, i), v[i].*member, folder);
    };
    each("Bmp_CharaExc.dat", db.vBmpCharaExc, "bmp\\chara_sp\\", &cDbBmpCharaExc::strFile);
    each("SwordType.dat", db.vSwordType, "bmp\\sword\\", &cDbSwordType::strFile);
    each("SwordType.dat", db.vSwordType, "bmp\\sword\\", &cDbSwordType::strFile2);
    each("Effect.dat", db.vEffect, "bmp\\effect\\", &cDbEffect::strFile);
    each("Picture.dat", db.vPicture, "bmp\\picture\\", &cDbPicture::strFile);
    each("Sound.dat", db.vSound, "wave\\", &cDbSound::strFile);
    each("Bgm.dat", db.vBgm, "bgm\\", &cDbBgm::strFile);
}

void CheckStages(Checker& c)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(ResolvePath(paths::kStageFolder), ec))
        if (e.is_regular_file() && e.path().filename().string().find(".stg4_") != std::string::npos)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const cPaletteView common = CommonPalette().View();
    for (const fs::path& p : files) {
        const std::string name = "data/stg4/" + p.filename().string();
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(p.string(), bytes)) {
            c.Line(true, name, "cannot be read");
            continue;
        }
        if (bytes.size() >= 8 && ByteReader(bytes).U32() >= 174 &&
            ByteReader(std::span<const uint8_t>(bytes).subspan(bytes.size() - 4)).I32() != kStageEndMarker)
            c.Line(true, name, "damaged: the end marker is missing");
        cEdStage stage;
        if (!c.Load(name, [&] { return ReadStageBytes(bytes, stage, &common); })) continue;
        if (stage.FindHero() < 0) c.Line(false, name, "no hero placed: the stage cannot be played");
        for (size_t i = 0; i < stage.vBackground.size(); ++i)
            c.File(Format("%s: vBackground[%zu]", name.c_str(), i), stage.vBackground[i].strImage, "bmp\\back\\");
    }
}

// The fixed pictures the player loads at start (bmp\Block.bmp, the
// character sheets, the title, ...): the start stops without one of them.
void CheckSystemPictures(Checker& c)
{
    std::vector<std::string> seen;
    for (const SurfaceDef& d : SystemSurfaceDefs()) {
        if (d.fileName == "E" || d.optional) continue;
        if (std::find(seen.begin(), seen.end(), d.fileName) != seen.end()) continue;
        seen.push_back(d.fileName);
        c.File("picture the player needs to start", d.fileName, "");
    }
}

void CheckStageNames(Checker& c)
{
    const cWorldMap& map = WorldMap();
    for (size_t s = 0; s < map.vSpot.size(); ++s) {
        const cMapSpot& spot = map.vSpot[s];
        for (size_t e = 0; e < spot.vEntry.size(); ++e) {
            const cMapEntry& entry = spot.vEntry[e];
            if (entry.nKind != 0 || entry.strStageFile.empty()) continue;
            c.StageNamed(Format("data\\WorldMap.dat: vSpot[%zu].vEntry[%zu]", s, e),
                         std::string(paths::kStageFolder) + entry.strStageFile);
        }
    }
    if (map.bMapPicture) c.File("data\\WorldMap.dat: strMapPicture", map.strMapPicture, "bmp\\");
    for (int i = 1; i <= SystemData().nChallengeStages; ++i)
        c.StageNamed(Format("data\\System.dat: challenge stage %d", i),
                     Format("%s%02d-1.stg4", paths::kChallengePrefix, i));
}

int Check(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: ulvoran-data check DIR\n");
        return 2;
    }
    // A game as it is built is checked as the player sees it after its
    // first start.
    cGameFolder game;
    std::string error;
    if (!game.Enter(args[0], error)) {
        std::fprintf(stderr, "ulvoran-data check: %s\n", error.c_str());
        return 2;
    }
    Checker c;
    c.Load("data\\database", [] { return LoadDatabaseInto(Database()); });
    c.Load(paths::kSystemDat, [] { return ulv::Load(SystemData(), paths::kSystemDat); });
    c.Load(paths::kWorldMap, [] { return ulv::Load(WorldMap(), paths::kWorldMap); });
    c.Load(paths::kCommonPalette, [] { return LoadCommonPalette(paths::kCommonPalette, true); });
    CheckSystemPictures(c);
    CheckDatabaseFiles(c);
    CheckStageNames(c);
    CheckStages(c);
    std::printf("%d broken, %d corrected\n", c.broken, c.corrected);
    return c.broken ? 1 : 0;
}

const ToolCommand kCheck("check", "check DIR   list broken references and corrected values of a game folder", Check);

}  // namespace

}  // namespace ulv::tool
