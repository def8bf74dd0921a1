/*
 * Turns pictures and music held in memory into file bytes, and saves those bytes. EncodeBmp8
 * writes a file header, a 40-byte info header, a 256-entry colour table and then padded rows from
 * the bottom up. EncodeMidi writes an MThd header and one MTrk chunk per track, timing each event
 * by its variable-length distance from the one before. WriteOutput gives the finished bytes to the
 * atomic file writer and prints any failure.
 */
#include "MediaWriters.h"

#include "platform/ByteWriter.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace ulv::tool {

std::vector<uint8_t> EncodeBmp8(const IndexedPicture& picture, const Palette& palette)
{
    // Each row is padded to a multiple of four bytes: a width of 10 gives (10+3)&~3 = 12.
    const uint32_t stride = (uint32_t(picture.width) + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(picture.height);
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 four-byte colour
    // entries, which is 1078 bytes.
    const uint32_t offset = 14 + 40 + 256 * 4;
    ByteWriter w;
    w.Bytes("BM");
    w.U32(offset + imageBytes);
    w.U32(0);
    w.U32(offset);
    w.U32(40);
    w.I32(picture.width);
    w.I32(picture.height);
    w.U16(1);
    w.U16(8);
    w.U32(0);  // no compression
    w.U32(imageBytes);
    w.I32(2835);  // 72 dots per inch
    w.I32(2835);
    w.U32(256);
    w.U32(0);
    // Each colour entry is stored as blue, green, red and then a zero byte.
    for (const PalEntry& e : palette) {
        w.U8(e.b);
        w.U8(e.g);
        w.U8(e.r);
        w.U8(0);
    }
    // Bitmap rows run bottom-up, so the picture's last row goes out first, each row followed by
    // its padding zeros.
    for (int y = picture.height - 1; y >= 0; --y) {
        w.Bytes(&picture.pixels[size_t(y) * size_t(picture.width)], size_t(picture.width));
        for (uint32_t pad = uint32_t(picture.width); pad < stride; ++pad) w.U8(0);
    }
    return std::move(w.Data());
}

namespace {

// Writes the low `bytes` bytes of v, the most significant first.
void BigEndian(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Seven bits go in each byte, the most significant group first, with the high bit set on every
// byte but the last. For example, 200 splits into groups 0x48 and 0x01 and is written as 0x81
// 0x48. At most four groups are written.
void VariableLength(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 4);
    while (n > 0) {
        --n;
        out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

}  // namespace

std::vector<uint8_t> EncodeMidi(const std::vector<MidiTrack>& tracks, int ticksPerQuarter, uint32_t endTick)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    // The header holds the chunk length 6, format 1, the track count and the ticks per quarter
    // note.
    BigEndian(out, 6, 4);
    BigEndian(out, 1, 2);
    BigEndian(out, uint32_t(tracks.size()), 2);
    BigEndian(out, uint32_t(ticksPerQuarter), 2);
    // The track is taken by value, so sorting it leaves the caller's tracks as they were.
    for (MidiTrack track : tracks) {
        std::stable_sort(track.begin(), track.end(),
                         [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
        std::vector<uint8_t> body;
        uint32_t last = 0;
        for (const MidiEvent& e : track) {
            // Each delta is measured from the previous event's tick. The sort above keeps these
            // deltas from going below zero.
            VariableLength(body, e.tick - last);
            last = e.tick;
            // A meta event is written as 0xFF, its type, and a variable-length count of its
            // remaining bytes. A lone 0xFF gets type 0 and length 0. Any other event is copied
            // byte for byte, with no running status.
            if (!e.bytes.empty() && e.bytes[0] == 0xFF) {
                body.push_back(0xFF);
                body.push_back(e.bytes.size() > 1 ? e.bytes[1] : 0);
                VariableLength(body, uint32_t(e.bytes.size() > 2 ? e.bytes.size() - 2 : 0));
                if (e.bytes.size() > 2) body.insert(body.end(), e.bytes.begin() + 2, e.bytes.end());
            } else {
                body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            }
        }
        // The end-of-track event sits at endTick when that is later than the last event. Otherwise
        // it follows the last event with a delta of 0.
        VariableLength(body, endTick > last ? endTick - last : 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length is known only once the body is complete, which is why the body is built
        // in its own buffer first.
        BigEndian(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (WriteFileAtomic(path, bytes)) return true;
    std::fprintf(stderr, "ulvoran-data: cannot write %s: %s\n", path.c_str(), WriteErrorText(LastWriteError()).c_str());
    return false;
}

}  // namespace ulv::tool
