// Damaged Ogg Vorbis files are refused with a message before the decoding
// library sets itself up from them: a flipped bit in a stereo file's setup
// header must never end the player with a signal, on the first pass or
// after a rewind.
#include "platform/OggDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <unistd.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

const fs::path kSeeds = fs::path(ULVORAN_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "fuzz_ogg";

std::vector<uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, no reflection).
uint32_t PageCrc(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t{p[i]} << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

struct Page {
    size_t offset, headerLen, bodyLen;
};

std::vector<Page> Pages(const std::vector<uint8_t>& d)
{
    std::vector<Page> pages;
    for (size_t i = 0; i + 27 <= d.size();) {
        const size_t segments = d[i + 26];
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s) body += d[i + 27 + s];
        pages.push_back({i, 27 + segments, body});
        i += 27 + segments + body;
    }
    return pages;
}

// The same stream under another serial number (each page's checksum made
// anew).
std::vector<uint8_t> WithSerial(std::vector<uint8_t> d, uint32_t serial)
{
    for (const Page& p : Pages(d)) {
        for (int b = 0; b < 4; ++b) d[p.offset + 14 + b] = static_cast<uint8_t>(serial >> (8 * b));
        std::fill_n(d.begin() + static_cast<long>(p.offset) + 22, 4, 0);
        const uint32_t crc = PageCrc(d.data() + p.offset, p.headerLen + p.bodyLen);
        for (int b = 0; b < 4; ++b) d[p.offset + 22 + b] = static_cast<uint8_t>(crc >> (8 * b));
    }
    return d;
}

// Decodes as music does: a stretch, back to the start, another stretch.
int64_t DecodeTwice(OggDecoder& ogg)
{
    std::array<float, 2 * 1024> buf{};
    int64_t frames = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 64; ++i) {
            const int n = ogg.Read(buf.data(), 1024);
            if (n <= 0) break;
            frames += n;
        }
        if (!ogg.Rewind()) break;
    }
    return frames;
}

TEST(VorbisHeaders, SoundFilesOfOneToThreeChannelsDecode)
{
    for (const char* name : {"bell.oga", "stereo.ogg", "three-channels.ogg"}) {
        std::string error;
        auto ogg = OpenOggFile((kSeeds / name).string(), error);
        ASSERT_NE(ogg, nullptr) << name << ": " << error;
        EXPECT_GT(DecodeTwice(*ogg), ogg->TotalFrames()) << name;
    }
}

TEST(VorbisHeaders, ACodebookTheDecoderCannotBuildIsARefusedFile)
{
    // A setup header whose codebook 16 has code lengths no Huffman tree
    // has: the library fails to set up, keeps half-built tables and
    // divides by zero when it is set up again after a rewind.
    const fs::path damaged = kSeeds / "stereo-unbuildable-codebook.ogg";
    std::string error;
    EXPECT_EQ(OpenOggFile(damaged.string(), error), nullptr);
    EXPECT_NE(error.find(damaged.string()), std::string::npos) << error;
    EXPECT_NE(error.find("codebook 16 has an impossible Huffman tree"), std::string::npos) << error;
}

TEST(VorbisHeaders, JunkRepeatedPagesAndAReusedSerialAreLeftOut)
{
    const std::vector<uint8_t> stereo = ReadBytes(kSeeds / "stereo.ogg");
    const std::vector<uint8_t> three = ReadBytes(kSeeds / "three-channels.ogg");
    const std::vector<Page> pages = Pages(stereo);
    ASSERT_GE(pages.size(), 4u);
    auto pageBytes = [&](size_t i) {
        const Page& p = pages[i];
        return std::vector<uint8_t>(stereo.begin() + static_cast<long>(p.offset),
                                    stereo.begin() + static_cast<long>(p.offset + p.headerLen + p.bodyLen));
    };
    auto append = [](std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    auto frames = [](const std::vector<uint8_t>& bytes, int64_t& total) {
        const fs::path file = fs::temp_directory_path() / ("ulv-vorbis-" + std::to_string(::getpid()) + ".ogg");
        WriteBytes(file, bytes);
        std::string error;
        auto ogg = OpenOggFile(file.string(), error);
        fs::remove(file);
        if (!ogg) return int64_t{-1};
        total = ogg->TotalFrames();
        return DecodeTwice(*ogg);
    };
    int64_t total = 0;
    const int64_t plain = frames(stereo, total);
    ASSERT_GT(plain, 0);
    const int64_t plainTotal = total;

    // Junk between pages and a page given twice: the stream plays as it is.
    std::vector<uint8_t> damaged;
    for (size_t i = 0; i < pages.size(); ++i) {
        append(damaged, pageBytes(i));
        if (i == 2) {
            append(damaged, {'j', 'u', 'n', 'k', 'O', 'g', 'g'});
            append(damaged, pageBytes(2));
        }
    }
    EXPECT_EQ(frames(damaged, total), plain);
    EXPECT_EQ(total, plainTotal);

    // A second link with the same serial number is left out; one with its
    // own serial number plays after the first.
    std::vector<uint8_t> twice = stereo;
    append(twice, stereo);
    EXPECT_EQ(frames(twice, total), plain);
    EXPECT_EQ(total, plainTotal);
    std::vector<uint8_t> chained = stereo;
    append(chained, WithSerial(three, 77));
    frames(chained, total);
    EXPECT_GT(total, plainTotal);
}

TEST(VorbisHeaders, NoSingleBitFlipInAStereoSetupHeaderEndsThePlayer)
{
    const std::vector<uint8_t> good = ReadBytes(kSeeds / "stereo.ogg");
    const std::vector<Page> pages = Pages(good);
    ASSERT_GE(pages.size(), 3u);
    const Page setup = pages[1];  // the comment and setup headers
    const fs::path file = fs::temp_directory_path() / ("ulv-vorbis-flip-" + std::to_string(::getpid()) + ".ogg");
    std::mt19937 rng(7);
    int refused = 0;
    for (int trial = 0; trial < 150; ++trial) {
        std::vector<uint8_t> d = good;
        const size_t at = setup.offset + setup.headerLen + rng() % setup.bodyLen;
        d[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        std::fill_n(d.begin() + static_cast<long>(setup.offset) + 22, 4, 0);
        const uint32_t crc = PageCrc(d.data() + setup.offset, setup.headerLen + setup.bodyLen);
        for (int b = 0; b < 4; ++b) d[setup.offset + 22 + b] = static_cast<uint8_t>(crc >> (8 * b));
        WriteBytes(file, d);
        std::string error;
        if (auto ogg = OpenOggFile(file.string(), error))
            DecodeTwice(*ogg);
        else
            ++refused;
    }
    fs::remove(file);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace ulv
