/*
 * Converts records to and from the JSON form of the data tools, driven by the same current-version
 * field list as the binary format. Each field element is copied byte for byte out of and into the
 * record's memory at its declared width and kind, strings pass through CP932 and UTF-8 with a hex
 * fallback, and the record's ExtraToJson and ExtraFromJson handle lists and sub-records after the
 * generic part. RecordFromJson writes straight through the list's pointers, so an error part way
 * leaves the fields before it already changed.
 */
#include "data/RecordJson.h"

#include "platform/TextCodec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace ulv {

namespace {

using nlohmann::json;

// The first f.size bytes go into the low end of a 64-bit word; unsigned values return as they are,
// and signed ones are sign-extended by shifting left and then arithmetically right, so a 2-byte
// 0xFFFE shifts by 48 and gives -2.
json ElementToJson(const FieldEntry& f, int32_t i)
{
    const uint8_t* p = static_cast<const uint8_t*>(f.ptr) + static_cast<size_t>(f.size) * static_cast<size_t>(i);
    uint64_t raw = 0;
    std::memcpy(&raw, p, static_cast<size_t>(f.size));  // little-endian machine
    // A non-finite double cannot be a JSON number, so it becomes "0x" and 16 hex digits of its
    // bits, which ElementFromJson parses back unchanged.
    if (f.kind == FieldKind::Float) {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        if (std::isfinite(d)) return d;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(raw));
        return std::string(hex);  // NaN and infinities keep their bits
    }
    if (f.kind == FieldKind::Unsigned) return raw;
    int shift = 64 - 8 * f.size;
    return static_cast<int64_t>(raw << shift) >> shift;
}

bool ElementFromJson(const FieldEntry& f, int32_t i, const json& v, std::string& error)
{
    uint8_t* p = static_cast<uint8_t*>(f.ptr) + static_cast<size_t>(f.size) * static_cast<size_t>(i);
    uint64_t raw = 0;
    if (f.kind == FieldKind::Float) {
        double d = 0;
        if (v.is_number()) {
            d = v.get<double>();
            std::memcpy(&raw, &d, sizeof d);
        } else if (v.is_string()) {
            // The hex bit pattern ElementToJson writes; strtoull with base 16 accepts the 0x
            // prefix.
            raw = std::strtoull(v.get<std::string>().c_str(), nullptr, 16);
        } else {
            error = std::string(f.name) + ": expected a number";
            return false;
        }
    } else {
        if (!v.is_number_integer()) {
            error = std::string(f.name) + ": expected a whole number";
            return false;
        }
        int bits = 8 * f.size;
        if (f.kind == FieldKind::Unsigned) {
            // A non-negative value must fit the width (300 in a 1-byte field sets bit 8 and is
            // refused); a negative one is stored as its two's-complement low bytes.
            if (v.is_number_unsigned() || v.get<int64_t>() >= 0) raw = v.get<uint64_t>();
            else raw = static_cast<uint64_t>(v.get<int64_t>());
            if (bits < 64 && v.get<int64_t>() >= 0 && raw >> bits) {
                error = std::string(f.name) + ": value out of range";
                return false;
            }
        } else {
            int64_t s = v.get<int64_t>();
            // The signed range of the width, -128..127 for one byte; 64-bit fields take the whole
            // int64 range.
            int64_t lo = bits == 64 ? INT64_MIN : -(int64_t{1} << (bits - 1));
            int64_t hi = bits == 64 ? INT64_MAX : (int64_t{1} << (bits - 1)) - 1;
            if (s < lo || s > hi) {
                error = std::string(f.name) + ": value out of range";
                return false;
            }
            raw = static_cast<uint64_t>(s);
        }
    }
    std::memcpy(p, &raw, static_cast<size_t>(f.size));
    return true;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

// The UTF-8 text is kept only when converting it back gives the same bytes; any other string is
// stored as {"cp932": hex} so it loads back exactly.
json StringToJson(const std::string& cp932)
{
    std::string utf8 = Cp932ToUtf8(cp932);
    if (Utf8ToCp932(utf8) == cp932) return utf8;
    return json{{"cp932", Hex(cp932)}};
}

bool StringFromJson(const json& in, std::string& cp932, std::string& error)
{
    if (in.is_string()) {
        cp932 = Utf8ToCp932(in.get<std::string>());
        return true;
    }
    if (in.is_object() && in.contains("cp932") && in["cp932"].is_string()) {
        const std::string hex = in["cp932"].get<std::string>();
        // Odd length or a non-hex character is refused before cp932 is touched; upper and lower
        // case digits are both accepted.
        if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "bad cp932 hex string";
            return false;
        }
        cp932.clear();
        for (size_t i = 0; i < hex.size(); i += 2)
            cp932 += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return true;
    }
    error = "expected a string";
    return false;
}

namespace {

// Values are gathered in a scratch vector and assigned only when all pass, so a refused array
// leaves `out` unchanged; -1 in a byte list or 3000000000 in an int list is refused.
template <class T>
bool NumberListFromJson(std::vector<T>& out, const json& in, const char* name, std::string& error)
{
    if (!in.is_array()) {
        error = std::string(name) + ": expected an array";
        return false;
    }
    std::vector<T> values;
    for (const json& v : in) {
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<T>::min() ||
            (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())
                                    : v.get<int64_t>() > static_cast<int64_t>(std::numeric_limits<T>::max()))) {
            error = std::string(name) + ": expected whole numbers from " +
                    std::to_string(std::numeric_limits<T>::min()) + " to " +
                    std::to_string(std::numeric_limits<T>::max());
            return false;
        }
        values.push_back(static_cast<T>(v.get<int64_t>()));
    }
    out = std::move(values);
    return true;
}

}  // namespace

bool ByteListFromJson(std::vector<uint8_t>& out, const json& in, const char* name, std::string& error)
{
    return NumberListFromJson(out, in, name, error);
}

bool IntListFromJson(std::vector<int32_t>& out, const json& in, const char* name, std::string& error)
{
    return NumberListFromJson(out, in, name, error);
}

json StringListToJson(const std::vector<std::string>& list)
{
    json out = json::array();
    for (const std::string& s : list) out.push_back(StringToJson(s));
    return out;
}

bool StringListFromJson(std::vector<std::string>& out, const json& in, const char* name, std::string& error)
{
    if (!in.is_array()) {
        error = std::string(name) + ": expected an array";
        return false;
    }
    // Decoded into scratch first like the number lists; the error gets the list name and index in
    // front, as "name[2]: bad cp932 hex string".
    std::vector<std::string> values(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (!StringFromJson(in[i], values[i], error)) {
            error = std::string(name) + "[" + std::to_string(i) + "]: " + error;
            return false;
        }
    }
    out = std::move(values);
    return true;
}

// A single element becomes a value and a counted field an array of f.count values; strings follow,
// then the record adds its extra items to the same object.
json RecordToJson(const cRecord& rec)
{
    json out = json::object();
    cFieldList list = rec.Fields(DATA_VERSION);
    for (const FieldEntry& f : list.Fields()) {
        if (f.count == 1) {
            out[f.name] = ElementToJson(f, 0);
        } else {
            json arr = json::array();
            for (int32_t i = 0; i < f.count; ++i) arr.push_back(ElementToJson(f, i));
            out[f.name] = std::move(arr);
        }
    }
    for (const StringEntry& s : list.Strings()) out[s.name] = StringToJson(*s.ptr);
    rec.ExtraToJson(out);
    return out;
}

bool RecordFromJson(cRecord& rec, const json& in, std::string& error)
{
    if (!in.is_object()) {
        error = "expected an object";
        return false;
    }
    cFieldList list = rec.Fields(DATA_VERSION);
    std::set<std::string> known;
    for (const FieldEntry& f : list.Fields()) {
        known.insert(f.name);
        auto it = in.find(f.name);
        if (it == in.end()) continue;
        if (f.count == 1) {
            if (!ElementFromJson(f, 0, *it, error)) return false;
            continue;
        }
        // A counted field must come whole, as exactly f.count elements; a shorter array is an
        // error, not a partial update.
        if (!it->is_array() || it->size() != static_cast<size_t>(f.count)) {
            error = std::string(f.name) + ": expected an array of " + std::to_string(f.count);
            return false;
        }
        for (int32_t i = 0; i < f.count; ++i)
            if (!ElementFromJson(f, i, (*it)[static_cast<size_t>(i)], error)) return false;
    }
    for (const StringEntry& s : list.Strings()) {
        known.insert(s.name);
        auto it = in.find(s.name);
        if (it != in.end() && !StringFromJson(*it, *s.ptr, error)) {
            error = std::string(s.name) + ": " + error;
            return false;
        }
    }
    // Keys of the record's own extra items (lists, sub-records).
    json extra = json::object();
    // The record writes its own extras into a scratch object, so an extra key is accepted exactly
    // when ExtraToJson would produce it.
    rec.ExtraToJson(extra);
    // A key that is neither field, string nor extra item fails the whole read, so a misspelled
    // name is caught rather than ignored.
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!known.count(it.key()) && !extra.contains(it.key())) {
            error = "unknown key " + it.key();
            return false;
        }
    }
    // Runs last, after fields and strings are in the record, so its checks can see them.
    return rec.ExtraFromJson(in, error);
}

}  // namespace ulv
