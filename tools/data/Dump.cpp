// ulvoran-data dump FILE [--kind NAME] [--game DIR | --stored]: the loaded
// record as JSON.
//
// Stored, a file shows the values its own load gives (with every fix for
// older files). In a game, it shows what the player holds after loading it
// there: the game's database, System.dat, world map and common palette are
// loaded first, as at the player's start, and the file then goes through
// the player's own loader for its kind (a stage inherits from the common
// palette and is checked against the database and its end marker; a save
// gets the consistency pass against the world map and the project). A file
// inside a game folder is dumped in that game unless --stored is given.
#include "FileKinds.h"
#include "GameFolder.h"
#include "ToolCommand.h"

#include "platform/FileSystem.h"
#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Report.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/Record.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace ulv::tool {

namespace {

constexpr const char* kUsage = "usage: ulvoran-data dump FILE [--kind NAME] [--game DIR | --stored]\n";

// The player's messages go to the error stream, one after the other.
void MessagesToStderr()
{
    SetErrorBoxHandler([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
}

void PrintProblem()
{
    if (!LastReadProblem().empty()) std::fprintf(stderr, "(%s)\n", LastReadProblem().c_str());
}

// The game's own data, loaded in the order and with the loaders of the
// player's start (and no test play). False after a message naming the file.
bool LoadGameData(const std::string& dir)
{
    const char* failed = nullptr;
    if (!LoadDatabaseInto(Database())) failed = kDatabaseFolder;
    else if (!ulv::Load(SystemData(), paths::kSystemDat)) failed = paths::kSystemDat;
    else if (!ulv::Load(WorldMap(), paths::kWorldMap)) failed = paths::kWorldMap;
    else if (!LoadCommonPalette(paths::kCommonPalette, false)) failed = paths::kCommonPalette;
    if (!failed) return true;
    std::fprintf(stderr, "ulvoran-data dump: the game in %s does not load: %s\n", dir.c_str(),
                 Cp932ToUtf8(failed).c_str());
    PrintProblem();
    return false;
}

// "x.stg4" names the newest numbered version of x, as for the player.
std::string StageFile(const std::string& file, const FileKind* kind)
{
    std::error_code ec;
    if (fs::exists(file, ec) || kind != FindFileKind("stg4") || ExtensionOf(file, PathCode::Utf8) != "stg4")
        return file;
    return NewestVersion(file, "stg4", PathCode::Utf8).value_or(file);
}

void Print(const FileKind* kind, uint32_t version, nlohmann::json record)
{
    nlohmann::json out = {{"kind", kind->name}, {"version", version}, {"record", std::move(record)}};
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

int DumpStored(const std::string& file, const FileKind* kind)
{
    std::vector<uint8_t> bytes;
    nlohmann::json record;
    uint32_t version = 0;
    g_bNewerFile = 0;
    const bool read = ReadLocalFile(file, bytes);
    if (!read) SetReadProblem(ReadErrorText());
    if (!read || !kind->load(bytes, record, version)) {
        // The player's own message for a file it cannot load.
        std::fprintf(stderr, "%s\n", LoadFailureText(Utf8ToCp932(file)).c_str());
        PrintProblem();
        return 1;
    }
    Print(kind, version, std::move(record));
    return 0;
}

int DumpInGame(const std::string& file, const FileKind* kind, const fs::path& gameDir)
{
    cGameFolder game;
    std::string error;
    if (!game.Enter(gameDir, error)) {
        std::fprintf(stderr, "ulvoran-data dump: %s\n", error.c_str());
        return 2;
    }
    MessagesToStderr();
    if (!LoadGameData(gameDir.string())) return 1;
    // The path as the player would be given it, from inside the game.
    const std::string local = game.Inside(file);
    if (!kind->inGame) return DumpStored(local, kind);

    std::vector<uint8_t> bytes;
    uint32_t version = 0;
    if (ReadLocalFile(local, bytes) && bytes.size() >= 4) version = ByteReader(bytes).U32();
    nlohmann::json record;
    g_bNewerFile = 0;
    SetReadProblem({});
    if (!kind->inGame(Utf8ToCp932(local), record)) {
        PrintProblem();
        return 1;
    }
    Print(kind, version, std::move(record));
    return 0;
}

int Dump(const std::vector<std::string>& args)
{
    std::string file, kindName, gameDir;
    bool stored = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--kind" && i + 1 < args.size()) kindName = args[++i];
        else if (args[i] == "--game" && i + 1 < args.size()) gameDir = args[++i];
        else if (args[i] == "--stored") stored = true;
        else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
        else {
            std::fprintf(stderr, "ulvoran-data dump: unexpected argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() || (stored && !gameDir.empty())) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const FileKind* kind = kindName.empty() ? FileKindOfPath(file) : FindFileKind(kindName);
    if (!kind) {
        std::fprintf(stderr, "ulvoran-data dump: unknown file kind %s (give it with --kind)\n",
                     kindName.empty() ? file.c_str() : kindName.c_str());
        return 2;
    }
    file = StageFile(file, kind);
    if (stored) return DumpStored(file, kind);
    const fs::path game = gameDir.empty() ? GameFolderOf(file) : fs::path(gameDir);
    if (game.empty()) return DumpStored(file, kind);
    return DumpInGame(file, kind, game);
}

const ToolCommand kDump("dump",
                        "dump FILE [--kind NAME] [--game DIR | --stored]   print a data file as JSON: as the player "
                        "holds it after loading it in the game DIR (default: the game folder FILE lies in), or "
                        "as stored",
                        Dump);

}  // namespace

}  // namespace ulv::tool
