/*
 * Checks Ogg Vorbis files before decoding. CleanVorbisStream feeds the file in chunks to libogg's
 * sync layer and hands each page to LinkCleaner. LinkCleaner keeps or drops the page for its link,
 * copies kept pages into the output and reassembles the first three packets of each link. Those
 * packets go to CheckIdentification, to a test that the comment header is there, and to
 * CheckVorbisSetup. CheckVorbisSetup's BitReader walks codebooks, time entries, floors, residues,
 * mappings and modes in stream order, checking each against counts read before it. The first
 * problem found stops everything and comes back as a sentence.
 */
#include "platform/VorbisHeaders.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ulv {

namespace {

// Reads the packet's bits from the least significant end of each byte, as
// Vorbis packs them. Reading past the end marks the reader as overrun.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    // Bit i of the result is the i-th bit read, so Read(3) over the byte 0b00000110 yields 6. Once
    // the reader is overrun, every later call returns 0, so callers can read a whole group and
    // test Overrun once.
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            if (m_pos >= m_bytes.size() * 8) {
                m_overrun = true;
                return 0;
            }
            if ((m_bytes[m_pos / 8] >> (m_pos % 8)) & 1) value |= uint32_t{1} << i;
            ++m_pos;
        }
        return value;
    }
    bool Overrun() const { return m_overrun; }
    // Used to refuse a count that the remaining bits cannot hold before looping over it.
    uint64_t BitsLeft() const { return m_bytes.size() * 8 - std::min<uint64_t>(m_pos, m_bytes.size() * 8); }

private:
    std::span<const uint8_t> m_bytes;
    uint64_t m_pos = 0;
    bool m_overrun = false;
};

// The number of bits needed to hold v: 0 for 0, 3 for 5 and 4 for 8.
int ILog(uint32_t v)
{
    int bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

// Keeps only what later sections check: dim and entries for size rules, and lookupType for whether
// the book carries vector values.
struct Codebook {
    uint32_t dim = 0;
    uint32_t entries = 0;
    uint32_t lookupType = 0;
};

// The largest r with r^dim <= entries (the value count of a lookup type 1
// book).
uint64_t Lookup1Values(uint32_t entries, uint32_t dim)
{
    // Tests r^dim <= entries and stops before the product could pass entries, so the
    // multiplication never overflows.
    auto fits = [&](uint64_t r) {
        uint64_t acc = 1;
        for (uint32_t i = 0; i < dim; ++i) {
            if (acc > entries / r) return false;
            acc *= r;
        }
        return acc <= entries;
    };
    // Binary search over 1..entries, with mid rounded up so that lo = mid always moves. For
    // entries 10 and dim 2: mid 6 fails so hi is 5, mid 3 fits so lo is 3, mid 4 fails so hi is 3,
    // and the result is 3.
    uint64_t lo = 1, hi = entries;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Whether the code lengths (0 = unused entry) make a Huffman tree the
// decoder accepts: every used code can be assigned in entry order and the
// tree is complete, except for a book of a single one-bit code. This is the
// assignment the decoding library makes; a book it refuses leaves it with
// tables it would later decode through.
bool CompleteHuffmanTree(const std::vector<uint8_t>& lengths)
{
    // marker[j] is the next unused code of j bits; marker[0] is never used.
    uint32_t marker[33] = {};
    long count = 0;
    for (uint8_t length : lengths) {
        if (length == 0) continue;
        uint32_t entry = marker[length];
        // A next code that needs more than `length` bits means every code of that length is taken.
        if (length < 32 && (entry >> length)) return false;  // over-full
        ++count;
        // Updates the markers of this length and of shorter ones, so that none of them can hand
        // out a prefix of the code just taken.
        for (int j = length; j > 0; --j) {
            if (marker[j] & 1) {
                if (j == 1)
                    ++marker[1];
                else
                    marker[j] = marker[j - 1] << 1;
                break;
            }
            ++marker[j];
        }
        // Longer markers that extended the taken code are moved past it, so no later code starts
        // with it.
        for (int j = length + 1; j < 33; ++j) {
            if ((marker[j] >> 1) != entry) break;
            entry = marker[j];
            marker[j] = marker[j - 1] << 1;
        }
    }
    // A lone one-bit code leaves marker[1] at 1 and marker[2] at 2. The low-bit test below would
    // call that under-full, so this case is let through first.
    if (count == 1 && marker[2] == 2) return true;
    // In a complete tree each marker has moved to 2^i, so its low i bits are clear; for example,
    // two one-bit codes leave marker[1] at 2 and marker[2] at 4. A set low bit is a code that was
    // never handed out.
    for (int i = 1; i < 33; ++i)
        if (marker[i] & (0xffffffffu >> (32 - i))) return false;  // under-full
    return true;
}

std::string ReadCodebook(BitReader& br, int index, Codebook& book)
{
    const std::string name = "codebook " + std::to_string(index);
    // A mismatch stops the walk, since the fields after it could not be located.
    if (br.Read(24) != 0x564342) return name + " has no sync pattern";
    book.dim = br.Read(16);
    book.entries = br.Read(24);
    if (br.Overrun()) return name + " is cut short";
    // Keeps dim × entries under 2^24. Dim 16 (5 bits) with 2^20 entries (21 bits) sums to 26 and
    // is refused. This also bounds the lengths vector and the value counts below.
    if (ILog(book.dim) + ILog(book.entries) > 24) return name + " is too large";
    std::vector<uint8_t> lengths(book.entries, 0);
    // Every entry costs at least one bit, so a count the packet cannot
    // hold is refused before it is walked.
    if (br.Read(1)) {  // ordered
        // Ordered lengths: each run gives how many entries take the current length, read in as
        // many bits as the remaining entries need, and the length rises by one per run.
        uint32_t length = br.Read(5) + 1;
        uint32_t current = 0;
        while (current < book.entries) {
            uint32_t number = br.Read(ILog(book.entries - current));
            if (br.Overrun()) return name + " is cut short";
            // A run of zero entries still raises the length, so the limit of 32 also ends the
            // loop.
            if (length > 32 || number > book.entries - current) return name + " has bad code lengths";
            std::fill_n(lengths.begin() + current, number, static_cast<uint8_t>(length));
            current += number;
            ++length;
        }
    } else {
        const bool sparse = br.Read(1) != 0;
        if (br.BitsLeft() < book.entries) return name + " is cut short";
        for (uint32_t i = 0; i < book.entries; ++i) {
            // In a sparse book, an entry whose flag is 0 keeps length 0, which marks it as unused.
            if (sparse && !br.Read(1)) continue;
            lengths[i] = static_cast<uint8_t>(br.Read(5) + 1);
        }
        if (br.Overrun()) return name + " is cut short";
    }
    book.lookupType = br.Read(4);
    if (book.lookupType > 2) return name + " has an unknown lookup type";
    // Lookup types 1 and 2 carry vector values, preceded by the 32-bit minimum and delta, a 4-bit
    // value width and a sequence flag.
    if (book.lookupType != 0) {
        br.Read(32);
        br.Read(32);
        const uint32_t valueBits = br.Read(4) + 1;
        br.Read(1);
        if (book.dim < 1) return name + " has no dimensions";
        // Type 1 stores values shared across dimensions, and type 2 stores one value per dimension
        // of each entry; 10 entries of dim 2 hold 3 or 20 values.
        const uint64_t values = book.lookupType == 1 ? Lookup1Values(book.entries, book.dim)
                                                     : uint64_t{book.entries} * book.dim;
        // Checked before the loop, so a huge count is refused without reading it bit by bit; dim ×
        // entries under 2^24 and a width of at most 16 bits keep the product far from overflow.
        if (values * valueBits > br.BitsLeft()) return name + " is cut short";
        for (uint64_t i = 0; i < values; ++i) br.Read(static_cast<int>(valueBits));
    }
    if (br.Overrun()) return name + " is cut short";
    // Tested last, once the whole book is known to lie inside the packet.
    if (!CompleteHuffmanTree(lengths)) return name + " has an impossible Huffman tree";
    return {};
}

// A book that decodes vectors: it must exist, carry values and have at
// least one dimension.
std::string CheckVectorBook(const std::vector<Codebook>& books, uint32_t index, const std::string& user)
{
    if (index >= books.size()) return user + " names codebook " + std::to_string(index) + ", which is not there";
    const Codebook& b = books[index];
    // lookupType 0 means the book has no vector values to decode with.
    if (b.lookupType == 0 || b.dim < 1)
        return user + " decodes vectors with codebook " + std::to_string(index) + ", which has none";
    return {};
}

std::string ReadFloor(BitReader& br, int index, const std::vector<Codebook>& books)
{
    const std::string name = "floor " + std::to_string(index);
    // Type 0 fields in order: order, rate, bark map size, amplitude bits and offset, then 1 to 16
    // book numbers.
    const uint32_t type = br.Read(16);
    if (type == 0) {
        const uint32_t order = br.Read(8);
        const uint32_t rate = br.Read(16);
        const uint32_t barkMap = br.Read(16);
        br.Read(6);
        br.Read(8);
        const uint32_t bookCount = br.Read(4) + 1;
        if (order < 1 || rate < 1 || barkMap < 1) return name + " has a zero order, rate or bark map size";
        for (uint32_t i = 0; i < bookCount; ++i) {
            std::string problem = CheckVectorBook(books, br.Read(8), name);
            if (!problem.empty()) return problem;
        }
        return br.Overrun() ? name + " is cut short" : std::string();
    }
    if (type != 1) return name + " has an unknown type";
    // Up to 31 partitions, each naming one of up to 16 classes; the class count is one more than
    // the largest class named, so classes 0, 3, 1 give 4.
    const uint32_t partitions = br.Read(5);
    std::vector<uint32_t> partitionClass(partitions);
    uint32_t classes = 0;
    for (auto& c : partitionClass) {
        c = br.Read(4);
        classes = std::max(classes, c + 1);
    }
    std::vector<uint32_t> classDim(classes);
    for (uint32_t c = 0; c < classes; ++c) {
        // Each class has 1 to 8 dimensions and 0 to 3 subclass bits. With subclasses a master book
        // is named, then 2^subclasses subclass books are read.
        classDim[c] = br.Read(3) + 1;
        const uint32_t subclasses = br.Read(2);
        if (subclasses && br.Read(8) >= books.size()) return name + " names a codebook that is not there";
        for (uint32_t k = 0; k < (1u << subclasses); ++k) {
            const uint32_t book = br.Read(8);
            if (book > books.size()) return name + " names a codebook that is not there";
        }
    }
    br.Read(2);
    const uint32_t rangeBits = br.Read(4);
    // Starts with the fixed end points 0 and 2^rangeBits; each partition then adds its class's
    // dimension count of points, rangeBits bits each.
    std::vector<uint32_t> xs = {0, 1u << rangeBits};
    for (uint32_t c : partitionClass) {
        // At most 63 points besides the two end points, tested before reading so the vector stays
        // bounded.
        if (xs.size() - 2 + classDim[c] > 63) return name + " has too many points";
        for (uint32_t k = 0; k < classDim[c]; ++k) xs.push_back(br.Read(static_cast<int>(rangeBits)));
    }
    if (br.Overrun()) return name + " is cut short";
    std::sort(xs.begin(), xs.end());
    // Sorting first lets adjacent_find catch a repeat anywhere, including a point equal to 0 or
    // 2^rangeBits.
    if (std::adjacent_find(xs.begin(), xs.end()) != xs.end()) return name + " repeats a point";
    return {};
}

std::string ReadResidue(BitReader& br, int index, const std::vector<Codebook>& books)
{
    const std::string name = "residue " + std::to_string(index);
    // Types 0 to 2, followed by begin, end and partition size, 24 bits each and not checked here.
    if (br.Read(16) > 2) return name + " has an unknown type";
    br.Read(24);
    br.Read(24);
    br.Read(24);
    // 1 to 64 classifications. Each cascade word is 3 low bits, plus 5 high bits when the flag is
    // set, and each set bit is followed by one book number.
    const uint32_t classifications = br.Read(6) + 1;
    const uint32_t classBook = br.Read(8);
    std::vector<uint32_t> cascade(classifications);
    for (auto& c : cascade) {
        c = br.Read(3);
        if (br.Read(1)) c |= br.Read(5) << 3;
    }
    for (uint32_t c : cascade) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!(c & (1u << bit))) continue;
            std::string problem = CheckVectorBook(books, br.Read(8), name);
            if (!problem.empty()) return problem;
        }
    }
    if (br.Overrun()) return name + " is cut short";
    if (classBook >= books.size()) return name + " names a codebook that is not there";
    // The phrase book names one classification per dimension in each of
    // its entries: it must have dimensions and enough entries for them all.
    const Codebook& phrase = books[classBook];
    if (phrase.dim < 1) return name + " has a phrase book without dimensions";
    // The loop stops as soon as classifications^dim passes the entries. With at most 64
    // classifications and fewer than 2^24 entries the product cannot overflow; for example, 4
    // classifications and dim 3 need at least 64 entries.
    uint64_t partitionValues = 1;
    for (uint32_t d = 0; d < phrase.dim; ++d) {
        partitionValues *= classifications;
        if (partitionValues > phrase.entries) return name + " has a phrase book too small for its classes";
    }
    return {};
}

std::string ReadMapping(BitReader& br, int index, int channels, uint32_t floors, uint32_t residues)
{
    const std::string name = "mapping " + std::to_string(index);
    if (br.Read(16) != 0) return name + " has an unknown type";
    // One submap unless the flag bit is set, which gives 1 to 16.
    const uint32_t submaps = br.Read(1) ? br.Read(4) + 1 : 1;
    if (br.Read(1)) {
        const uint32_t steps = br.Read(8) + 1;
        // Channel numbers take ILog(channels - 1) bits: 1 for stereo and 0 for mono. In a mono
        // stream every step reads magnitude 0 and angle 0 and is refused as equal.
        const int bits = ILog(static_cast<uint32_t>(channels - 1));
        for (uint32_t i = 0; i < steps; ++i) {
            const uint32_t magnitude = br.Read(bits);
            const uint32_t angle = br.Read(bits);
            if (magnitude == angle || magnitude >= static_cast<uint32_t>(channels) ||
                angle >= static_cast<uint32_t>(channels))
                return name + " couples channels that are not there";
        }
    }
    if (br.Read(2) != 0) return name + " has reserved bits set";
    // With one submap every channel uses it, and no per-channel numbers are stored.
    if (submaps > 1) {
        for (int c = 0; c < channels; ++c)
            if (br.Read(4) >= submaps) return name + " names a submap that is not there";
    }
    for (uint32_t i = 0; i < submaps; ++i) {
        // Each submap has an unused 8-bit time slot, then a floor and a residue number checked
        // against the counts read earlier.
        br.Read(8);
        if (br.Read(8) >= floors) return name + " names a floor that is not there";
        if (br.Read(8) >= residues) return name + " names a residue that is not there";
    }
    return br.Overrun() ? name + " is cut short" : std::string();
}

// The identification header: the channel count the setup needs, or an
// error.
std::string CheckIdentification(std::span<const uint8_t> packet, int& channels)
{
    BitReader br(packet);
    // The type byte and the six letters were matched by the caller; these reads only skip them to
    // reach the version.
    br.Read(8);
    for (int i = 0; i < 6; ++i) br.Read(8);
    if (br.Read(32) != 0) return "the stream is of an unknown Vorbis version";
    // Written even when a later check fails; CheckVorbisSetup needs it for the coupling and submap
    // checks.
    channels = static_cast<int>(br.Read(8));
    const uint32_t rate = br.Read(32);
    // Maximum, nominal and minimum bitrates, which are not checked.
    br.Read(32);
    br.Read(32);
    br.Read(32);
    // Block sizes are 4-bit exponents, so 8 and 11 give 256 and 2048.
    const uint32_t small = 1u << br.Read(4);
    const uint32_t large = 1u << br.Read(4);
    // The final bit is the framing flag, which must be 1.
    if (br.Read(1) != 1 || br.Overrun()) return "the identification header is damaged";
    if (channels < 1 || rate < 1) return "the stream has no channels or no rate";
    if (small < 64 || large < small || large > 8192) return "the stream's block sizes are out of range";
    return {};
}

bool IsVorbisHeader(std::span<const uint8_t> packet, uint8_t type)
{
    // A header packet starts with its type byte and the six letters "vorbis", so it is at least 7
    // bytes long.
    return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

}  // namespace

// Sections are walked in stream order because each is checked against counts read before it: books
// for floors and residues, floor and residue counts for mappings, and the mapping count for modes.
std::string CheckVorbisSetup(std::span<const uint8_t> packet, int channels)
{
    if (!IsVorbisHeader(packet, 5)) return "the setup header is missing";
    BitReader br(packet.subspan(7));
    // Counts are stored minus one, so 8 bits give 1 to 256 books and 6 bits give 1 to 64 entries
    // in each later section.
    const uint32_t bookCount = br.Read(8) + 1;
    std::vector<Codebook> books(bookCount);
    for (uint32_t i = 0; i < bookCount; ++i) {
        std::string problem = ReadCodebook(br, static_cast<int>(i), books[i]);
        if (!problem.empty()) return "the setup header's " + problem;
    }
    const uint32_t timeCount = br.Read(6) + 1;
    for (uint32_t i = 0; i < timeCount; ++i)
        if (br.Read(16) != 0) return "the setup header has a time domain transform";
    const uint32_t floorCount = br.Read(6) + 1;
    for (uint32_t i = 0; i < floorCount; ++i) {
        std::string problem = ReadFloor(br, static_cast<int>(i), books);
        if (!problem.empty()) return "the setup header's " + problem;
    }
    const uint32_t residueCount = br.Read(6) + 1;
    for (uint32_t i = 0; i < residueCount; ++i) {
        std::string problem = ReadResidue(br, static_cast<int>(i), books);
        if (!problem.empty()) return "the setup header's " + problem;
    }
    const uint32_t mappingCount = br.Read(6) + 1;
    for (uint32_t i = 0; i < mappingCount; ++i) {
        std::string problem = ReadMapping(br, static_cast<int>(i), channels, floorCount, residueCount);
        if (!problem.empty()) return "the setup header's " + problem;
    }
    const uint32_t modeCount = br.Read(6) + 1;
    for (uint32_t i = 0; i < modeCount; ++i) {
        // Each mode is a block flag, a window type and a transform type (both must be 0), then a
        // mapping number.
        br.Read(1);
        if (br.Read(16) != 0 || br.Read(16) != 0) return "the setup header's mode " + std::to_string(i) + " is of an unknown kind";
        if (br.Read(8) >= mappingCount) return "the setup header's mode " + std::to_string(i) + " names a mapping that is not there";
    }
    // Besides the final framing bit, this catches an overrun anywhere in the mode section.
    if (br.Read(1) != 1 || br.Overrun()) return "the setup header is cut short";
    return {};
}

namespace {

// Builds the stream the decoding library is given, one link at a time.
class LinkCleaner {
public:
    // Kept pages are written into `out`, which must outlive the cleaner.
    explicit LinkCleaner(std::vector<uint8_t>& out) : m_out(out) {}
    ~LinkCleaner()
    {
        // m_headers is set up only once a link has started.
        if (m_open) ogg_stream_clear(&m_headers);
    }

    std::string Page(const ogg_page& page)
    {
        const long serial = ogg_page_serialno(&page);
        const long sequence = ogg_page_pageno(&page);
        const int64_t granule = ogg_page_granulepos(&page);
        // A beginning-of-stream page closes the current link, which is dropped if its headers were
        // not all seen.
        if (ogg_page_bos(&page)) {
            EndLink();
            // A link that reuses the serial number of the one before it
            // would read as part of it.
            if (m_hadLink && serial == m_lastSerial) return {};
            StartLink(serial, sequence);
        } else if (!m_inLink || serial != m_serial) {
            return {};  // a page of no link being read, or of another stream
        } else if (sequence < m_nextSequence || (granule != -1 && (granule < 0 || granule < m_granule))) {
            return {};  // a page given again, or one that goes back in time
        }
        // Later pages need at least the next sequence number, so a gap passes but a repeat does
        // not.
        m_nextSequence = sequence + 1;
        if (granule != -1) m_granule = granule;
        // Pages are kept whole, header then body, so the output is itself an Ogg stream.
        Append(page);
        // Headers may end the link for a stream of another codec; later pages of its serial then
        // fall into the no-link case.
        std::string problem = Headers(page);
        if (!problem.empty()) return problem;
        // After an end-of-stream page, later pages of the same serial are dropped.
        if (ogg_page_eos(&page)) EndLink();
        return {};
    }

    // Must run after the last page, so that a link still lacking its three headers is cut from the
    // output.
    void Finish() { EndLink(); }

private:
    void StartLink(long serial, long sequence)
    {
        m_inLink = true;
        m_hadLink = true;
        m_serial = m_lastSerial = serial;
        m_nextSequence = sequence;
        m_granule = 0;
        // The output offset of the link's first page, where EndLink cuts back to.
        m_linkStart = m_out.size();
        m_packets = 0;
        // Each link gets a fresh stream state for its serial, so packets of the previous link
        // cannot mix in.
        if (m_open) ogg_stream_clear(&m_headers);
        ogg_stream_init(&m_headers, static_cast<int>(serial));
        m_open = true;
    }

    // A link is kept only when its three headers came whole; a stream of
    // another codec is left out.
    void EndLink()
    {
        if (m_inLink && m_packets < 3) m_out.resize(m_linkStart);
        m_inLink = false;
    }

    void Append(const ogg_page& page)
    {
        m_out.insert(m_out.end(), page.header, page.header + page.header_len);
        m_out.insert(m_out.end(), page.body, page.body + page.body_len);
    }

    std::string Headers(const ogg_page& page)
    {
        // Once the three headers are in, later pages are copied without being parsed.
        if (m_packets >= 3) return {};
        ogg_stream_pagein(&m_headers, const_cast<ogg_page*>(&page));
        ogg_packet packet;
        // A page can hold several header packets and a packet can span pages; packetout returns 0
        // until a packet is complete.
        while (m_packets < 3 && m_inLink && ogg_stream_packetout(&m_headers, &packet) > 0) {
            std::span<const uint8_t> bytes(packet.packet, static_cast<size_t>(packet.bytes));
            std::string problem;
            if (m_packets == 0) {
                // A first packet that is not a Vorbis identification header marks another codec:
                // the link ends, its pages are removed, and no error is returned.
                if (!IsVorbisHeader(bytes, 1)) {
                    EndLink();
                    return {};
                }
                // Stores the channel count the setup check needs two packets later.
                problem = CheckIdentification(bytes, m_channels);
            } else if (m_packets == 1) {
                if (!IsVorbisHeader(bytes, 3)) problem = "the comment header is missing";
            } else {
                problem = CheckVorbisSetup(bytes, m_channels);
            }
            if (!problem.empty()) return problem;
            ++m_packets;
        }
        return {};
    }

    std::vector<uint8_t>& m_out;
    ogg_stream_state m_headers{};
    bool m_open = false;
    bool m_inLink = false;
    bool m_hadLink = false;
    long m_serial = 0, m_lastSerial = 0;
    // The lowest sequence number the next page of this link may carry.
    long m_nextSequence = 0;  // lost pages leave a gap the library plays over
    int64_t m_granule = 0;
    size_t m_linkStart = 0;
    // Header packets accepted so far in this link, from 0 to 3.
    int m_packets = 0;
    int m_channels = 0;
};

}  // namespace

std::string CleanVorbisStream(std::span<const uint8_t> file, std::vector<uint8_t>& out)
{
    // Emptied first, so pages from an earlier call do not remain.
    out.clear();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    LinkCleaner links(out);
    std::string problem;
    size_t fed = 0;
    while (problem.empty()) {
        ogg_page page;
        // A page comes back (>0) only with its capture pattern and checksum right, and -1 means
        // unsynced bytes were skipped. Only on 0 is the next chunk of at most 64 KiB fed; a
        // 150000-byte file goes in as 65536, 65536 and 18928.
        const int got = ogg_sync_pageout(&sync, &page);
        if (got > 0) {
            problem = links.Page(page);
            continue;
        }
        if (got < 0) continue;  // bytes skipped before the next page
        // Everything is fed and no page is left, so a partial page at the end is dropped.
        if (fed >= file.size()) break;
        const size_t n = std::min<size_t>(file.size() - fed, 65536);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
        std::memcpy(buffer, file.data() + fed, n);
        ogg_sync_wrote(&sync, static_cast<long>(n));
        fed += n;
    }
    // Runs after an error too, and the output is then cleared below.
    links.Finish();
    ogg_sync_clear(&sync);
    if (!problem.empty()) out.clear();
    return problem;
}

}  // namespace ulv
