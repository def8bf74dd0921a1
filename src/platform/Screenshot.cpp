/*
 * Encodes a frame of 0x00RRGGBB pixels in memory, as PNG through libpng or as an uncompressed
 * 24-bit BMP chosen by the file extension, then writes the bytes in one go through
 * WriteFileAtomic.
 */
#include "platform/Screenshot.h"

#include "platform/FileSystem.h"

#include <png.h>
#include <strings.h>
#include <vector>

namespace ulv {

namespace {

// Little-endian, as the BMP header fields need; Put32 is built from two of these.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::vector<uint8_t> EncodeBmp(const uint32_t* px, int w, int h)
{
    // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, padded to 12.
    uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    uint32_t imageSize = stride * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    b.reserve(54 + imageSize);
    b.push_back('B');
    b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, so the pixel data starts right
    // after them.
    Put32(b, 54 + imageSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // A positive height means the rows are stored bottom-up, so the last row of the frame is
    // written first.
    for (int y = h - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[y * w + x];
            // Blue, green, red: the low byte of 0x00RRGGBB goes first.
            b.push_back(static_cast<uint8_t>(p));
            b.push_back(static_cast<uint8_t>(p >> 8));
            b.push_back(static_cast<uint8_t>(p >> 16));
        }
        while (b.size() - start < stride) b.push_back(0);
    }
    return b;
}

void PngAppend(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

bool EncodePng(const uint32_t* px, int w, int h, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    // libpng reports errors by jumping back here; the structs are then freed and false is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[y * w + x];
            // PNG wants red, green, blue, the reverse of the BMP byte order.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool SaveScreenshot(const std::string& path, const uint32_t* pixels, int width, int height)
{
    std::vector<uint8_t> bytes;
    // The suffix test ignores case: "a.PNG" gives PNG, while "a.bmp" or "a" gives BMP.
    bool png = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
    if (png) {
        if (!EncodePng(pixels, width, height, bytes)) return false;
    } else {
        bytes = EncodeBmp(pixels, width, height);
    }
    return WriteFileAtomic(path, bytes);
}

}  // namespace ulv
