/*
 * Feeds ReadWave byte images built with the fixture's RIFF helpers and checks what it makes of
 * them. PCM of 8, 16, 24 and 32 bits, in mono, stereo and 5.1, becomes 16-bit samples. Malformed
 * or non-PCM files fail with one of three messages and leave the output as it was, while missing
 * chunks fail with no message. Odd-sized chunks are padded, unknown chunks are skipped, and a file
 * from EncodeWave16 reads back unchanged.
 */
#include "AudioFixtures.h"
#include "audio/WaveFile.h"

#include <cmath>

namespace ulv {
namespace {

using namespace test;

// kBadFile goes with garbage, an empty file or a RIFF of another form. kBadFormat goes with bad
// fmt fields and chunk sizes, and kNotPcm with the ADPCM formats.
const std::string kBadFile = "s.wav の読み込みに失敗しました…\n不正なファイルです。";
const std::string kBadFormat =
    "s.wav の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。";
const std::string kNotPcm = "s.wav の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。";

TEST(WaveFile, PcmOfEveryWidthLayoutAndRateIsRead)
{
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        int value;
        int16_t expected;  // the first sample as 16 bits
    };
    const Case cases[] = {
        {1, 22050, 8, 0x4000, 0x4000},   {2, 22050, 8, -0x4000, -0x4000}, {1, 44100, 16, 1234, 1234},
        {2, 44100, 16, -1234, -1234},    {1, 11025, 16, 32767, 32767},   {1, 48000, 24, -20000, -20000},
        {2, 96000, 24, 32767, 32767},    {1, 44100, 32, -32768, -32768}, {2, 192000, 32, 777, 777},
        {1, 100, 8, 0x4000, 0x4000},     {2, 384000, 16, 5, 5},
    };
    // Every width is scaled to 16 bits, so the value given to PcmWave comes back unchanged. Rates
    // from 100 Hz to 384000 Hz are accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.rate << "Hz " << c.bits << "bit");
        PcmSound pcm;
        WaveResult r = ReadWave(PcmWave(c.channels, c.rate, c.bits, 100, c.value), "s.wav", pcm);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(pcm.rate, static_cast<int>(c.rate));
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.Frames(), 100u);
        EXPECT_EQ(pcm.samples[0], c.expected);
        EXPECT_EQ(pcm.samples.back(), c.expected);
    }
}

TEST(WaveFile, ManyChannelsAreMixedDownToStereoWithoutTheLowFrequencyChannel)
{
    // 5.1 in the wave order: front left and right, centre, low frequency,
    // back left and right; 24-bit samples.
    const int16_t frame[6] = {6000, -6000, 0, 30000, 6000, -6000};
    // Each 24-bit sample is a zero low byte followed by the 16-bit value, so it reads back as
    // exactly that value.
    Bytes data;
    for (int f = 0; f < 3; ++f) {
        for (int16_t s : frame) {
            data.push_back(0);
            Le16(data, static_cast<uint16_t>(s));
        }
    }
    Bytes chunks;
    Chunk(chunks, "fmt ", FmtChunk(1, 6, 48000, 24));
    Chunk(chunks, "data", data);
    PcmSound pcm;
    WaveResult r = ReadWave(Riff(chunks), "s.wav", pcm);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(pcm.channels, 2);
    ASSERT_EQ(pcm.Frames(), 3u);
    // Each side: its front and back speakers plus the centre at 0.7071,
    // divided by those weights (2.7071) so that nothing clips.
    const int16_t side = static_cast<int16_t>(std::lround(12000 / 2.7071));
    // Left is 6000 + 6000 + 0.7071 * 0 = 12000, and 12000 / 2.7071 rounds to 4433. The
    // low-frequency 30000 plays no part.
    EXPECT_EQ(pcm.samples[0], side);
    EXPECT_EQ(pcm.samples[1], -side);
}

TEST(WaveFile, RefusedFilesGetTheirMessages)
{
    Bytes adpcm;
    Chunk(adpcm, "fmt ", FmtChunk(2, 1, 22050, 4, 32));
    Chunk(adpcm, "data", Bytes(64, 0));
    Bytes imaAdpcm;
    Chunk(imaAdpcm, "fmt ", FmtChunk(0x11, 1, 22050, 4, 2));
    Chunk(imaAdpcm, "data", Bytes(64, 0));
    Bytes shortFmt;
    Bytes fmt14 = FmtChunk(1, 1, 22050, 8);
    fmt14.resize(14);
    Chunk(shortFmt, "fmt ", fmt14);
    Chunk(shortFmt, "data", Bytes(8, 128));
    Bytes longFmt;
    Bytes f20 = FmtChunk(1, 1, 22050, 8, 2);
    f20.push_back(0);
    f20.push_back(0);
    Chunk(longFmt, "fmt ", f20);
    Chunk(longFmt, "data", Bytes(8, 128));
    // Byte 12 of the fmt body is the low byte of the block alignment. A delta of 0 keeps the
    // helper's value, so only the channel or bit count is at fault.
    auto fmtWith = [](uint16_t channels, uint16_t bits, int alignDelta) {
        Bytes f = FmtChunk(1, channels, 22050, bits);
        f[12] = static_cast<uint8_t>(f[12] + alignDelta);
        Bytes c;
        Chunk(c, "fmt ", f);
        Chunk(c, "data", Bytes(64, 0));
        return Riff(c);
    };
    Bytes dataBeyondFile;
    Chunk(dataBeyondFile, "fmt ", FmtChunk(1, 1, 22050, 8));
    // The fourth argument sets the declared size, so 1000 bytes are claimed while only 10 follow.
    Chunk(dataBeyondFile, "data", Bytes(10, 128), 1000);
    Bytes listBeyondFile;
    // A chunk before fmt that declares a size near 2^31 must fail instead of being skipped past
    // the end.
    Chunk(listBeyondFile, "LIST", Bytes(4, 0), 0x7FFFFFF0);
    Chunk(listBeyondFile, "fmt ", FmtChunk(1, 1, 22050, 8));

    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    Bytes truncated = PcmWave(1, 22050, 16, 100);
    // Cutting 50 bytes leaves the data chunk shorter than its header declares.
    truncated.resize(truncated.size() - 50);
    const Case cases[] = {
        {"MS ADPCM", Riff(adpcm), kNotPcm},
        {"IMA ADPCM", Riff(imaAdpcm), kNotPcm},
        {"fmt shorter than 16 bytes", Riff(shortFmt), kBadFormat},
        {"fmt longer than 18 bytes", Riff(longFmt), kBadFormat},
        {"12-bit samples", fmtWith(1, 12, 0), kBadFormat},
        {"no channels", fmtWith(0, 16, 0), kBadFormat},
        {"a rate of 99 Hz", [] { return PcmWave(1, 99, 16, 4); }(), kBadFormat},
        {"a rate past 384 kHz", [] { return PcmWave(1, 384001, 16, 4); }(), kBadFormat},
        {"block alignment off by one", fmtWith(2, 16, 1), kBadFormat},
        {"data chunk cut short", truncated, kBadFormat},
        {"data size beyond the file", Riff(dataBeyondFile), kBadFormat},
        {"chunk size beyond the file", Riff(listBeyondFile), kBadFormat},
        {"garbage", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, kBadFile},
        {"RIFF of another form", [] { Bytes b = PcmWave(1, 22050, 8, 4); std::memcpy(&b[8], "AVI ", 4); return b; }(),
         kBadFile},
        {"empty file", Bytes{}, kBadFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcmSound pcm;
        // A sentinel sample shows whether a refused file touched the output.
        pcm.samples = {7};
        WaveResult r = ReadWave(c.file, "s.wav", pcm);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(pcm.samples.size(), 1u);  // left as it was
    }
}

TEST(WaveFile, MissingChunksAndEmptyDataFailWithoutTheirOwnMessage)
{
    Bytes noFmt;
    Chunk(noFmt, "data", Bytes(8, 128));
    Bytes noData;
    Chunk(noData, "fmt ", FmtChunk(1, 1, 22050, 8));
    Bytes emptyData;
    Chunk(emptyData, "fmt ", FmtChunk(1, 1, 22050, 8));
    Chunk(emptyData, "data", {});
    for (const Bytes& chunks : {noFmt, noData, emptyData}) {
        PcmSound pcm;
        WaveResult r = ReadWave(Riff(chunks), "s.wav", pcm);
        EXPECT_FALSE(r.ok);
        // These three fail with an empty message, unlike the refused files above.
        EXPECT_EQ(r.message, "");
    }
}

TEST(WaveFile, OddChunksArePaddedAndOtherChunksSkipped)
{
    Bytes chunks;
    Chunk(chunks, "LIST", Bytes{'a', 'b', 'c'});  // odd: followed by a pad byte
    Chunk(chunks, "fmt ", FmtChunk(1, 1, 8000, 8));
    Chunk(chunks, "fact", Bytes(4, 0));
    Chunk(chunks, "data", Bytes{128, 255, 0});  // odd data at the very end, no pad byte
    // Dropping the pad byte that Chunk added leaves the odd data as the very last byte of the
    // file.
    chunks.pop_back();
    Bytes file = Riff(chunks);
    PcmSound pcm;
    ASSERT_TRUE(ReadWave(file, "s.wav", pcm).ok);
    // 8-bit PCM is unsigned: 128 is silence, 255 becomes 127 * 256 and 0 becomes -128 * 256.
    EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
    // A RIFF size larger than the file, as streaming writers leave it.
    file[4] = file[5] = file[6] = file[7] = 0xFF;
    EXPECT_TRUE(ReadWave(file, "s.wav", pcm).ok);
}

TEST(WaveFile, WrittenWaveReadsBack)
{
    std::vector<int16_t> samples = {1, -1, 32767, -32768, 5, 6};
    PcmSound pcm;
    // A round trip that includes both int16 extremes.
    ASSERT_TRUE(ReadWave(EncodeWave16(samples, 2, 48000), "out.wav", pcm).ok);
    EXPECT_EQ(pcm.samples, samples);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, 48000);
}

}  // namespace
}  // namespace ulv
