// A data folder the player can start with: data/System.dat and the ten
// database files, all written from the records' defaults.
#pragma once

#include "TestUtil.h"
#include "data/Database.h"
#include "data/SystemData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ulv::test {

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

inline void WriteStartableData(const std::filesystem::path& dataDir)
{
    WriteBytes(dataDir / "System.dat", WriteRecordBytes(cSystemData{}));
    cDatabase db;
    db.ForEachList([&](const char* name, auto& list) {
        WriteBytes(dataDir / "database" / name, WriteDatabaseFile(list));
    });
}

}  // namespace ulv::test
