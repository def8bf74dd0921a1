#include "AudioFixtures.h"
#include "audio/MidiStreamPlayer.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace ulv {
namespace {

using namespace test;

constexpr int kRate = 44100;

struct StreamPlayerTest : AudioReportTest {
    cMixer mixer{kRate};
    RecordingSynth synth;
    std::unique_ptr<cMidiStreamPlayer> player;

    void Open(const Bytes& file)
    {
        player = std::make_unique<cMidiStreamPlayer>("s.mid");
        ASSERT_TRUE(player->LoadBytes(file));
        ASSERT_TRUE(player->Open(mixer, synth));
    }
    // Renders as the offline renderer does: small steps, the callback thread
    // catching up between them.
    void Render(double seconds, int step = 256)
    {
        std::vector<int16_t> buf(2 * static_cast<size_t>(step));
        long long frames = std::llround(seconds * kRate);
        for (long long done = 0; done < frames; done += step) {
            mixer.Render(buf.data(), static_cast<int>(std::min<long long>(step, frames - done)));
            player->WaitIdle();
        }
    }
    void TearDown() override
    {
        player.reset();
        AudioReportTest::TearDown();
    }
};

double Ms(uint64_t frame)
{
    return 1000.0 * static_cast<double>(frame) / kRate;
}

// Note onsets under tempo changes land where the tempo map puts them:
// division 96, tempo 0.5 s, then 1.0 s from tick 96, then 0.3 s from 240,
// with text events between the notes whose delta times must be carried.
TEST_F(StreamPlayerTest, NoteOnsetsFollowTheTempoMap)
{
    Track t = Track()
                  .Ev(0, {0x90, 60, 100})                // tick 0:   0 ms
                  .Ev(48, {0xFF, 0x01, 0x01, 'a'})       // tick 48 (skipped)
                  .Ev(48, {0x90, 61, 100})               // tick 96:  500 ms
                  .Tempo(0, 1000000)                     //
                  .Ev(30, {0xFF, 0x06, 0x01, 'm'})       // tick 126 (skipped)
                  .Ev(18, {0x90, 62, 100})               // tick 144: 1000 ms
                  .Ev(96, {0x90, 63, 100})               // tick 240: 2000 ms
                  .Tempo(0, 300000)                      //
                  .Ev(1, {0x90, 64, 100})                // tick 241: 2003.125 ms
                  .Ev(95, {0x90, 65, 100})               // tick 336: 2300 ms
                  .End(96);                              // tick 432: 2600 ms
    Open(Smf(0, 96, {t}));
    EXPECT_NEAR(player->LengthSeconds(), 2.6, 1e-12);
    player->Start(false);
    Render(3.0);
    const double expectedMs[] = {0, 500, 1000, 2000, 2003.125, 2300};
    std::vector<RecordingSynth::Message> on = synth.NoteOns();
    ASSERT_EQ(on.size(), std::size(expectedMs));
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i].d1, 60 + i);
        EXPECT_NEAR(Ms(on[i].frame), expectedMs[i], 2.0) << i;
        EXPECT_NEAR(Ms(on[i].frame), expectedMs[i], 1000.0 / kRate) << i;  // in fact within a frame
    }
    ASSERT_TRUE(player->EndFrame());
    EXPECT_NEAR(Ms(*player->EndFrame()), 2600.0, 1000.0 / kRate);
    EXPECT_EQ(player->State(), cMidiStreamPlayer::kStopped);  // rewound after the end
}

// Ten thousand notes take several 24,000-byte buffers: each is refilled when
// its last event has played, and no note is lost or late.
TEST_F(StreamPlayerTest, LongSongsStreamThroughBothBuffers)
{
    Track t;
    for (int i = 0; i < 10000; ++i) t.Ev(i == 0 ? 0 : 4, {0x90, static_cast<uint8_t>(i % 128), 1});
    t.End(4);
    Open(Smf(0, 480, {t}));  // 4 ticks at 0.5 s / 480 = 4.1667 ms
    player->Start(false);
    Render(42.0, 1024);
    std::vector<RecordingSynth::Message> on = synth.NoteOns();
    ASSERT_EQ(on.size(), 10000u);
    for (size_t i = 0; i < on.size(); i += 997) {
        EXPECT_EQ(on[i].d1, i % 128);
        EXPECT_NEAR(Ms(on[i].frame), static_cast<double>(i) * 4 * 500.0 / 480, 1000.0 / kRate) << i;
    }
    EXPECT_EQ(player->EndCount(), 1);
}

TEST_F(StreamPlayerTest, SysExIsSentAndOneLargerThanABufferIsDropped)
{
    Track t;
    t.Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    t.Ev(0, {0xF0, 0x81, 0xEA, 0x30});  // 30,000 bytes
    t.bytes.insert(t.bytes.end(), 29999, 0x11);
    t.bytes.push_back(0xF7);
    t.Ev(96, {0x90, 70, 100}).End(96);
    Open(Smf(0, 96, {t}));
    player->Start(false);
    Render(1.2);
    std::lock_guard lock(synth.mutex);
    std::vector<RecordingSynth::Message> sent;
    // Leaves out the notes-off that the stop at the end sends.
    for (const auto& m : synth.log)
        if ((m.status & 0xF0) != 0xB0) sent.push_back(m);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].status, 0xF0);
    EXPECT_EQ(sent[0].sysexLength, 6u);  // F0 7E 7F 09 01 F7
    EXPECT_EQ(sent[1].status, 0x90);
    EXPECT_NEAR(Ms(sent[1].frame), 500.0, 1000.0 / kRate);  // its time stands
}

TEST_F(StreamPlayerTest, LoopingSongStartsAgainAtItsEnd)
{
    Open(Smf(0, 96, {Track().Ev(0, {0x90, 60, 100}).Ev(96, {0x80, 60, 0}).End(96)}));  // 1 s
    player->Start(true);
    Render(3.5);
    std::vector<RecordingSynth::Message> on = synth.NoteOns();
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(player->EndCount(), 3);
    EXPECT_EQ(on[0].frame, 0u);
    for (size_t i = 1; i < on.size(); ++i) {
        // Each pass lasts the song's second; the restart waits for the
        // callback thread, here at most one render step.
        double pass = Ms(on[i].frame - on[i - 1].frame);
        EXPECT_GE(pass, 1000.0 - 0.1) << i;
        EXPECT_LE(pass, 1000.0 + 1000.0 * 257 / kRate) << i;
    }
    EXPECT_EQ(player->State(), cMidiStreamPlayer::kPlaying);
}

TEST_F(StreamPlayerTest, PauseHoldsThePlaceAndStopRewinds)
{
    Open(Smf(0, 96, {Track().Ev(0, {0x90, 60, 1}).Ev(96, {0x90, 61, 1}).Ev(96, {0x90, 62, 1}).End()}));
    player->Start(false);
    Render(0.75);
    player->Pause();
    EXPECT_EQ(player->State(), cMidiStreamPlayer::kPaused);
    Render(2.0);
    EXPECT_EQ(synth.NoteOns().size(), 2u);
    player->Start(false);  // from where it paused: note 62 after 0.25 s more
    Render(0.3);
    std::vector<RecordingSynth::Message> on = synth.NoteOns();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_NEAR(Ms(on[2].frame), 3000.0, 1000.0 / kRate);  // 0.75 + 2 paused + 0.25
    player->Stop();
    player->Start(false);
    Render(0.1);
    ASSERT_EQ(synth.NoteOns().size(), 4u);
    EXPECT_EQ(synth.NoteOns()[3].d1, 60);
}

// The player is destroyed while the audio thread renders and its callback
// thread refills buffers: everything stops before anything is freed.
TEST_F(StreamPlayerTest, DestroyWhileRenderingAndCallingBack)
{
    Track t;
    for (int i = 0; i < 6000; ++i) t.Ev(0, {0x90, 60, 1});
    t.End(1);
    for (int round = 0; round < 5; ++round) {
        Open(Smf(0, 96, {t}));
        player->Start(true);
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            std::vector<int16_t> buf(512);
            while (!stop) mixer.Render(buf.data(), 256);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player.reset();
        stop = true;
        audio.join();
    }
    EXPECT_GT(synth.NoteOns().size(), 0u);
}

TEST_F(StreamPlayerTest, RefusedFileIsReportedAndLeavesNoSong)
{
    cMidiStreamPlayer p("bad.mid");
    EXPECT_FALSE(p.LoadBytes(Smf(0, 96, {Track().End()}, 8)));
    EXPECT_FALSE(p.HasSong());
    EXPECT_FALSE(p.Open(mixer, synth));
    EXPECT_FALSE(p.Load(dir / "missing.mid"));
    EXPECT_EQ(Log(), "Midi bad.mid Init 標準MIDIでない(6)\nMidi bad.mid Create ファイルが開けません\n");
}

}  // namespace
}  // namespace ulv
