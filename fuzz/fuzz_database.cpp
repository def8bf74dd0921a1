// The ten database files from arbitrary bytes: the first byte chooses the
// list, the rest is the file.
#include "data/Database.h"
#include "data/RecordJson.h"

#include <cstdlib>

namespace {

// Input that does not read as a list is ignored. A list that does read must write, read back and
// write again to the same bytes, and the same bytes must come out after a JSON round trip; any
// mismatch aborts.
template <class T>
void Check(std::span<const uint8_t> file)
{
    using namespace ulv;
    std::vector<T> list;
    if (!ReadDatabaseFile(file, list)) return;
    std::vector<uint8_t> written = WriteDatabaseFile(list);
    std::vector<T> again;
    if (!ReadDatabaseFile(written, again) || WriteDatabaseFile(again) != written) std::abort();
    std::vector<T> fromJson;
    std::string error;
    // The JSON is dumped to text and parsed again, so the text form is exercised too.
    if (!ListFromJson(fromJson, nlohmann::json::parse(ListToJson(list).dump()), "record", error)) std::abort();
    if (WriteDatabaseFile(fromJson) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::span<const uint8_t> file(data + 1, size - 1);
    // The first byte picks one of ten lists in ForEachList order; a first byte of 13 picks index
    // 3, the fourth list.
    int which = data[0] % 10;
    int i = 0;
    ulv::cDatabase db;
    // ForEachList visits every list, but the counter lets only the chosen one run Check, typed by
    // that list's element type.
    db.ForEachList([&](const char*, auto& list) {
        if (i++ == which) Check<typename std::remove_reference_t<decltype(list)>::value_type>(file);
    });
    return 0;
}
