/*
 * Decodes a Windows bitmap held in memory into a cBitmap. DecodeBmp checks the signature, lets
 * ReadHeader read the info header, and then checks the size, depth and compression together. It
 * reads any separate bit-field masks and the colour table, and unpacks the pixels either through
 * DecodeRle or a loop per depth. For palettized pictures the colour numbers land in index first
 * and rgb is filled from the colour table at the end. The caller's cBitmap is assigned only after
 * every check has passed, so a failed decode leaves it as it was. LoadBmpFile reads a whole file
 * and puts its path in front of any error.
 */
#include "gfx/Bitmap.h"

#include "platform/ByteReader.h"
#include "platform/FileSystem.h"

#include <bit>

namespace ulv {

namespace {

// Compression numbers as the header stores them; kAlphaBitFields is taken only from a Windows
// header.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Pictures past the sizes a surface can take are refused before anything
// is allocated: a run-length file of a few bytes can claim any size.
constexpr int kMaxSide = 16384;
// 2^24 pixels: a 16384 x 16384 picture passes each side check but is refused here, since it holds
// 2^28 pixels.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

// Width and height are 64-bit so that negating a top-down height, even the smallest 32-bit value,
// cannot overflow.
struct Header {
    int64_t width = 0;
    int64_t height = 0;  // negative: rows top-down
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t clrUsed = 0;
    // Filled from the header only for Windows headers of 52 bytes or more; otherwise DecodeBmp may
    // read them from after the header.
    uint32_t masks[4] = {};  // red, green, blue, alpha
    bool haveMasks = false;
    bool os2 = false;
    uint32_t paletteEntrySize = 4;
    // File offset just past the 14-byte file header and the info header, where masks or the colour
    // table begin.
    uint64_t paletteOffset = 0;
};

// One channel of a bit-field pixel: its place and its largest value.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // Refuses masks with a gap: 0x0F0 gives shift 4 and max 15, and 15 & 16 is 0, so it passes;
    // 0x0A0 gives max 5, and 5 & 6 is 4, so it fails. A zero mask passes and leaves max at 0.
    bool Set(uint32_t m)
    {
        mask = m;
        if (m == 0) return true;
        shift = std::countr_zero(m);
        max = m >> shift;
        return (max & (max + 1)) == 0;  // the bits must be contiguous
    }
    // Scales the field to 0..255: a 5-bit value of 31 gives 255, and 16 gives 16*255/31 = 131. A
    // zero mask yields 0.
    uint32_t Get(uint32_t p) const { return max ? ((p & mask) >> shift) * 255 / max : 0; }
};

// Reads the info header with r placed just after the 14-byte file header. Size 12 is OS/2 1.x; 40,
// 52, 56, 108 and 124 are Windows headers; any other size from 16 to 64 is taken as OS/2 2.x.
bool ReadHeader(ByteReader& r, uint64_t fileSize, Header& h, std::string& error)
{
    uint32_t size = r.U32();
    if (r.Failed()) {
        error = "the header is cut short";
        return false;
    }
    if (size == 12) {
        // OS/2 1.x: 16-bit sizes, colour table of 3-byte entries.
        h.width = r.U16();
        h.height = r.U16();
        r.U16();
        h.bitCount = r.U16();
        h.os2 = true;
        h.paletteEntrySize = 3;
    } else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124 || (size >= 16 && size <= 64)) {
        // The whole header must lie inside the file before its bytes are copied out.
        if (uint64_t{14} + size > fileSize) {
            error = "the header is cut short";
            return false;
        }
        // Zero-filled, so fields past a short header read as 0: a 16-byte OS/2 2.x header holds
        // nothing after the bit count, which makes its compression and colour count 0.
        uint8_t raw[124] = {};
        r.ReadBytes(raw, size - 4);
        ByteReader f(std::span<const uint8_t>(raw, sizeof raw));
        h.width = f.I32();
        h.height = f.I32();
        f.U16();
        h.bitCount = f.U16();
        h.compression = f.U32();
        // Skips the image size and the two resolution fields; the U32 after the colour count is
        // the important-colour count, which is not used.
        f.Skip(12);
        h.clrUsed = f.U32();
        f.U32();
        bool windows = size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
        h.os2 = !windows;
        // Compression values 3 and above have other meanings in OS/2 headers and are refused.
        if (h.os2 && h.compression > kRle4) {
            error = "OS/2 Huffman and RLE24 compression are not supported";
            return false;
        }
        if (windows && size >= 52) {
            // A 52-byte header carries red, green and blue masks; 56 bytes and more add the alpha
            // mask.
            for (int i = 0; i < (size >= 56 ? 4 : 3); ++i) h.masks[i] = f.U32();
            h.haveMasks = true;
        }
    } else {
        error = "unknown header size " + std::to_string(size);
        return false;
    }
    h.paletteOffset = 14 + uint64_t{size};
    return !r.Failed();
}

// Rows are padded to a multiple of 4 bytes: width 10 at 24 bits is 240 bits, (240+31)/32*4 = 32
// bytes.
uint64_t RowStride(uint64_t width, uint32_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// Run-length decoding; rows are counted from the bottom. Pixels the data
// never reach stay colour 0; a run past the edge is cut at the edge.
void DecodeRle(std::span<const uint8_t> data, bool four, int w, int h, std::vector<uint8_t>& index)
{
    size_t p = 0;
    int x = 0, y = 0;
    auto put = [&](int v) {
        // y counts from the bottom, so it is flipped into the top-first index buffer; pixels off
        // the picture are dropped, but x still advances.
        if (x < w && y < h) index[static_cast<size_t>(h - 1 - y) * w + x] = static_cast<uint8_t>(v);
        ++x;
    };
    // Each step needs a pair of bytes; a lone trailing byte is ignored, and decoding stops once y
    // reaches the height.
    while (p + 1 < data.size() && y < h) {
        uint8_t n = data[p], v = data[p + 1];
        p += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (v & 15) : (v >> 4)) : v);
            continue;
        }
        if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            return;
        } else if (v == 2) {
            // A delta cut off by the end of the data, or an absolute run longer than the data
            // left, ends decoding with what has been written so far.
            if (p + 1 >= data.size()) return;
            x += data[p];
            y += data[p + 1];
            p += 2;
        } else {
            size_t bytes = four ? (v + 1u) / 2 : v;
            if (p + bytes > data.size()) return;
            for (int i = 0; i < v; ++i) put(four ? ((i & 1) ? (data[p + i / 2] & 15) : (data[p + i / 2] >> 4)) : data[p + i]);
            // Absolute runs are padded to an even byte count: an RLE4 run of 5 pixels takes 3
            // bytes and is padded to 4.
            p += (bytes + 1) & ~size_t{1};
        }
    }
}

}  // namespace

bool DecodeBmp(std::span<const uint8_t> file, cBitmap& out, std::string& error)
{
    ByteReader r(file);
    if (r.U8() != 'B' || r.U8() != 'M') {
        error = "not a bitmap file (no BM signature)";
        return false;
    }
    // Skips the file size and the reserved fields before the pixel offset.
    r.Skip(8);
    uint64_t offBits = r.U32();
    Header h;
    if (!ReadHeader(r, file.size(), h, error)) return false;

    bool topDown = h.height < 0;
    int64_t height = topDown ? -h.height : h.height;
    // Each side is checked first, so the 64-bit product cannot overflow.
    if (h.width <= 0 || height <= 0 || h.width > kMaxSide || height > kMaxSide ||
        static_cast<uint64_t>(h.width * height) > kMaxPixels) {
        error = "bad picture size " + std::to_string(h.width) + "x" + std::to_string(h.height);
        return false;
    }
    uint32_t bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        error = "unsupported depth " + std::to_string(bpp);
        return false;
    }
    bool rle = h.compression == kRle8 || h.compression == kRle4;
    // Plain bit fields are accepted from any header that reaches here; alpha bit fields only from
    // Windows headers.
    bool fields = h.compression == kBitFields || (h.compression == kAlphaBitFields && !h.os2);
    if (!(h.compression == kRgb || (h.compression == kRle8 && bpp == 8) || (h.compression == kRle4 && bpp == 4) ||
          (fields && (bpp == 16 || bpp == 32)))) {
        error = "unsupported compression " + std::to_string(h.compression) + " at depth " + std::to_string(bpp);
        return false;
    }
    // Run-length pictures must be stored bottom-up.
    if (rle && topDown) {
        error = "a compressed picture cannot be stored top-down";
        return false;
    }

    // Bit-field masks of a Windows 3.x header follow it.
    uint64_t tableOffset = h.paletteOffset;
    // Only a 40-byte Windows header reaches this branch: larger ones carry their masks, and OS/2
    // headers refuse compression 3 and above. Its 12 or 16 mask bytes push the colour table back.
    if (fields && !h.haveMasks) {
        int n = h.compression == kAlphaBitFields ? 4 : 3;
        ByteReader m(file);
        if (!m.Skip(tableOffset) || !m.Need(uint64_t(n) * 4)) {
            error = "the colour masks lie outside the file";
            return false;
        }
        for (int i = 0; i < n; ++i) h.masks[i] = m.U32();
        tableOffset += uint64_t(n) * 4;
    }

    cBitmap bm;
    bm.width = static_cast<int>(h.width);
    bm.height = static_cast<int>(height);
    bm.bitCount = static_cast<int>(bpp);

    if (bpp <= 8) {
        // An OS/2 1.x header has no colour count, so it gets the full 2^bpp table; a Windows
        // header can claim any count, which is capped at 256 by the next check.
        uint64_t n = h.clrUsed ? h.clrUsed : (uint64_t{1} << bpp);
        if (h.os2 && h.clrUsed == 0) n = uint64_t{1} << bpp;
        if (n > 256) {
            error = "more than 256 colours in the colour table";
            return false;
        }
        if (tableOffset + n * h.paletteEntrySize > file.size()) {
            error = "the colour table lies outside the file";
            return false;
        }
        const uint8_t* t = file.data() + tableOffset;
        bm.colors.resize(n);
        for (uint64_t i = 0; i < n; ++i) {
            const uint8_t* e = t + i * h.paletteEntrySize;
            // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored,
            // so both entry sizes read alike.
            bm.colors[i] = PalEntry{e[2], e[1], e[0], 0};
        }
    }

    if (offBits < 14 || offBits > file.size()) {
        error = "the pixel offset lies outside the file";
        return false;
    }
    uint64_t stride = RowStride(static_cast<uint64_t>(h.width), bpp);
    // Uncompressed rows must all fit: 100 rows of 32 bytes after offset 1078 need 4278 bytes.
    // Run-length data is not checked here; the decoder stops at the end of the span.
    if (!rle && offBits + stride * static_cast<uint64_t>(height) > file.size()) {
        error = "the pixels do not fit in the file";
        return false;
    }

    size_t count = static_cast<size_t>(bm.width) * static_cast<size_t>(bm.height);
    // Both buffers start zeroed, so pixels that run-length data never reaches keep colour 0.
    bm.rgb.assign(count, 0);
    if (bpp <= 8) bm.index.assign(count, 0);

    if (rle) {
        DecodeRle(file.subspan(offBits), h.compression == kRle4, bm.width, bm.height, bm.index);
    } else {
        Channel ch[3];
        if (bpp == 16 || bpp == 32) {
            // Without bit fields, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8 with
            // the top byte ignored.
            uint32_t def16[3] = {0x7C00, 0x03E0, 0x001F}, def32[3] = {0xFF0000, 0xFF00, 0xFF};
            bool own = fields;
            for (int i = 0; i < 3; ++i) {
                uint32_t m = own ? h.masks[i] : (bpp == 16 ? def16[i] : def32[i]);
                if ((bpp == 16 && m > 0xFFFF) || !ch[i].Set(m)) {
                    error = "bad colour masks";
                    return false;
                }
            }
        }
        for (int row = 0; row < bm.height; ++row) {
            // In a bottom-up file the first stored row is the bottom row of the picture.
            int y = topDown ? row : bm.height - 1 - row;
            const uint8_t* s = file.data() + offBits + stride * static_cast<uint64_t>(row);
            uint32_t* o = bm.rgb.data() + static_cast<size_t>(y) * bm.width;
            uint8_t* oi = bpp <= 8 ? bm.index.data() + static_cast<size_t>(y) * bm.width : nullptr;
            for (int x = 0; x < bm.width; ++x) {
                switch (bpp) {
                case 1:
                    // The most significant bit is the leftmost pixel; for 4-bit pixels the high
                    // nibble comes first.
                    oi[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
                    break;
                case 4:
                    oi[x] = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
                    break;
                case 8:
                    oi[x] = s[x];
                    break;
                case 24:
                    // 24-bit pixels are stored blue, green, red.
                    o[x] = (uint32_t{s[x * 3 + 2]} << 16) | (uint32_t{s[x * 3 + 1]} << 8) | s[x * 3];
                    break;
                default: {
                    // Pixels are assembled little-endian; only the red, green and blue masks are
                    // used, so alpha is dropped.
                    uint32_t p = bpp == 16 ? uint32_t(s[x * 2] | (s[x * 2 + 1] << 8))
                                           : uint32_t(s[x * 4]) | (uint32_t(s[x * 4 + 1]) << 8) |
                                                 (uint32_t(s[x * 4 + 2]) << 16) | (uint32_t(s[x * 4 + 3]) << 24);
                    o[x] = (ch[0].Get(p) << 16) | (ch[1].Get(p) << 8) | ch[2].Get(p);
                }
                }
            }
        }
    }
    if (bpp <= 8) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t k = bm.index[i];
            // A colour number beyond the colour table leaves the pixel black.
            if (k < bm.colors.size()) {
                const PalEntry& e = bm.colors[k];
                bm.rgb[i] = (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
            }
        }
    }
    out = std::move(bm);
    return true;
}

bool LoadBmpFile(const std::string& path, cBitmap& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodeBmp(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace ulv
