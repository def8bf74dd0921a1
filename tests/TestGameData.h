// A data folder the player can start with: data/System.dat, the ten
// database files, the world map and the common palette, all written from
// the records' defaults; and a stage that can be played.
#pragma once

#include "TestUtil.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ulv::test {

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// The data of a game that starts, and beside it a System.ini that leaves
// every setting to the project.
inline void WriteStartableData(const std::filesystem::path& dataDir)
{
    if (!std::filesystem::exists(dataDir.parent_path() / "System.ini")) WriteText(dataDir.parent_path() / "System.ini", "Exit\n");
    WriteBytes(dataDir / "System.dat", WriteRecordBytes(cSystemData{}));
    cDatabase db;
    db.ForEachList([&](const char* name, auto& list) {
        WriteBytes(dataDir / "database" / name, WriteDatabaseFile(list));
    });
    WriteBytes(dataDir / "WorldMap.dat", WriteRecordBytes(cWorldMap{}));
    WriteBytes(dataDir / "CommonPalette.cplt4", WriteRecordBytes(cPaletteFile{}));
}

// The smallest stage that can be played: default palettes and one hero.
inline cEdStage MinimalStage()
{
    cEdStage stage;
    stage.vPalBlock.resize(2);
    stage.vPalChara.resize(2);
    stage.vPalItem.resize(2);
    cEdChara hero;
    hero.nOperator = 0;
    hero.nImageNo = 1;
    hero.nCarryItemNo = -1;  // carries nothing
    stage.vPutChara.push_back(hero);
    return stage;
}

}  // namespace ulv::test
