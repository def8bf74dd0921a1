// Standard MIDI Files as the music player reads them: header checks, every
// track parsed within its bounds, the tracks merged into one time-ordered
// list, the length in seconds, and the song written back as a single-track
// (format 0) file in memory, which is what the stream player plays from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ulv {

// One event as a track holds it. `data` points into the file's bytes:
// the data bytes of a channel message, or the bytes after the length of a
// system-exclusive or meta event.
struct SmfEvent {
    uint32_t delta = 0;
    uint8_t status = 0;    // 0x80..0xEF channel message, 0xF0 / 0xF7, 0xFF meta
    uint8_t metaType = 0;  // for 0xFF
    std::span<const uint8_t> data;
};

// Reads the event at `pos` (delta time first) within `end`, honouring and
// updating running status. False when the bytes do not form an event:
// a variable-length number longer than 4 bytes, a data byte with no
// running status, a length past `end`, or a system message that has no
// place in a file.
bool ReadSmfEvent(std::span<const uint8_t> bytes, size_t& pos, size_t end, uint8_t& running, SmfEvent& ev);

// A variable-length number of at most 4 bytes within `end`.
bool ReadVarLen(std::span<const uint8_t> bytes, size_t& pos, size_t end, uint32_t& value);
void WriteVarLen(std::vector<uint8_t>& out, uint32_t value);

// The first byte after the header and the track header of a format-0 file.
constexpr size_t kSmf0EventStart = 22;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

// A merged event: its absolute time and its bytes in the song's pool.
struct MidiEvent {
    uint64_t time = 0;
    uint8_t status = 0;
    uint8_t metaType = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct MidiSong {
    uint16_t format = 0;
    uint16_t tracks = 0;
    uint16_t division = 0;
    std::vector<uint8_t> pool;      // the data bytes of the events
    std::vector<MidiEvent> events;  // merged; ends with one end-of-track event
    uint64_t endTime = 0;           // ticks
    double lengthSeconds = 0.0;
    std::vector<uint8_t> smf0;      // the song as a format-0 file

    std::span<const uint8_t> Data(const MidiEvent& e) const { return {pool.data() + e.offset, e.length}; }
};

struct MidiLoadResult {
    bool ok = false;
    std::string message;  // the report line of a refused file (UTF-8)
};

// Parses, merges, measures and rewrites a file; `name` is shown in the
// messages (UTF-8).
MidiLoadResult ParseMidi(std::span<const uint8_t> bytes, const std::string& name, MidiSong& out);

// Ticks per second for an SMPTE time division (its high bit set), or 0 for
// a division in ticks per quarter note.
double SmpteTicksPerSecond(uint16_t division);

// Seconds from tick 0 to `tick` under the song's tempo changes.
double SecondsAtTick(const MidiSong& song, uint64_t tick);

}  // namespace ulv
