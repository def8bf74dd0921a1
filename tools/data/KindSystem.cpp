// data\System.dat: the project settings.
#include "FileKinds.h"

#include "data/RecordJson.h"
#include "data/SystemData.h"

namespace ulv::tool {

namespace {

// Reads System.dat as a single cSystemData record and reports its version. record is set only when
// the read succeeds.
bool LoadSystem(std::span<const uint8_t> bytes, nlohmann::json& record, uint32_t& version)
{
    cSystemData sd;
    if (!ReadRecordBytes(sd, bytes, &version)) return false;
    record = RecordToJson(sd);
    return true;
}

// Fills a cSystemData from JSON and writes it back as bytes. On failure error has the message and
// bytes are left alone.
bool BuildSystem(const nlohmann::json& record, std::vector<uint8_t>& bytes, std::string& error)
{
    cSystemData sd;
    if (!RecordFromJson(sd, record, error)) return false;
    bytes = WriteRecordBytes(sd);
    return true;
}

const FileKind kSystem("System.dat", LoadSystem, BuildSystem);

}  // namespace

}  // namespace ulv::tool
