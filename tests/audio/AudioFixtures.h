// Hand-built sound and music files for the audio tests: wave files chunk by
// chunk, Standard MIDI Files track by track, a synthesizer that records what
// it is sent, and a report log in a scratch folder.
#pragma once

#include "TestUtil.h"
#include "core/Process.h"
#include "core/Report.h"
#include "platform/MidiSynth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ulv::test {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
inline void Be16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void Be32(Bytes& b, uint32_t v)
{
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}
inline void Id(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk: id, little-endian size (or `claimed`), bytes, pad byte when odd.
inline void Chunk(Bytes& b, const char* id, const Bytes& data, int64_t claimed = -1, bool pad = true)
{
    Id(b, id);
    Le32(b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) b.push_back(0);
}

inline Bytes FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extra = -1)
{
    Bytes f;
    Le16(f, tag);
    Le16(f, channels);
    Le32(f, rate);
    Le32(f, rate * channels * bits / 8);
    Le16(f, static_cast<uint16_t>(channels * bits / 8));
    Le16(f, bits);
    if (extra >= 0) Le16(f, static_cast<uint16_t>(extra));
    return f;
}

inline Bytes Riff(const Bytes& chunks)
{
    Bytes b;
    Id(b, "RIFF");
    Le32(b, static_cast<uint32_t>(4 + chunks.size()));
    Id(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// A PCM wave file of `frames` frames of a constant sample value.
inline Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, int value = 1000)
{
    Bytes data;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            data.push_back(static_cast<uint8_t>(128 + value / 256));
        } else {
            // Wider samples carry the 16-bit value in their top bytes.
            for (int low = 16; low < bits; low += 8) data.push_back(0x5A);
            Le16(data, static_cast<uint16_t>(static_cast<int16_t>(value)));
        }
    }
    Bytes chunks;
    Chunk(chunks, "fmt ", FmtChunk(1, channels, rate, bits));
    Chunk(chunks, "data", data);
    return Riff(chunks);
}

// A track of a Standard MIDI File, event by event.
struct Track {
    Bytes bytes;
    Track& Delta(uint32_t d)
    {
        uint8_t buf[4];
        int n = 0;
        buf[n++] = d & 0x7F;
        while ((d >>= 7) && n < 4) buf[n++] = static_cast<uint8_t>(0x80 | (d & 0x7F));
        while (n) bytes.push_back(buf[--n]);
        return *this;
    }
    Track& Raw(std::initializer_list<uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    Track& Ev(uint32_t delta, std::initializer_list<uint8_t> b) { return Delta(delta).Raw(b); }
    Track& Tempo(uint32_t delta, uint32_t usPerQuarter)
    {
        return Ev(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                          static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
    }
    Track& End(uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
};

inline Bytes Smf(uint16_t format, uint16_t division, const std::vector<Track>& tracks, uint32_t headerLen = 6)
{
    Bytes b;
    Id(b, "MThd");
    Be32(b, headerLen);
    Be16(b, format);
    Be16(b, static_cast<uint16_t>(tracks.size()));
    Be16(b, division);
    for (uint32_t i = 6; i < headerLen; ++i) b.push_back(0);
    for (const Track& t : tracks) {
        Id(b, "MTrk");
        Be32(b, static_cast<uint32_t>(t.bytes.size()));
        b.insert(b.end(), t.bytes.begin(), t.bytes.end());
    }
    return b;
}

// A synthesizer that renders silence and records every message with the
// frame at which it arrived.
class RecordingSynth : public MidiSynth {
public:
    struct Message {
        uint64_t frame;
        uint8_t status, d1, d2;
        size_t sysexLength;
    };
    void ShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override
    {
        std::lock_guard lock(mutex);
        log.push_back({frames, status, d1, d2, 0});
    }
    void SysEx(std::span<const uint8_t> m) override
    {
        std::lock_guard lock(mutex);
        log.push_back({frames, 0xF0, 0, 0, m.size()});
    }
    void Reset() override { ++resets; }
    void MixInto(float*, int n) override { frames += static_cast<uint64_t>(n); }

    std::vector<Message> NoteOns()
    {
        std::lock_guard lock(mutex);
        std::vector<Message> out;
        for (const Message& m : log)
            if ((m.status & 0xF0) == 0x90 && m.d2 > 0) out.push_back(m);
        return out;
    }

    std::mutex mutex;
    std::vector<Message> log;
    uint64_t frames = 0;
    int resets = 0;
};

// The report log in a scratch folder, which is also the current folder (the
// game folder that data paths resolve against).
struct AudioReportTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    void SetUp() override
    {
        cwd = std::make_unique<ScopedCwd>(dir.Path());
        ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
        TakeCloseRequest();
    }
    void TearDown() override
    {
        ReportOpen("");
        TakeCloseRequest();
        cwd.reset();
    }
    std::string Log() { return ReadText(dir.Path() / "Report_Game.txt"); }
    void Write(const std::string& name, const Bytes& bytes)
    {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace ulv::test
