// The record format every data file uses. A record class declares its
// fields and strings once, in file order, with the data version that
// introduced each one (and, for fields that were dropped or changed width,
// the versions in which they are read and thrown away). That one
// description drives reading, writing, clearing, copying and the JSON form.
//
// A file: a 32-bit version word, then the top-level record: a 32-bit field
// count, the fields' bytes packed in order, a 32-bit string count, and each
// string as a 32-bit length (characters + 1) followed, unless empty, by the
// characters and a NUL. Lists and sub-records follow the generic part.
#pragma once

#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace ulv {

constexpr uint32_t DATA_VERSION = 840;
constexpr uint32_t kAnyVersion = std::numeric_limits<uint32_t>::max();

// Version of the file most recently opened for reading, and whether the last
// open failed because the file came from a newer program.
extern uint32_t g_nFileVersion;
extern int g_bNewerFile;
// Carriage returns are removed from every string read (always on in the player).
extern int g_bStripCR;

enum class FieldKind : uint8_t { Signed, Unsigned, Float };

struct FieldEntry {
    const char* name;
    void* ptr;  // first element (a scratch area for a discarded entry)
    int32_t count;
    int8_t size;
    FieldKind kind;
    bool discarded;
};

struct StringEntry {
    const char* name;
    std::string* ptr;
};

template <class T>
struct FieldValue {
    using type = T;
};
template <class T>
    requires std::is_enum_v<T>
struct FieldValue<T> {
    using type = std::underlying_type_t<T>;
};

// The fields and strings of one record for one data version, in file order.
class cFieldList {
public:
    explicit cFieldList(uint32_t version) : m_version(version) {}
    uint32_t Version() const { return m_version; }

    // A scalar or array member, present in files of versions since..until.
    template <class T>
    void Field(const char* name, T& member, uint32_t since = 0, uint32_t until = kAnyVersion)
    {
        if constexpr (std::is_array_v<T>) {
            using E = std::remove_all_extents_t<T>;
            Add<E>(name, &member, static_cast<int32_t>(sizeof(T) / sizeof(E)), since, until);
        } else {
            Add<T>(name, &member, 1, since, until);
        }
    }
    template <class T, size_t N>
    void Field(const char* name, std::array<T, N>& member, uint32_t since = 0, uint32_t until = kAnyVersion)
    {
        Add<T>(name, member.data(), static_cast<int32_t>(N), since, until);
    }
    void String(const char* name, std::string& member, uint32_t since = 0, uint32_t until = kAnyVersion)
    {
        if (In(since, until)) m_strings.push_back({name, &member});
    }
    // Bytes that files of versions since..until carry at this place and that
    // the current record no longer keeps.
    void Discard(const char* name, int size, int count, uint32_t since, uint32_t until);

    const std::vector<FieldEntry>& Fields() const { return m_fields; }
    const std::vector<StringEntry>& Strings() const { return m_strings; }
    // Total bytes of the fields.
    size_t FieldBytes() const;

private:
    bool In(uint32_t since, uint32_t until) const { return m_version >= since && m_version <= until; }

    template <class T>
    void Add(const char* name, void* p, int32_t count, uint32_t since, uint32_t until)
    {
        using V = typename FieldValue<T>::type;
        static_assert(sizeof(V) == 1 || sizeof(V) == 2 || sizeof(V) == 4 || sizeof(V) == 8, "field width");
        static_assert((std::is_integral_v<V> && !std::is_same_v<V, bool>) || std::is_same_v<V, double>,
                      "fields are integers (flags as uint8_t, keeping any byte) or doubles");
        if (!In(since, until)) return;
        FieldKind kind = std::is_same_v<V, double> ? FieldKind::Float
                         : std::is_signed_v<V>       ? FieldKind::Signed
                                                     : FieldKind::Unsigned;
        m_fields.push_back({name, p, count, static_cast<int8_t>(sizeof(V)), kind, false});
    }

    uint32_t m_version;
    std::vector<FieldEntry> m_fields;
    std::vector<StringEntry> m_strings;
    std::deque<std::vector<uint8_t>> m_scratch;
};

// Records nest (a command carries flows that carry commands); a file that
// nests deeper than this is refused rather than followed down the stack.
constexpr int kMaxRecordDepth = 16;

struct cPaletteView;

struct cReadContext {
    uint32_t fileVersion = DATA_VERSION;
    bool stripCR = true;
    int depth = 0;  // records enclosing the one being read
    // The palettes palette entries inherit from while they are read: the
    // common palette and the palette of the stage being read. Null when the
    // reader does not know that palette (a single file in the data tools):
    // references into it are then neither followed nor corrected.
    const cPaletteView* commonPalette = nullptr;
    const cPaletteView* stagePalette = nullptr;
    // The palette entries being read are checked by their container once
    // all its lists are read (their references may point into a list that
    // comes later), not one by one as they are read.
    bool validateLater = false;

    // The context for a record nested one level deeper; false (with a report
    // line) when that would pass kMaxRecordDepth.
    bool Nested(cReadContext& inner) const;
};

// Base class of every record stored in a data file.
class cRecord {
public:
    virtual ~cRecord() = default;

    // Declares the fields and strings of list.Version(), in file order.
    virtual void Describe(cFieldList& list) { (void)list; }
    // Items that follow the generic part (lists, sub-records, raw values).
    virtual bool ReadExtra(ByteReader& r, const cReadContext& ctx);
    virtual void WriteExtra(ByteWriter& w) const;
    virtual void ExtraToJson(nlohmann::json& out) const;
    virtual bool ExtraFromJson(const nlohmann::json& in, std::string& error);

    // Reads the generic part as the file's version lays it out, then the
    // extra items. False when the data are short or inconsistent.
    bool Read(ByteReader& r, const cReadContext& ctx);
    void Write(ByteWriter& w) const;

    // Zeroes every field and empties every string of the current layout
    // (lists and sub-records are left alone).
    void Clear();
    // Copies the fields and strings of another record of the same class.
    void CopyFrom(const cRecord& other);
    void StripCarriageReturns();

    cFieldList Fields(uint32_t version = DATA_VERSION) const;
};

// Why the last read on this thread failed ("truncated at byte 40 of 52",
// "version 841 is newer than this player (840)", "field count 100 at byte
// 4, this record has 4"); empty after a read that succeeded.
const std::string& LastReadProblem();
void SetReadProblem(std::string problem);

// A list of records: a 32-bit count, then each element. The count is checked
// against the bytes that remain before anything is allocated.
template <class T>
bool ReadRecordList(ByteReader& r, const cReadContext& ctx, std::vector<T>& out)
{
    const size_t at = r.Position();
    int32_t n = r.I32();
    if (r.Failed()) return false;
    if (n < 0 || static_cast<uint64_t>(n) * 8 > r.Remaining()) {
        SetReadProblem("list count " + std::to_string(n) + " at byte " + std::to_string(at) + " does not fit the " +
                       std::to_string(r.Remaining()) + " bytes left");
        r.Fail();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    for (T& e : out)
        if (!e.Read(r, ctx)) return false;
    return true;
}

template <class T>
void WriteRecordList(ByteWriter& w, const std::vector<T>& list)
{
    w.I32(static_cast<int32_t>(list.size()));
    for (const T& e : list) e.Write(w);
}

// The fields of the current layout as one packed block, with no counts and
// no strings (files that are a bare structure, such as the key configuration).
bool ReadFieldBlock(cRecord& rec, ByteReader& r);
void WriteFieldBlock(const cRecord& rec, ByteWriter& w);

bool ReadByteVector(ByteReader& r, std::vector<uint8_t>& out);
bool ReadIntVector(ByteReader& r, std::vector<int32_t>& out);
void WriteByteVector(ByteWriter& w, const std::vector<uint8_t>& v);
void WriteIntVector(ByteWriter& w, const std::vector<int32_t>& v);
// A list of strings: a 32-bit count, then each string as the generic part
// stores it (length + 1, characters, NUL).
bool ReadStringList(ByteReader& r, const cReadContext& ctx, std::vector<std::string>& out);
void WriteStringList(ByteWriter& w, const std::vector<std::string>& v);

// The version word at the head of a file. Sets g_nFileVersion and
// g_bNewerFile; false for a file shorter than 4 bytes or from a newer program.
bool ReadFileVersion(ByteReader& r, cReadContext& ctx);

// Whole files. Reading goes into the given (fresh) record; the version word
// is checked first: a file shorter than 4 bytes, or from a newer program
// (g_bNewerFile), is refused.
bool ReadRecordBytes(cRecord& fresh, std::span<const uint8_t> bytes, uint32_t* version = nullptr);
std::vector<uint8_t> WriteRecordBytes(const cRecord& rec);

// Loads a file (a CP932 game path) into `live`: the file is read into a
// fresh object and swapped in only when the whole load succeeded.
bool LoadRecordFile(cRecord& fresh, const std::string& cp932Path, uint32_t* version = nullptr);
template <class T>
bool Load(T& live, const std::string& cp932Path)
{
    T fresh;
    if (!LoadRecordFile(fresh, cp932Path)) return false;
    live = std::move(fresh);
    return true;
}
// The same for a file the player can do without (options, window
// placement, boot choices): a file that is there but cannot be loaded gives
// one report line with the file and its problem, and `live` keeps its
// defaults. False when nothing was loaded.
bool FileExists(const std::string& cp932Path);
void ReportOptionalLoadFailure(const std::string& cp932Path);
template <class T>
bool LoadOptional(T& live, const std::string& cp932Path)
{
    if (Load(live, cp932Path)) return true;
    if (FileExists(cp932Path)) ReportOptionalLoadFailure(cp932Path);
    return false;
}
// Writes at the current version through a temporary file. A failed write
// is reported with its reason (a full disk says so).
bool SaveRecordFile(const cRecord& rec, const std::string& cp932Path);
// The line a save's error message adds when the last write of this thread
// failed because the disk is full ("\nディスクの空き容量が足りません。");
// empty for any other failure.
std::string DiskFullNote();

// "%s の読み込みに失敗しました！" (with the newer-version line when the file
// came from a newer program), to the report and an error box, after a
// report line that names the file and its problem.
void ReportLoadFailure(const std::string& cp932Path);
std::string LoadFailureText(const std::string& cp932Path);
// The report line "path: problem" of the last failed read (none without one).
void ReportReadProblem(const std::string& cp932Path);

}  // namespace ulv
