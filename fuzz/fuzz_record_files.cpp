// Stages, the common palette, the world map and the player's files from
// arbitrary bytes: the first byte chooses the kind, the rest is the file.
// Whatever loads must write back, load again to the same bytes and survive
// the trip through JSON.
#include "data/Palette.h"
#include "data/PlayRecord.h"
#include "data/PlayerSettings.h"
#include "data/RecordJson.h"
#include "data/Stage.h"
#include "data/WorldMap.h"

#include <cstdlib>

namespace {

template <class T>
void Check(std::span<const uint8_t> file)
{
    using namespace ulv;
    T rec;
    if (!ReadRecordBytes(rec, file)) return;
    // A loaded record is in its final form after one more load.
    std::vector<uint8_t> first = WriteRecordBytes(rec);
    T once;
    if (!ReadRecordBytes(once, first)) std::abort();
    std::vector<uint8_t> written = WriteRecordBytes(once);
    T again;
    if (!ReadRecordBytes(again, written) || WriteRecordBytes(again) != written) std::abort();
    T fromJson;
    std::string error;
    if (!RecordFromJson(fromJson, nlohmann::json::parse(RecordToJson(again).dump()), error)) std::abort();
    if (WriteRecordBytes(fromJson) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0: Check<ulv::cEdStage>(file); break;
    case 1: Check<ulv::cPaletteFile>(file); break;
    case 2: Check<ulv::cWorldMap>(file); break;
    case 3: Check<ulv::cPlayRecord>(file); break;
    case 4: Check<ulv::cOptionData>(file); break;
    case 5: Check<ulv::cBootData>(file); break;
    default: Check<ulv::cWindowData>(file); break;
    }
    return 0;
}
