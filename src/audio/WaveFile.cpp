#include "audio/WaveFile.h"

#include "core/Report.h"
#include "platform/ByteReader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

namespace ulv {

namespace {

struct Chunk {
    size_t data = 0;  // offset of the chunk's bytes
    uint32_t size = 0;
};

bool IdIs(std::span<const uint8_t> bytes, size_t at, const char* id)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id, 4) == 0;
}

uint32_t Le32(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

enum class Find { Found, Missing, Broken };

// The rates the mixer resamples from: the range sound cards were given by
// games (100 Hz to well past studio rates).
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 384000;
// A wave file names up to 18 speaker positions.
constexpr uint16_t kMaxChannels = 18;

// One sample at 16-bit scale.
int SampleAt(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1: return (static_cast<int>(p[0]) - 128) * 256;
    case 2: return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    case 3: return static_cast<int16_t>(static_cast<uint16_t>(p[1] | (p[2] << 8)));
    default: return static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
    }
}

// How much of each speaker of a many-channel file goes to the left and the
// right, in the wave format's speaker order (front left, front right,
// centre, low frequency, back left, back right, front left and right of
// centre, back centre, side left, side right); further speakers alternate.
void SpeakerWeights(int channel, double& left, double& right)
{
    static constexpr double kHalf = 0.7071;
    static constexpr double kTable[][2] = {{1, 0}, {0, 1}, {kHalf, kHalf}, {0, 0}, {1, 0}, {0, 1},
                                           {1, 0}, {0, 1}, {kHalf, kHalf}, {1, 0}, {0, 1}};
    if (channel < static_cast<int>(std::size(kTable))) {
        left = kTable[channel][0];
        right = kTable[channel][1];
    } else {
        left = channel % 2 == 0 ? 1 : 0;
        right = 1 - left;
    }
}

// Mixes a frame of many channels down to stereo; each side is divided by
// the sum of its weights so that nothing clips.
void MixDown(const uint8_t* frame, int channels, int bytes, int16_t* out)
{
    double l = 0, r = 0, wl = 0, wr = 0;
    for (int c = 0; c < channels; ++c) {
        double a, b;
        SpeakerWeights(c, a, b);
        const int s = SampleAt(frame + c * bytes, bytes);
        l += a * s;
        r += b * s;
        wl += a;
        wr += b;
    }
    out[0] = static_cast<int16_t>(wl > 0 ? std::lround(l / wl) : 0);
    out[1] = static_cast<int16_t>(wr > 0 ? std::lround(r / wr) : 0);
}

// Looks for chunk `id` from `pos` on, up to `limit`. A chunk that claims
// more bytes than remain makes the file broken. Odd-sized chunks are
// followed by a pad byte; a missing pad at the very end is tolerated.
Find FindChunk(std::span<const uint8_t> bytes, size_t& pos, size_t limit, const char* id, Chunk& out)
{
    while (pos + 8 <= limit) {
        uint32_t size = Le32(bytes, pos + 4);
        if (size > limit - pos - 8) return Find::Broken;
        size_t data = pos + 8;
        size_t next = data + size + (size & 1u);
        bool match = IdIs(bytes, pos, id);
        pos = next < limit ? next : limit;
        if (match) {
            out.data = data;
            out.size = size;
            return Find::Found;
        }
    }
    return Find::Missing;
}

}  // namespace

WaveResult ReadWave(std::span<const uint8_t> bytes, const std::string& name, PcmSound& out)
{
    WaveResult r;
    const std::string badFile = Format("%s の読み込みに失敗しました…\n不正なファイルです。", name.c_str());
    const std::string badFormat = Format(
        "%s の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。",
        name.c_str());
    const std::string notPcm =
        Format("%s の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。", name.c_str());

    if (bytes.size() < 12 || !IdIs(bytes, 0, "RIFF") || !IdIs(bytes, 8, "WAVE")) {
        r.message = badFile;
        return r;
    }
    // Writers that stream often leave a RIFF size larger than the file: the
    // file's own end bounds the chunks.
    uint64_t riffEnd = 8 + static_cast<uint64_t>(Le32(bytes, 4));
    size_t limit = riffEnd < bytes.size() ? static_cast<size_t>(riffEnd) : bytes.size();

    size_t pos = 12;
    Chunk fmt;
    Find f = FindChunk(bytes, pos, limit, "fmt ", fmt);
    if (f == Find::Broken) {
        r.message = badFormat;
        return r;
    }
    if (f == Find::Missing) return r;

    ByteReader in(bytes.subspan(fmt.data, fmt.size));
    uint16_t tag = in.U16();
    uint16_t channels = in.U16();
    uint32_t rate = in.U32();
    in.U32();  // bytes per second: derived, not trusted
    uint16_t blockAlign = in.U16();
    uint16_t bits = in.U16();
    if (fmt.size >= 2 && tag != 1) {
        r.message = notPcm;
        return r;
    }
    if (fmt.size < 16 || fmt.size > 18 || in.Failed()) {
        r.message = badFormat;
        return r;
    }
    bool sane = channels >= 1 && channels <= kMaxChannels && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                blockAlign == channels * (bits / 8) && rate >= kMinRate && rate <= kMaxRate;
    if (!sane) {
        r.message = badFormat;
        return r;
    }

    Chunk data;
    f = FindChunk(bytes, pos, limit, "data", data);
    if (f == Find::Broken) {
        r.message = badFormat;
        return r;
    }
    if (f == Find::Missing || data.size == 0) return r;

    size_t frames = data.size / blockAlign;
    if (frames == 0) return r;
    PcmSound pcm;
    pcm.rate = static_cast<int>(rate);
    pcm.channels = std::min<int>(channels, 2);
    pcm.samples.resize(frames * pcm.channels);
    const uint8_t* src = bytes.data() + data.data;
    const int width = bits / 8;
    if (channels <= 2) {
        for (size_t i = 0; i < pcm.samples.size(); ++i)
            pcm.samples[i] = static_cast<int16_t>(SampleAt(src + i * width, width));
    } else {
        for (size_t f = 0; f < frames; ++f) MixDown(src + f * blockAlign, channels, width, &pcm.samples[2 * f]);
    }
    out = std::move(pcm);
    r.ok = true;
    return r;
}

std::vector<uint8_t> WaveHeader16(uint64_t dataBytes, int channels, int rate)
{
    std::vector<uint8_t> out;
    // The sizes of a RIFF file are 32-bit: a longer data part is not described.
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, kMaxWaveDataBytes));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto putId = [&](const char* id) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
    };
    putId("RIFF");
    put32(36 + data);
    putId("WAVE");
    putId("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    putId("data");
    put32(data);
    return out;
}

std::vector<uint8_t> EncodeWave16(std::span<const int16_t> samples, int channels, int rate)
{
    std::vector<uint8_t> out = WaveHeader16(samples.size() * 2, channels, rate);
    out.reserve(out.size() + samples.size() * 2);
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

}  // namespace ulv
