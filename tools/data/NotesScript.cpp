/*
 * Turns a notes script into MIDI tracks in two stages. First, Run splits the text into lines,
 * notes each line's first word and pairs every repeat with its endrepeat. Then Lines walks the
 * lines, going into repeat blocks recursively, and Line either carries out a command or passes
 * note tokens to Note. All state sits in one NotesRunner: the tracks (the last one is current),
 * the tempo, the first error and the work counters. After the first Fail the walk stops and no
 * song comes out. On success, track 0 gets the tempo event.
 */
#include "NotesScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace ulv::tool {

namespace {

// 480 ticks × 4 quarters × 2000 bars gives 3,840,000 ticks.
constexpr uint32_t kMaxTicks = NotesSong::kTicksPerQuarter * 4 * 2000;  // 2000 bars
constexpr int kMaxRepeatDepth = 8;
// The work a script may ask for: lines run (repeats included), events and
// tracks written. Nested repeats multiply quickly; past these the script is
// refused at the line that passed them.
constexpr uint64_t kMaxLinePasses = 2'000'000;
constexpr size_t kMaxEvents = 1'000'000;
constexpr size_t kMaxTracks = 256;

// tick moves forward with each note or rest on the track. channel and velocity apply only to the
// events that come after them.
struct TrackState {
    MidiTrack track;
    int channel = 0;
    int velocity = 96;
    uint32_t tick = 0;
};

class NotesRunner {
public:
    bool Run(const std::string& text, NotesSong& out, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) m_lines.push_back(line);
        // Each line's first word and each repeat's end, found once: repeats
        // run their lines many times over.
        for (const std::string& l : m_lines) {
            std::istringstream words(Strip(l));
            std::string first;
            words >> first;
            m_first.push_back(first);
        }
        m_end.assign(m_lines.size(), 0);
        std::vector<size_t> open;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_first[i] == "repeat") open.push_back(i);
            if (m_first[i] == "endrepeat" && !open.empty()) {
                m_end[open.back()] = i;
                open.pop_back();
            }
        }
        // Track 0: tempo and nothing else.
        m_tracks.push_back(TrackState{});
        Lines(0, m_lines.size(), 0);
        // A script with no track line fails, even if it has no other fault.
        if (m_error.empty() && m_tracks.size() < 2) Fail(0, "no track");
        error = m_error;
        if (!m_error.empty()) return false;
        // The set-tempo event holds microseconds per quarter as three big-endian bytes; for
        // example, 500000 is 0x07 0xA1 0x20. Only the last tempo line reached takes effect.
        m_tracks[0].track.push_back(MidiEvent{0, {0xFF, 0x51, uint8_t(m_tempo >> 16), uint8_t(m_tempo >> 8),
                                                 uint8_t(m_tempo)}});
        out = NotesSong{};
        for (TrackState& t : m_tracks) {
            // endTick is the latest tick reached by any track.
            out.endTick = std::max(out.endTick, t.tick);
            out.tracks.push_back(std::move(t.track));
        }
        return true;
    }

private:
    // Only the first failure is kept, and the line number is shown counting from 1.
    void Fail(size_t line, const std::string& what)
    {
        if (m_error.empty()) m_error = "line " + std::to_string(line + 1) + ": " + what;
    }

    // '#' starts a comment only when it ends the line or a space or tab follows it, so "c#4" keeps
    // its sharp.
    static std::string Strip(std::string s)
    {
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == '#' && (i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t')) {
                s.resize(i);
                break;
            }
        return s;
    }

    // Lines [from, to) once; a repeat block inside runs its lines N times.
    void Lines(size_t from, size_t to, int depth)
    {
        for (size_t i = from; i < to && m_error.empty(); ++i) {
            if (++m_linePasses > kMaxLinePasses)
                return Fail(i, "the repeats run more than " + std::to_string(kMaxLinePasses) + " lines");
            const std::string& first = m_first[i];
            if (first.empty()) continue;
            std::istringstream words(Strip(m_lines[i]));
            words >> std::ws;
            // Skipping past the first word leaves only the arguments in the stream.
            words.ignore(static_cast<std::streamsize>(first.size()));
            if (first == "repeat") {
                int n = 0;
                // The count must be 1 to 999, and blocks may nest at most 8 deep.
                if (!(words >> n) || n < 1 || n > 999) return Fail(i, "repeat needs a count 1..999");
                if (depth >= kMaxRepeatDepth) return Fail(i, "repeats nested too deeply");
                size_t end = m_end[i];
                if (end == 0) return Fail(i, "repeat without endrepeat");
                // Every pass counts, also the pass of an empty block.
                for (int k = 0; k < n && m_error.empty(); ++k) {
                    if (++m_linePasses > kMaxLinePasses)
                        return Fail(i, "the repeats run more than " + std::to_string(kMaxLinePasses) + " lines");
                    // Each pass runs the lines between repeat and endrepeat, one level deeper.
                    Lines(i + 1, end, depth + 1);
                }
                // After the loop's ++i, the walk goes on past the endrepeat.
                i = end;
            } else if (first == "endrepeat") {
                // A matched endrepeat is never reached: the jump above skips it, and inner walks
                // stop just before it. Any endrepeat that is reached therefore has no repeat.
                return Fail(i, "endrepeat without repeat");
            } else {
                Line(i, first, words);
                // The event limit is checked after each line, so one line can go a little past it
                // before the script is refused.
                if (m_events > kMaxEvents)
                    return Fail(i, "the song has more than " + std::to_string(kMaxEvents) + " events");
            }
        }
    }

    // Fails when no integer can be read or when the integer lies outside lo..hi.
    bool Value(size_t line, std::istringstream& words, int lo, int hi, int& v)
    {
        if (words >> v && v >= lo && v <= hi) return true;
        Fail(line, "a number within " + std::to_string(lo) + ".." + std::to_string(hi) + " is needed");
        return false;
    }

    // Writes a control change on the current track's channel at its current tick. Controller 7 is
    // volume and controller 10 is pan.
    void Controller(int number, int value)
    {
        TrackState& t = m_tracks.back();
        t.track.push_back(MidiEvent{t.tick, {uint8_t(0xB0 | t.channel), uint8_t(number), uint8_t(value)}});
        ++m_events;
    }

    void Line(size_t i, const std::string& first, std::istringstream& words)
    {
        int v = 0;
        if (first == "tempo") {
            // Converts beats per minute to microseconds per quarter: 120 gives 60,000,000 / 120 =
            // 500,000.
            if (Value(i, words, 20, 400, v)) m_tempo = uint32_t(60000000 / v);
            return;
        }
        if (first == "track") {
            // The count includes track 0, so 256 named tracks are allowed and the 257th is
            // refused.
            if (m_tracks.size() > kMaxTracks) return Fail(i, "more than " + std::to_string(kMaxTracks) + " tracks");
            ++m_events;
            std::string name;
            // The name is the rest of the line with its leading spaces removed. The 0x03 name
            // event gets its length later, from EncodeMidi.
            std::getline(words, name);
            name.erase(0, name.find_first_not_of(' '));
            m_tracks.push_back(TrackState{});
            std::vector<uint8_t> meta = {0xFF, 0x03};
            meta.insert(meta.end(), name.begin(), name.end());
            m_tracks.back().track.push_back(MidiEvent{0, meta});
            return;
        }
        // Only tempo and track lines may come before the first track.
        if (m_tracks.size() < 2) return Fail(i, "notes and settings belong to a track");
        TrackState& t = m_tracks.back();
        if (first == "channel") {
            if (Value(i, words, 0, 15, v)) t.channel = v;
        } else if (first == "program") {
            if (Value(i, words, 0, 127, v)) {
                t.track.push_back(MidiEvent{t.tick, {uint8_t(0xC0 | t.channel), uint8_t(v)}});
                ++m_events;
            }
        } else if (first == "volume") {
            if (Value(i, words, 0, 127, v)) Controller(7, v);
        } else if (first == "pan") {
            if (Value(i, words, 0, 127, v)) Controller(10, v);
        } else if (first == "velocity") {
            if (Value(i, words, 1, 127, v)) t.velocity = v;
        } else {
            // The line is read again from the start, because its first word is a note too. "|" bar
            // marks are skipped.
            std::istringstream notes(Strip(m_lines[i]));
            std::string token;
            while (m_error.empty() && notes >> token)
                if (token != "|") Note(i, token);
        }
    }

    // "c#4" -> 61; -1 when the text is no pitch.
    static int Pitch(const std::string& p)
    {
        // "n" followed by 0..127 gives a MIDI note number directly.
        if (p.size() >= 2 && p[0] == 'n') {
            char* end = nullptr;
            long n = std::strtol(p.c_str() + 1, &end, 10);
            return *end == '\0' && n >= 0 && n <= 127 ? int(n) : -1;
        }
        // The semitone of each letter above C, for a to g.
        static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
        if (p.empty() || p[0] < 'a' || p[0] > 'g') return -1;
        int note = kSteps[p[0] - 'a'];
        size_t k = 1;
        if (k < p.size() && (p[k] == '#' || p[k] == 'b')) note += p[k++] == '#' ? 1 : -1;
        // Exactly one octave digit must end the text, so octaves run from 0 to 9.
        if (k + 1 != p.size() || !std::isdigit(static_cast<unsigned char>(p[k]))) return -1;
        // The octave adds (octave + 1) × 12: c4 gives 60, c#4 gives 61 and a4 gives 69. b9 gives
        // 131, which is refused.
        note += (p[k] - '0' + 1) * 12;
        return note >= 0 && note <= 127 ? note : -1;
    }

    void Note(size_t i, const std::string& token)
    {
        size_t slash = token.find('/');
        if (slash == std::string::npos) return Fail(i, "'" + token + "' has no length");
        std::string length = token.substr(slash + 1);
        bool dotted = !length.empty() && length.back() == '.';
        if (dotted) length.pop_back();
        static const std::string kLengths[] = {"1", "2", "4", "8", "16", "32"};
        if (std::find(std::begin(kLengths), std::end(kLengths), length) == std::end(kLengths))
            return Fail(i, "'" + token + "': the length must be 1, 2, 4, 8, 16 or 32");
        // Ticks are 480 × 4 divided by the length: a quarter (4) is 480, an eighth is 240 and a
        // 32nd is 60. A dot adds half, so a dotted quarter is 720.
        uint32_t ticks = uint32_t(NotesSong::kTicksPerQuarter * 4 / std::stoi(length));
        if (dotted) ticks += ticks / 2;
        TrackState& t = m_tracks.back();
        // The length is checked before any event is added, so a refused note adds nothing.
        if (t.tick + ticks > kMaxTicks) return Fail(i, "the song is longer than 2000 bars");
        std::string pitches = token.substr(0, slash);
        if (pitches != "r") {
            std::vector<int> chord;
            std::istringstream parts(pitches);
            std::string p;
            while (std::getline(parts, p, '+')) {
                int n = Pitch(p);
                if (n < 0) return Fail(i, "'" + p + "' is not a pitch");
                chord.push_back(n);
            }
            // A short gap before the next note keeps repeated notes apart.
            uint32_t off = t.tick + ticks - std::min<uint32_t>(ticks / 8, 30);
            auto ch = uint8_t(t.channel);
            // All note-ons of a chord come before its note-offs, and the stable sort in EncodeMidi
            // keeps that order within a tick.
            for (int n : chord) t.track.push_back(MidiEvent{t.tick, {uint8_t(0x90 | ch), uint8_t(n), uint8_t(t.velocity)}});
            for (int n : chord) t.track.push_back(MidiEvent{off, {uint8_t(0x80 | ch), uint8_t(n), 0}});
            m_events += 2 * chord.size();
        }
        // A rest only moves the track's tick forward.
        t.tick += ticks;
    }

    std::vector<std::string> m_lines;
    std::vector<std::string> m_first;  // each line's first word
    std::vector<size_t> m_end;         // a repeat's endrepeat line, 0 when it has none
    std::vector<TrackState> m_tracks;
    uint32_t m_tempo = 500000;  // microseconds per quarter
    std::string m_error;
    uint64_t m_linePasses = 0;
    size_t m_events = 0;
};

}  // namespace

// Each script gets a fresh runner, so nothing carries over from one script to the next.
bool RunNotesScript(const std::string& text, NotesSong& out, std::string& error)
{
    NotesRunner runner;
    return runner.Run(text, out, error);
}

}  // namespace ulv::tool
