// data\WorldMap.dat from arbitrary bytes.
#include "data/RecordJson.h"
#include "data/WorldMap.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ulv;
    cWorldMap map;
    if (!ReadRecordBytes(map, std::span(data, size))) return 0;
    // Whatever loads is a current record now: it writes, reads back and
    // goes through JSON without changing a byte.
    std::vector<uint8_t> written = WriteRecordBytes(map);
    cWorldMap again;
    if (!ReadRecordBytes(again, written) || WriteRecordBytes(again) != written) std::abort();
    cWorldMap fromJson;
    std::string error;
    if (!RecordFromJson(fromJson, nlohmann::json::parse(RecordToJson(map).dump()), error)) std::abort();
    if (WriteRecordBytes(fromJson) != written) std::abort();
    return 0;
}
