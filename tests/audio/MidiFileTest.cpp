/*
 * Checks ParseMidi on byte images built with the Track and Smf helpers: a table of damaged headers
 * and tracks, each refused with its expected message, a format-1 file merged into one format-0
 * track, song length from tempo events or an SMPTE time division, and variable-length numbers
 * written and read back. The MidiSong passed in receives the events, timing figures and rewritten
 * smf0 bytes. A refused parse leaves that song as it was. Other chunks between tracks are skipped.
 */
#include "AudioFixtures.h"
#include "audio/MidiFile.h"

namespace ulv {
namespace {

using namespace test;

TEST(MidiFile, HeaderAndTrackFaultsAreRefusedWithTheirMessages)
{
    // A minimal valid track: one note-on at delta 0 and an end of track 96 ticks later. Every
    // damaged file below starts from this track.
    const Track ok = Track().Ev(0, {0x90, 60, 100}).End(96);
    // The fourth argument gives a header length of 8, which is refused with the same message as a
    // missing MThd.
    Bytes header8 = Smf(0, 96, {ok}, 8);
    Bytes notMthd = Smf(0, 96, {ok});
    // Byte 0 is the first letter of the header chunk id, so the file no longer starts with MThd.
    notMthd[0] = 'X';
    Bytes noMtrk = Smf(0, 96, {ok});
    // Byte 14 follows the 14-byte header (4-byte id, 4-byte length, 6 bytes of data), so it is the
    // first letter of the first track's MTrk id.
    noMtrk[14] = 'X';
    Bytes trackPastEnd = Smf(0, 96, {ok});
    // Cutting two bytes leaves the last track's declared length running past the end of the file.
    trackPastEnd.resize(trackPastEnd.size() - 2);
    Bytes missingTrack = Smf(1, 96, {ok});
    // Bytes 10 and 11 hold the track count, so setting the low byte to 2 claims a second track
    // that is absent.
    missingTrack[11] = 2;
    Bytes alienBetweenTracks = Smf(1, 96, {ok, ok});
    // The first track's data starts at 14 header bytes plus 8 bytes of MTrk id and length, so
    // offset 22 plus the track size is just past it. An unknown chunk with a 2-byte body goes
    // there.
    alienBetweenTracks.insert(alienBetweenTracks.begin() + 22 + static_cast<long>(ok.bytes.size()),
                              {'X', 'F', 'I', 'H', 0, 0, 0, 2, 7, 7});
    // Header-level faults expect the first message and faults in the time division or the tracks
    // expect the second. Both carry the file name given to ParseMidi.
    const std::string six = "Midi s.mid Init 標準MIDIでない(6)";
    const std::string four = "Midi s.mid Init 標準MIDIでない(4)";
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"header length 8", header8, six},
        {"no MThd", notMthd, six},
        {"empty file", Bytes{}, six},
        {"format 2", Smf(2, 96, {ok}), "Midi s.mid Init 対応フォーマットが2でない"},
        {"format 3", Smf(3, 96, {ok}), "Midi s.mid Init 対応フォーマットが0または1でない"},
        {"no MTrk at byte 14", noMtrk, four},
        {"time division 0", Smf(0, 0, {ok}), four},
        {"SMPTE rate that does not exist", Smf(0, 0xE928, {ok}), four},
        {"delta of five bytes", Smf(0, 96, {Track().Raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}).End()}), four},
        {"data byte with no running status", Smf(0, 96, {Track().Ev(0, {60, 100}).End()}), four},
        {"meta longer than its track", Smf(0, 96, {Track().Ev(0, {0xFF, 0x01, 0x20, 'a'})}), four},
        {"event cut at the track end", Smf(0, 96, {Track().Ev(0, {0x90, 60})}), four},
        {"system common byte", Smf(0, 96, {Track().Ev(0, {0xF2, 1, 1}).End()}), four},
        {"track past the end of the file", trackPastEnd, four},
        {"fewer tracks than the header counts", missingTrack, four},
    };
    // division is preset to 7 so the check at the end of the loop shows that a refused file writes
    // nothing into the song.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiSong song;
        song.division = 7;
        MidiLoadResult r = ParseMidi(c.file, "s.mid", song);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(song.division, 7);  // untouched
    }
    MidiSong song;
    // Three events: a note-on from each copy of the track, plus the single end of track the merge
    // keeps.
    EXPECT_TRUE(ParseMidi(alienBetweenTracks, "s.mid", song).ok);  // other chunks are skipped
    EXPECT_EQ(song.events.size(), 3u);
}

// Three tracks with tempo changes, running status, a SysEx and a text
// event, merged into one format-0 track with every event at its time.
TEST(MidiFile, FormatOneWithThreeTracksBecomesFormatZeroAtTheSameTimes)
{
    Track conductor = Track().Tempo(0, 400000).Ev(0, {0xFF, 0x03, 0x02, 'h', 'i'}).Tempo(480, 800000).End(480);
    Track piano = Track()
                      .Ev(0, {0xC0, 5})
                      .Ev(0, {0x90, 60, 100})
                      .Ev(240, {62, 90})  // running status
                      .Ev(240, {0x80, 60, 0})
                      .Ev(0, {62, 0})
                      .End(2000);
    Track drums = Track().Ev(480, {0xF0, 0x04, 0x7E, 0x7F, 0x09, 0xF7}).Ev(0, {0x99, 36, 127}).End(10);
    Bytes file = Smf(1, 480, {conductor, piano, drums});
    MidiSong song;
    ASSERT_TRUE(ParseMidi(file, "s.mid", song).ok);

    struct Expect {
        uint64_t time;
        uint8_t status;
    };
    // Events at one tick keep track order: conductor, piano, drums. Running-status bytes come back
    // with their status filled in, so 0x90 at 240 and 0x80 twice at 480. The last end of track is
    // the piano's, at 240 + 240 + 2000 = 2480.
    const Expect expected[] = {{0, 0xFF},   {0, 0xFF},   {0, 0xC0},   {0, 0x90},   {240, 0x90},
                               {480, 0xFF}, {480, 0x80}, {480, 0x80}, {480, 0xF0}, {480, 0x99},
                               {2480, 0xFF}};
    ASSERT_EQ(song.events.size(), std::size(expected));
    for (size_t i = 0; i < song.events.size(); ++i) {
        EXPECT_EQ(song.events[i].time, expected[i].time) << i;
        EXPECT_EQ(song.events[i].status, expected[i].status) << i;
    }
    EXPECT_EQ(song.events.back().metaType, 0x2F);  // one end of track, at the latest end
    EXPECT_EQ(song.endTime, 2480u);
    // 480 ticks at 0.4 s per quarter, then 2000 at 0.8 s.
    EXPECT_NEAR(song.lengthSeconds, 0.4 + 2000.0 / 480 * 0.8, 1e-9);

    // The format-0 file holds the same events at the same absolute times.
    ASSERT_EQ(std::string(song.smf0.begin(), song.smf0.begin() + 4), "MThd");
    // Bytes 8–9 hold the format, 10–11 the track count and 12–13 the division.
    EXPECT_EQ(song.smf0[9], 0);   // format 0
    EXPECT_EQ(song.smf0[11], 1);  // one track
    EXPECT_EQ(song.smf0[12] << 8 | song.smf0[13], 480);
    MidiSong again;
    // The format-0 output is parsed again. Times, statuses and each event's bytes from Data must
    // match, and writing it again must give identical smf0 bytes.
    ASSERT_TRUE(ParseMidi(song.smf0, "s.mid", again).ok);
    ASSERT_EQ(again.events.size(), song.events.size());
    for (size_t i = 0; i < song.events.size(); ++i) {
        EXPECT_EQ(again.events[i].time, song.events[i].time) << i;
        EXPECT_EQ(again.events[i].status, song.events[i].status) << i;
        std::span<const uint8_t> a = again.Data(again.events[i]), b = song.Data(song.events[i]);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << i;
    }
    EXPECT_EQ(again.smf0, song.smf0);
}

TEST(MidiFile, LengthFollowsTheTempoMapOrTheSmpteRate)
{
    // 96 ticks at 0.5 s, 96 at 1.0 s, 192 at 0.25 s = 2.0 s.
    Track t = Track().Tempo(96, 1000000).Tempo(96, 250000).End(192);
    MidiSong song;
    ASSERT_TRUE(ParseMidi(Smf(0, 96, {t}), "s.mid", song).ok);
    EXPECT_NEAR(song.lengthSeconds, 2.0, 1e-12);
    // Tick 96 ends the first 0.5 s quarter. Tick 144 is half a quarter into the 1.0 s tempo: 0.5 +
    // 0.5 = 1.0. Tick 288 is a quarter into the 0.25 s tempo: 0.5 + 1.0 + 0.25 = 1.75.
    EXPECT_NEAR(SecondsAtTick(song, 96), 0.5, 1e-12);
    EXPECT_NEAR(SecondsAtTick(song, 144), 1.0, 1e-12);
    EXPECT_NEAR(SecondsAtTick(song, 288), 1.75, 1e-12);

    // 25 frames of 40 ticks per second: tempo events do not count.
    MidiSong smpte;
    // 2500 ticks over 25 × 40 = 1000 ticks per second gives 2.5 s, whatever the tempo event says.
    ASSERT_TRUE(ParseMidi(Smf(0, 0xE728, {Track().Tempo(0, 1000000).End(2500)}), "s.mid", smpte).ok);
    EXPECT_NEAR(smpte.lengthSeconds, 2.5, 1e-12);
}

TEST(MidiFile, VariableLengthNumbersRoundTripUpToFourBytes)
{
    // Each pair brackets a change in encoded length. 0x7F is the largest 1-byte value and 0x80 the
    // smallest 2-byte value, and so on up to 0x0FFFFFFF, the largest 4-byte value.
    for (uint32_t v : {0u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x1FFFFFu, 0x200000u, 0x0FFFFFFFu}) {
        Bytes b;
        WriteVarLen(b, v);
        size_t pos = 0;
        uint32_t back = 0;
        ASSERT_TRUE(ReadVarLen(b, pos, b.size(), back));
        EXPECT_EQ(back, v);
        EXPECT_EQ(pos, b.size());
    }
    // Both bytes have the continuation bit set, so the number runs past the end of the buffer and
    // the read fails.
    Bytes cut = {0x81, 0x81};
    size_t pos = 0;
    uint32_t v = 0;
    EXPECT_FALSE(ReadVarLen(cut, pos, cut.size(), v));
}

}  // namespace
}  // namespace ulv
