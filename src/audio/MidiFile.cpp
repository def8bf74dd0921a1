/*
 * Reads a Standard MIDI File into a MidiSong and re-encodes it as format 0. ParseMidi checks the
 * header and walks each track chunk with ReadSmfEvent, which depends on ReadVarLen and running
 * status. It copies every event's data bytes into one pool, records absolute tick times, then
 * merges the tracks with a priority queue. SecondsAtTick walks the merged tempo events to give the
 * length. The same list is written through WriteVarLen into smf0, whose track length is patched in
 * last.
 */
#include "audio/MidiFile.h"

#include "core/Report.h"

#include <cstring>
#include <queue>

namespace ulv {

namespace {

uint32_t Be32(std::span<const uint8_t> b, size_t at)
{
    // No bounds check here: callers make sure the four bytes are in range.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

uint16_t Be16(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

bool IdAt(std::span<const uint8_t> b, size_t at, const char* id)
{
    // Checks the bounds itself and returns false instead of reading past the end.
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace

bool ReadVarLen(std::span<const uint8_t> bytes, size_t& pos, size_t end, uint32_t& value)
{
    value = 0;
    // At most four bytes, so values up to 0x0FFFFFFF; a fourth byte with its continuation bit set
    // fails.
    for (int i = 0; i < 4; ++i) {
        if (pos >= end) return false;
        uint8_t b = bytes[pos++];
        // Seven bits per byte, highest group first: 0x81 0x00 gives 128.
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80)) return true;
    }
    return false;
}

void WriteVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t buf[5];
    int n = 0;
    // Groups are gathered lowest first, with the continuation bit on all but the lowest, then
    // emitted in reverse: 200 gives 0x81 0x48.
    buf[n++] = static_cast<uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0 && n < 4) buf[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n > 0) out.push_back(buf[--n]);
}

bool ReadSmfEvent(std::span<const uint8_t> bytes, size_t& pos, size_t end, uint8_t& running, SmfEvent& ev)
{
    if (!ReadVarLen(bytes, pos, end, ev.delta)) return false;
    if (pos >= end) return false;
    uint8_t b = bytes[pos];
    if (b & 0x80) {
        ev.status = b;
        ++pos;
        // Only channel statuses (below 0xF0) become the running status; system and meta events
        // leave it unchanged.
        if (b < 0xF0) running = b;
    } else {
        // A data byte before any channel status cannot be decoded.
        if (running == 0) return false;
        ev.status = running;
    }
    ev.metaType = 0;
    uint32_t len = 0;
    if (ev.status == 0xFF) {
        if (pos >= end) return false;
        ev.metaType = bytes[pos++];
        if (!ReadVarLen(bytes, pos, end, len)) return false;
    } else if (ev.status == 0xF0 || ev.status == 0xF7) {
        if (!ReadVarLen(bytes, pos, end, len)) return false;
    } else if (ev.status >= 0xF0) {
        // Other system messages (0xF1 to 0xFE, except the meta status 0xFF) are not accepted as
        // file events.
        return false;
    } else {
        uint8_t kind = ev.status & 0xF0;
        // Program change and channel pressure carry one data byte; the other channel messages
        // carry two.
        len = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }
    // Comparing against the remaining bytes keeps a huge length from overflowing pos + len.
    if (len > end - pos) return false;
    ev.data = bytes.subspan(pos, len);
    pos += len;
    return true;
}

double SmpteTicksPerSecond(uint16_t division)
{
    if (!(division & 0x8000)) return 0.0;
    // The high byte holds the negative frame rate: 0xE7 read as int8 is -25, giving 25 frames; 29
    // is taken as 30000/1001.
    int fps = -static_cast<int8_t>(division >> 8);
    double rate = fps == 29 ? 30000.0 / 1001.0 : fps;
    // The low byte is ticks per frame: 25 frames with 40 ticks gives 1000 ticks a second.
    return rate * (division & 0xFF);
}

double SecondsAtTick(const MidiSong& song, uint64_t tick)
{
    if (song.division == 0) return 0.0;
    double smpte = SmpteTicksPerSecond(song.division);
    // An SMPTE division is in real time, so tempo events do not matter.
    if (smpte > 0) return static_cast<double>(tick) / smpte;
    double seconds = 0.0;
    uint64_t last = 0;
    uint32_t tempo = kDefaultTempo;
    for (const MidiEvent& e : song.events) {
        // Events are in time order, so the first one at or past `tick` ends the walk.
        if (e.time >= tick) break;
        // Only set-tempo events with exactly three data bytes change the tempo.
        if (e.status == 0xFF && e.metaType == 0x51 && e.length == 3) {
            const uint8_t* d = song.pool.data() + e.offset;
            // Each segment adds ticks × microseconds per quarter / 1e6 / ticks per quarter: 960
            // ticks at 500000 with division 480 is 1 second.
            seconds += static_cast<double>(e.time - last) * tempo / 1000000.0 / song.division;
            last = e.time;
            tempo = static_cast<uint32_t>(d[0] << 16 | d[1] << 8 | d[2]);
        }
    }
    return seconds + static_cast<double>(tick - last) * tempo / 1000000.0 / song.division;
}

MidiLoadResult ParseMidi(std::span<const uint8_t> bytes, const std::string& name, MidiSong& out)
{
    MidiLoadResult r;
    auto refuse = [&](std::string message) {
        r.message = std::move(message);
        return r;
    };
    const std::string notStandard = Format("Midi %s Init 標準MIDIでない(4)", name.c_str());
    // The header chunk's length must be exactly 6.
    if (bytes.size() < 8 || !IdAt(bytes, 0, "MThd") || Be32(bytes, 4) != 6) return refuse(Format("Midi %s Init 標準MIDIでない(6)", name.c_str()));
    if (bytes.size() < 14) return refuse(notStandard);
    MidiSong song;
    song.format = Be16(bytes, 8);
    if (song.format == 2) return refuse(Format("Midi %s Init 対応フォーマットが2でない", name.c_str()));
    if (song.format > 2) return refuse(Format("Midi %s Init 対応フォーマットが0または1でない", name.c_str()));
    song.tracks = Be16(bytes, 10);
    song.division = Be16(bytes, 12);
    if (!IdAt(bytes, 14, "MTrk") || song.tracks == 0 || song.division == 0) return refuse(notStandard);
    // An SMPTE division is accepted only at 24, 25, 29 or 30 frames and with a non-zero tick
    // count, which would otherwise give 0 ticks per second.
    if ((song.division & 0x8000) && (SmpteTicksPerSecond(song.division) <= 0 ||
                                     (-static_cast<int8_t>(song.division >> 8) != 24 &&
                                      -static_cast<int8_t>(song.division >> 8) != 25 &&
                                      -static_cast<int8_t>(song.division >> 8) != 29 &&
                                      -static_cast<int8_t>(song.division >> 8) != 30)))
        return refuse(notStandard);

    // Each track's events, in file order, with absolute times.
    std::vector<std::vector<MidiEvent>> tracks(song.tracks);
    uint64_t endTime = 0;
    size_t pos = 14;
    for (size_t t = 0; t < song.tracks; ++t) {
        // Chunks of other kinds between the tracks are skipped.
        for (;;) {
            if (pos + 8 > bytes.size()) return refuse(notStandard);
            uint32_t len = Be32(bytes, pos + 4);
            // The length is compared with what remains after the 8-byte chunk header, so pos + 8 +
            // len never passes the end of the bytes.
            if (len > bytes.size() - pos - 8) return refuse(notStandard);
            if (IdAt(bytes, pos, "MTrk")) break;
            pos += 8 + len;
        }
        size_t trackEnd = pos + 8 + Be32(bytes, pos + 4);
        size_t p = pos + 8;
        // `pos` moves past the whole chunk now, so the next track is found even when end-of-track
        // comes before the chunk's end.
        pos = trackEnd;
        uint8_t running = 0;
        uint64_t time = 0;
        SmfEvent ev;
        while (p < trackEnd) {
            if (!ReadSmfEvent(bytes, p, trackEnd, running, ev)) return refuse(notStandard);
            time += ev.delta;
            // A track's own end-of-track is not kept, though its delta still counts toward the
            // track's end; one end-of-track for the whole song is added after the loop.
            if (ev.status == 0xFF && ev.metaType == 0x2F) break;
            // Offsets are 32-bit, so the pool is capped at UINT32_MAX bytes.
            if (song.pool.size() + ev.data.size() > UINT32_MAX) return refuse(notStandard);
            MidiEvent me;
            me.time = time;
            me.status = ev.status;
            me.metaType = ev.metaType;
            me.offset = static_cast<uint32_t>(song.pool.size());
            me.length = static_cast<uint32_t>(ev.data.size());
            song.pool.insert(song.pool.end(), ev.data.begin(), ev.data.end());
            tracks[t].push_back(me);
        }
        if (time > endTime) endTime = time;
    }
    MidiEvent eot;
    eot.time = endTime;
    eot.status = 0xFF;
    eot.metaType = 0x2F;
    eot.offset = static_cast<uint32_t>(song.pool.size());
    // Put on the last track at the latest time, it loses every tie in the merge, so it ends
    // song.events; it has no data, and its offset is the pool's end.
    tracks.back().push_back(eot);
    song.endTime = endTime;

    // Merge: the earliest head event; on equal times the lowest track.
    using Head = std::pair<uint64_t, size_t>;
    // Only each track's next event is in the heap, so events within one track keep their file
    // order.
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    std::vector<size_t> next(tracks.size(), 0);
    size_t total = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        total += tracks[t].size();
        if (!tracks[t].empty()) heads.push({tracks[t][0].time, t});
    }
    song.events.reserve(total);
    while (!heads.empty()) {
        size_t t = heads.top().second;
        heads.pop();
        song.events.push_back(tracks[t][next[t]++]);
        if (next[t] < tracks[t].size()) heads.push({tracks[t][next[t]].time, t});
    }
    tracks.clear();

    song.lengthSeconds = SecondsAtTick(song, song.endTime);

    // The format-0 file.
    std::vector<uint8_t>& f = song.smf0;
    f.reserve(22 + song.pool.size() + song.events.size() * 4);
    f.insert(f.end(), {'M', 'T', 'h', 'd'});
    Put32(f, 6);
    Put16(f, 0);
    // Format 0, one track, the original division.
    Put16(f, 1);
    Put16(f, song.division);
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    // A placeholder for the track length, filled in after the events are written.
    Put32(f, 0);
    uint64_t last = 0;
    for (const MidiEvent& e : song.events) {
        uint64_t delta = e.time - last;
        // A gap over 0x0FFFFFFF ticks cannot be written as a four-byte variable-length number.
        if (delta > 0x0FFFFFFF) return refuse(notStandard);
        last = e.time;
        WriteVarLen(f, static_cast<uint32_t>(delta));
        // Every event is written with its status byte; running status is not used.
        f.push_back(e.status);
        std::span<const uint8_t> d = song.Data(e);
        if (e.status == 0xFF) {
            f.push_back(e.metaType);
            WriteVarLen(f, e.length);
        } else if (e.status == 0xF0 || e.status == 0xF7) {
            WriteVarLen(f, e.length);
        }
        f.insert(f.end(), d.begin(), d.end());
    }
    uint64_t trackLen = f.size() - kSmf0EventStart;
    if (trackLen > UINT32_MAX) return refuse(notStandard);
    // Bytes 18 to 21 hold the track chunk's length, big-endian.
    for (int i = 0; i < 4; ++i) f[18 + i] = static_cast<uint8_t>(trackLen >> (24 - 8 * i));

    // `out` is replaced only on success; a refused file leaves it untouched.
    out = std::move(song);
    r.ok = true;
    return r;
}

}  // namespace ulv
