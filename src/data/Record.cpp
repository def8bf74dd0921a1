/*
 * Serialises records in a generic form. Describe lists a record's fixed-size fields and strings
 * for a file version. Read takes an int32 field count, the raw bytes of that many fields, an int32
 * string count and the strings, then the subclass's ReadExtra. Write does the same at DATA_VERSION
 * and then calls WriteExtra. A record file is a uint32 version followed by one record. Failures
 * leave a reason in a per-thread problem text, and the newer-file flag shapes the message shown
 * for a failed load.
 */
#include "data/Record.h"

#include "core/Report.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace ulv {

// Set by every ReadFileVersion, so it describes the last file opened, not any particular record.
uint32_t g_nFileVersion = 0;
// Reset at the start of each LoadRecordFile and set when the version is above DATA_VERSION;
// LoadFailureText reads it.
int g_bNewerFile = 0;
int g_bStripCR = 1;

namespace {

// One string in the generic form: length + 1, then the characters and a NUL.
bool ReadOneString(ByteReader& r, std::string& s)
{
    int32_t len = r.I32();
    // The length counts the closing NUL, so a length below 1 cannot occur in a valid file.
    if (r.Failed() || len < 1) {
        r.Fail();
        return false;
    }
    // Length 1 is an empty string; WriteOneString writes no bytes after it.
    if (len == 1) {
        s.clear();
        return true;
    }
    s = r.String(static_cast<uint64_t>(len));  // checked against the bytes left first
    if (r.Failed()) return false;
    // Keeps the text up to the first NUL. Example: length 4 with "abc" and a NUL gives "abc".
    s.resize(std::min(s.find('\0'), s.size()));
    return true;
}

void WriteOneString(ByteWriter& w, std::string_view s)
{
    // Text after an embedded NUL is dropped, so the written length always matches what
    // ReadOneString keeps.
    s = s.substr(0, std::min(s.find('\0'), s.size()));
    w.I32(static_cast<int32_t>(s.size() + 1));
    if (!s.empty()) {
        w.Bytes(s);
        w.U8(0);
    }
}

}  // namespace

void cFieldList::Discard(const char* name, int size, int count, uint32_t since, uint32_t until)
{
    // Fields outside the version range take no room in the list. Those inside it get scratch
    // storage, so their bytes are read and thrown away while the positions of later fields stay
    // correct.
    if (!In(since, until)) return;
    m_scratch.emplace_back(static_cast<size_t>(size) * static_cast<size_t>(count));
    m_fields.push_back({name, m_scratch.back().data(), count, static_cast<int8_t>(size), FieldKind::Signed, true});
}

size_t cFieldList::FieldBytes() const
{
    size_t n = 0;
    for (const FieldEntry& f : m_fields) n += static_cast<size_t>(f.size) * static_cast<size_t>(f.count);
    return n;
}

bool cReadContext::Nested(cReadContext& inner) const
{
    inner = *this;
    inner.depth = depth + 1;
    // Every nested read goes through here, so deeply nested data in a file cannot recurse without
    // limit.
    if (inner.depth <= kMaxRecordDepth) return true;
    Report("records nested deeper than %d levels: the file is refused", kMaxRecordDepth);
    return false;
}

bool cRecord::ReadExtra(ByteReader&, const cReadContext&)
{
    return true;
}

void cRecord::WriteExtra(ByteWriter&) const {}

void cRecord::ExtraToJson(nlohmann::json&) const {}

bool cRecord::ExtraFromJson(const nlohmann::json&, std::string&)
{
    return true;
}

cFieldList cRecord::Fields(uint32_t version) const
{
    cFieldList list(version);
    // Describe only records member addresses into the list; the cast lets a const record build its
    // list.
    const_cast<cRecord*>(this)->Describe(list);
    return list;
}

bool cRecord::Read(ByteReader& r, const cReadContext& ctx)
{
    cFieldList list = Fields(ctx.fileVersion);
    const auto& fields = list.Fields();
    int32_t n = r.I32();
    if (r.Failed()) return false;
    if (n < 0 || static_cast<size_t>(n) > fields.size()) {
        // More fields than this version has: a corrupt file. Nothing outside
        // the record's own members is ever written; the load fails with the
        // reason, and the caller decides what a failed load means.
        SetReadProblem(Format("field count %d at byte %zu, this record has %zu", n, r.Position() - 4, fields.size()));
        r.Fail();
        return false;
    }
    // A count below the record's own field count is accepted: an older file with 3 of 5 fields
    // fills the first three, and the last two keep their current values.
    for (int32_t i = 0; i < n; ++i) {
        const FieldEntry& f = fields[static_cast<size_t>(i)];
        if (!r.ReadBytes(f.ptr, static_cast<size_t>(f.size) * static_cast<size_t>(f.count))) return false;
    }
    const auto& strings = list.Strings();
    int32_t m = r.I32();
    if (r.Failed()) return false;
    if (m < 0 || static_cast<size_t>(m) > strings.size()) {
        SetReadProblem(Format("string count %d at byte %zu, this record has %zu", m, r.Position() - 4, strings.size()));
        r.Fail();
        return false;
    }
    for (int32_t j = 0; j < m; ++j)
        if (!ReadOneString(r, *strings[static_cast<size_t>(j)].ptr)) return false;
    // Runs before ReadExtra, so subclass code sees strings without carriage returns.
    if (ctx.stripCR) StripCarriageReturns();
    return ReadExtra(r, ctx) && !r.Failed();
}

void cRecord::Write(ByteWriter& w) const
{
    // Writing always uses the current version's list, so an older file is rewritten in the current
    // layout.
    cFieldList list = Fields(DATA_VERSION);
    w.I32(static_cast<int32_t>(list.Fields().size()));
    for (const FieldEntry& f : list.Fields()) w.Bytes(f.ptr, static_cast<size_t>(f.size) * static_cast<size_t>(f.count));
    w.I32(static_cast<int32_t>(list.Strings().size()));
    for (const StringEntry& e : list.Strings()) WriteOneString(w, *e.ptr);
    WriteExtra(w);
}

void cRecord::Clear()
{
    cFieldList list = Fields(DATA_VERSION);
    for (const FieldEntry& f : list.Fields())
        std::fill_n(static_cast<uint8_t*>(f.ptr), static_cast<size_t>(f.size) * static_cast<size_t>(f.count), 0);
    for (const StringEntry& e : list.Strings()) e.ptr->clear();
}

void cRecord::CopyFrom(const cRecord& other)
{
    cFieldList mine = Fields(DATA_VERSION);
    cFieldList theirs = other.Fields(DATA_VERSION);
    // Fields are paired by position, and each pair copies only as many bytes as the smaller of the
    // two holds; extra fields or strings on either side are left alone.
    size_t nf = std::min(mine.Fields().size(), theirs.Fields().size());
    for (size_t i = 0; i < nf; ++i) {
        const FieldEntry& a = mine.Fields()[i];
        const FieldEntry& b = theirs.Fields()[i];
        size_t bytes = std::min(static_cast<size_t>(a.size) * static_cast<size_t>(a.count),
                                static_cast<size_t>(b.size) * static_cast<size_t>(b.count));
        std::copy_n(static_cast<const uint8_t*>(b.ptr), bytes, static_cast<uint8_t*>(a.ptr));
    }
    size_t ns = std::min(mine.Strings().size(), theirs.Strings().size());
    for (size_t i = 0; i < ns; ++i) *mine.Strings()[i].ptr = *theirs.Strings()[i].ptr;
}

void cRecord::StripCarriageReturns()
{
    cFieldList list = Fields(DATA_VERSION);
    for (const StringEntry& e : list.Strings()) std::erase(*e.ptr, '\r');
}

bool ReadFieldBlock(cRecord& rec, ByteReader& r)
{
    cFieldList list = rec.Fields(DATA_VERSION);
    // The whole block is checked against the bytes left first, so a short input changes no field.
    if (!r.Need(list.FieldBytes())) return false;
    for (const FieldEntry& f : list.Fields())
        r.ReadBytes(f.ptr, static_cast<size_t>(f.size) * static_cast<size_t>(f.count));
    return !r.Failed();
}

void WriteFieldBlock(const cRecord& rec, ByteWriter& w)
{
    cFieldList list = rec.Fields(DATA_VERSION);
    for (const FieldEntry& f : list.Fields()) w.Bytes(f.ptr, static_cast<size_t>(f.size) * static_cast<size_t>(f.count));
}

bool ReadByteVector(ByteReader& r, std::vector<uint8_t>& out)
{
    int32_t n = r.I32();
    // Need is checked before resize, so a huge count in a damaged file cannot force a large
    // allocation.
    if (r.Failed() || n < 0 || !r.Need(static_cast<uint64_t>(n))) {
        r.Fail();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    return r.ReadBytes(out.data(), out.size());
}

bool ReadIntVector(ByteReader& r, std::vector<int32_t>& out)
{
    int32_t n = r.I32();
    if (r.Failed() || n < 0 || !r.Need(static_cast<uint64_t>(n) * 4)) {
        r.Fail();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    for (int32_t& v : out) v = r.I32();
    return !r.Failed();
}

void WriteByteVector(ByteWriter& w, const std::vector<uint8_t>& v)
{
    w.I32(static_cast<int32_t>(v.size()));
    w.Bytes(v.data(), v.size());
}

void WriteIntVector(ByteWriter& w, const std::vector<int32_t>& v)
{
    w.I32(static_cast<int32_t>(v.size()));
    for (int32_t x : v) w.I32(x);
}

bool ReadStringList(ByteReader& r, const cReadContext& ctx, std::vector<std::string>& out)
{
    int32_t n = r.I32();
    // Each string takes at least its 4-byte length, so n strings need at least 4n bytes. Example:
    // a count of 1000000 needs 4000000 bytes left before anything is allocated.
    if (r.Failed() || n < 0 || !r.Need(static_cast<uint64_t>(n) * 4)) {
        r.Fail();
        return false;
    }
    out.assign(static_cast<size_t>(n), std::string());
    for (std::string& s : out) {
        if (!ReadOneString(r, s)) return false;
        if (ctx.stripCR) std::erase(s, '\r');
    }
    return true;
}

void WriteStringList(ByteWriter& w, const std::vector<std::string>& v)
{
    w.I32(static_cast<int32_t>(v.size()));
    for (const std::string& s : v) WriteOneString(w, s);
}

bool ReadFileVersion(ByteReader& r, cReadContext& ctx)
{
    if (r.Remaining() < 4) {
        r.Fail();
        return false;
    }
    uint32_t v = r.U32();
    // The version is stored even when it is refused, so callers can report it.
    g_nFileVersion = v;
    ctx.fileVersion = v;
    ctx.stripCR = g_bStripCR != 0;
    if (v > DATA_VERSION) {
        g_bNewerFile = 1;
        SetReadProblem(Format("version %u is newer than this player (%u)", v, static_cast<unsigned>(DATA_VERSION)));
        return false;
    }
    g_bNewerFile = 0;
    return true;
}

bool ReadRecordBytes(cRecord& fresh, std::span<const uint8_t> bytes, uint32_t* version)
{
    SetReadProblem({});
    ByteReader r(bytes);
    cReadContext ctx;
    bool opened = ReadFileVersion(r, ctx);
    // Reported whenever four bytes were present, even for a refused newer version.
    if (version && bytes.size() >= 4) *version = ctx.fileVersion;
    if (opened && fresh.Read(r, ctx) && !r.Failed()) return true;
    // A specific reason set during the read is kept; only otherwise does the position decide
    // between truncation and damage.
    if (LastReadProblem().empty()) {
        if (r.Failed()) SetReadProblem(Format("truncated at byte %zu of %zu", r.Position(), bytes.size()));
        else SetReadProblem("damaged contents");
    }
    return false;
}

namespace {
// Per thread, so reads on different threads do not overwrite each other's reasons.
thread_local std::string t_readProblem;
}

const std::string& LastReadProblem() { return t_readProblem; }

void SetReadProblem(std::string problem) { t_readProblem = std::move(problem); }

std::vector<uint8_t> WriteRecordBytes(const cRecord& rec)
{
    ByteWriter w;
    w.U32(DATA_VERSION);
    rec.Write(w);
    return std::move(w.Data());
}

bool LoadRecordFile(cRecord& fresh, const std::string& cp932Path, uint32_t* version)
{
    std::vector<uint8_t> bytes;
    // Cleared here so that a newer-file refusal earlier cannot change the message for this load.
    g_bNewerFile = 0;
    if (cp932Path.empty() || !ReadWholeFile(ResolvePath(cp932Path), bytes)) {
        SetReadProblem(cp932Path.empty() ? "missing or unreadable" : ReadErrorText());
        return false;
    }
    return ReadRecordBytes(fresh, bytes, version);
}

bool SaveRecordFile(const cRecord& rec, const std::string& cp932Path)
{
    // WriteFileAtomic writes through a temporary file, so a failed save leaves the previous file
    // in place.
    if (WriteFileAtomic(ResolvePath(cp932Path), WriteRecordBytes(rec))) return true;
    // The reason goes with the file: a full disk is no damaged save.
    Report("%s: not written: %s", Cp932ToUtf8(cp932Path).c_str(), WriteErrorText(LastWriteError()).c_str());
    return false;
}

std::string DiskFullNote()
{
    // Empty unless the last write error counts as a full disk; the text starts with a newline,
    // ready to append.
    return IsDiskFull(LastWriteError()) ? "\nディスクの空き容量が足りません。" : "";
}

std::string LoadFailureText(const std::string& cp932Path)
{
    std::string path = Cp932ToUtf8(cp932Path);
    if (g_bNewerFile)
        return Format("%s の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。", path.c_str());
    return Format("%s の読み込みに失敗しました！", path.c_str());
}

bool FileExists(const std::string& cp932Path)
{
    struct stat st {};
    // stat on the resolved path; an empty path is never looked up.
    return !cp932Path.empty() && ::stat(ResolvePath(cp932Path).c_str(), &st) == 0;
}

void ReportOptionalLoadFailure(const std::string& cp932Path)
{
    Report("%s could not be loaded (%s): its defaults are used", Cp932ToUtf8(cp932Path).c_str(),
           LastReadProblem().c_str());
}

void ReportReadProblem(const std::string& cp932Path)
{
    if (!LastReadProblem().empty()) Report("%s: %s", Cp932ToUtf8(cp932Path).c_str(), LastReadProblem().c_str());
}

void ReportLoadFailure(const std::string& cp932Path)
{
    // The detailed reason goes to the report before the player-facing error.
    ReportReadProblem(cp932Path);
    ReportError("%s", LoadFailureText(cp932Path).c_str());
}

}  // namespace ulv
