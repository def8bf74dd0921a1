// Real sound and music files that Debian packages install: the alsa-utils
// test voices, the freedesktop sound theme and the OpenMSX songs. Each test
// skips when its package is absent.
#include "AudioFixtures.h"
#include "TestUtil.h"
#include "audio/MidiFile.h"
#include "audio/MusicRender.h"
#include "audio/WaveFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Returns the sorted paths in folder with the given extension, cut to limit. The error_code makes
// a missing folder give an empty list, so callers skip.
std::vector<std::string> FilesIn(const char* folder, const char* ext, size_t limit = 1000)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ext) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Largest absolute sample. Widening to int lets -32768 count as 32768.
int Peak(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (int16_t x : s) peak = std::max(peak, std::abs(static_cast<int>(x)));
    return peak;
}

TEST(RealFiles, AlsaTestVoicesDecodeWithTheLengthOfTheirDataChunk)
{
    std::vector<std::string> files = FilesIn("/usr/share/sounds/alsa", ".wav");
    if (files.empty()) GTEST_SKIP() << "alsa-utils not installed";
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(f, bytes));
        PcmSound pcm;
        WaveResult r = ReadWave(bytes, f, pcm);
        ASSERT_TRUE(r.ok) << r.message;
        // The header's own account: the data chunk's size over the block size.
        auto at = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
        ASSERT_NE(at, bytes.end());
        // Skips the chunk id to its little-endian 32-bit size.
        size_t o = static_cast<size_t>(at - bytes.begin()) + 4;
        // The top byte is widened first so the shift by 24 stays unsigned.
        uint32_t dataSize = bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | static_cast<uint32_t>(bytes[o + 3]) << 24;
        // 16-bit samples take 2 bytes per channel in each frame.
        EXPECT_EQ(pcm.Frames(), dataSize / (pcm.channels * 2u));
        EXPECT_GT(Peak(pcm.samples), 1000);
    }
}

TEST(RealFiles, FreedesktopOggSoundsRenderForTheirWholeLength)
{
    std::vector<std::string> files = FilesIn("/usr/share/sounds/freedesktop/stereo", ".oga", 6);
    if (files.empty()) GTEST_SKIP() << "sound-theme-freedesktop not installed";
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        MusicRenderResult r = RenderMusicFile(f, {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_GT(r.pieceSeconds, 0.0);
        // The rendered length matches the reported piece length to within 2 frames at 44100 Hz.
        EXPECT_NEAR(static_cast<double>(r.Frames()), r.pieceSeconds * 44100, 2.0);
        EXPECT_GT(Peak(r.samples), 100);
    }
}

TEST(RealFiles, OpenMsxSongsPlayThroughToTheEndOfTheirTempoMap)
{
    std::vector<std::string> files = FilesIn("/usr/share/games/openttd/baseset/openmsx", ".mid", 6);
    if (files.empty()) GTEST_SKIP() << "openttd-openmsx not installed";
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // A silent synthesizer keeps this fast; the next test uses the real one.
        MusicRenderOptions opt;
        opt.step = 4096;
        // A recording synthesizer produces no sound, so only the length is checked here, not the
        // peak.
        opt.synth = [](int, std::string&) { return std::make_unique<RecordingSynth>(); };
        MusicRenderResult r = RenderMusicFile(f, opt);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_GT(r.pieceSeconds, 10.0);
        EXPECT_NEAR(static_cast<double>(r.Frames()), r.pieceSeconds * 44100, 1.0);
    }
}

TEST(MusicRender, APieceThatClaimsDaysStopsAtTheCapAndStreamsToItsSink)
{
    // One note held for 2^28 ticks at 5 s a quarter: the tempo map claims
    // years of music.
    TempDir dir;
    const std::string path = dir / "long.mid";
    Track t;
    // 0x0FFFFFFF is the largest delta a 4-byte number holds. At division 1 each tick is a 5 s
    // quarter, about 1.3e9 s in all.
    t.Tempo(0, 5000000).Ev(0, {0x90, 60, 100}).Ev(0x0FFFFFFF, {0x80, 60, 0}).End();
    const Bytes smf = Smf(0, 1, {t});
    ASSERT_TRUE(WriteFileAtomic(path, std::span<const uint8_t>(smf.data(), smf.size())));
    MusicRenderOptions opt;
    // The cap gives 2 × 44100 = 88200 frames, all passed to the sink and none kept in samples.
    opt.maxSeconds = 2;
    opt.synth = [](int, std::string&) { return std::make_unique<RecordingSynth>(); };
    uint64_t sunk = 0;
    opt.sink = [&](const int16_t*, size_t frames) {
        sunk += frames;
        return true;
    };
    MusicRenderResult r = RenderMusicFile(path, opt);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.pieceSeconds, 1.0e6);
    EXPECT_EQ(r.Frames(), 2u * 44100);
    EXPECT_EQ(sunk, r.Frames());
    EXPECT_TRUE(r.samples.empty()) << "nothing is held in memory";

    // A sink returning false fails the whole render.
    opt.sink = [](const int16_t*, size_t) { return false; };
    EXPECT_FALSE(RenderMusicFile(path, opt).ok) << "a failed write stops the rendering";
}

TEST(WaveHeader, SizesStayWithinTheirThirtyTwoBits)
{
    // 2^40 frames overflow 32 bits. The RIFF size at offset 4 saturates at 0xFFFFFFFF, and the
    // data size at offset 40 is that minus the 36 header bytes it leaves out.
    const std::vector<uint8_t> h = WaveHeader16(uint64_t{1} << 40, 2, 44100);
    ASSERT_EQ(h.size(), 44u);
    auto le32 = [&](size_t at) { return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8 | uint32_t{h[at + 2]} << 16 | uint32_t{h[at + 3]} << 24; };
    EXPECT_EQ(le32(4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(40), 0xFFFFFFFFu - 36);
}

TEST(RealFiles, DataToolRendersARealSongAndARealOggToWave)
{
    const std::string song = "/usr/share/games/openttd/baseset/openmsx/train_filled_with_cash.mid";
    const std::string ogg = "/usr/share/sounds/freedesktop/stereo/complete.oga";
    if (!fs::exists(song) || !fs::exists(ogg)) GTEST_SKIP() << "openttd-openmsx or sound-theme-freedesktop missing";
    if (FindSoundFont("").empty()) GTEST_SKIP() << "no General MIDI soundfont";
    TempDir dir;
    struct Case {
        std::string in;
        std::string extra;
        double minSeconds, maxSeconds;
    };
    // Without --seconds, the song renders at its own length of 60 to 80 s. With it, both inputs
    // come out at exactly that length, and the short Ogg loops to fill 3 s.
    const Case cases[] = {
        {song, "", 60, 80},
        {song, " --seconds 2.5", 2.5, 2.5},
        {ogg, "", 0.1, 5},
        {ogg, " --seconds 3", 3, 3},  // loops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + c.extra);
        std::string out = dir / "out.wav";
        // Paths go to the shell in single quotes, and stdout is discarded.
        std::string cmd = std::string(ULVORAN_DATA_TOOL) + " music '" + c.in + "' '" + out + "'" + c.extra + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(out, bytes));
        PcmSound pcm;
        ASSERT_TRUE(ReadWave(bytes, "out.wav", pcm).ok);
        double seconds = static_cast<double>(pcm.Frames()) / pcm.rate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_GT(Peak(pcm.samples), 1000);
        fs::remove(out);
    }
    // A missing input must give a nonzero exit status and leave no output file behind.
    std::string cmd = std::string(ULVORAN_DATA_TOOL) + " music /nonexistent.mid '" + (dir / "x.wav") + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "x.wav"));
}

}  // namespace
}  // namespace ulv
