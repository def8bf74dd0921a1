// The JSON form of records used by the data tools: field names as keys,
// arrays for counted fields, strings decoded from CP932 to UTF-8.
#pragma once

#include "data/Record.h"

#include <nlohmann/json.hpp>

namespace ulv {

nlohmann::json RecordToJson(const cRecord& rec);
// Fields missing from the JSON keep the record's values; an unknown key or a
// value of the wrong shape is an error.
bool RecordFromJson(cRecord& rec, const nlohmann::json& in, std::string& error);

// A CP932 string as UTF-8 text; bytes that would not survive the trip back
// are kept as {"cp932": "<hex>"}.
nlohmann::json StringToJson(const std::string& cp932);
bool StringFromJson(const nlohmann::json& in, std::string& cp932, std::string& error);

// Vectors outside the generic part: numbers as arrays (checked against the
// element width), strings as arrays of text.
bool ByteListFromJson(std::vector<uint8_t>& out, const nlohmann::json& in, const char* name, std::string& error);
bool IntListFromJson(std::vector<int32_t>& out, const nlohmann::json& in, const char* name, std::string& error);
nlohmann::json StringListToJson(const std::vector<std::string>& list);
bool StringListFromJson(std::vector<std::string>& out, const nlohmann::json& in, const char* name,
                        std::string& error);

template <class T>
nlohmann::json ListToJson(const std::vector<T>& list)
{
    nlohmann::json out = nlohmann::json::array();
    for (const T& e : list) out.push_back(RecordToJson(e));
    return out;
}

template <class T>
bool ListFromJson(std::vector<T>& list, const nlohmann::json& in, const char* name, std::string& error)
{
    if (!in.is_array()) {
        error = std::string(name) + ": expected an array";
        return false;
    }
    list.clear();
    list.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (!RecordFromJson(list[i], in[i], error)) {
            error = std::string(name) + "[" + std::to_string(i) + "]." + error;
            return false;
        }
    }
    return true;
}

}  // namespace ulv
