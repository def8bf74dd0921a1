// The surface record every drawing operation takes (DDSURFACEDATA): a
// picture's pixels in the screen's colour format, where it came from, and how
// the drawing rules treat it. Also the pixel formats and their conversions.
#pragma once

#include "platform/ZeroedMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ulv {

// Pixel layouts of the engine. DirectDraw rules keep every surface in the
// screen format (8-bit indices, 5-6-5, x-8-8-8); Direct3D rules keep textures
// with alpha (1-5-5-5, 8-8-8-8) and a back buffer without it.
enum class PixFmt : uint8_t { None, I8, R5G6B5, A1R5G5B5, X8R8G8B8, A8R8G8B8 };

constexpr int BytesPerPixel(PixFmt f)
{
    switch (f) {
    case PixFmt::I8:
        return 1;
    case PixFmt::R5G6B5:
    case PixFmt::A1R5G5B5:
        return 2;
    case PixFmt::X8R8G8B8:
    case PixFmt::A8R8G8B8:
        return 4;
    default:
        return 0;
    }
}

// One colour of the palette: red, green, blue and flags.
struct PalEntry {
    uint8_t r = 0, g = 0, b = 0, flags = 0;
    bool operator==(const PalEntry&) const = default;
};

constexpr uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// A pixel as 0xAARRGGBB (an index goes through the palette).
inline uint32_t ToArgb(uint32_t p, PixFmt f, const PalEntry* pal)
{
    switch (f) {
    case PixFmt::I8: {
        const PalEntry& e = pal[p & 0xFF];
        return 0xFF000000u | (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
    }
    case PixFmt::R5G6B5:
        return 0xFF000000u | (Expand5((p >> 11) & 31) << 16) | (Expand6((p >> 5) & 63) << 8) | Expand5(p & 31);
    case PixFmt::A1R5G5B5:
        return ((p & 0x8000) ? 0xFF000000u : 0u) | (Expand5((p >> 10) & 31) << 16) | (Expand5((p >> 5) & 31) << 8) |
               Expand5(p & 31);
    case PixFmt::X8R8G8B8:
        return 0xFF000000u | p;
    case PixFmt::A8R8G8B8:
        return p;
    default:
        return 0;
    }
}

// 0xAARRGGBB to a pixel (channels truncated). Not for indices.
inline uint32_t FromArgb(uint32_t c, PixFmt f)
{
    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (f) {
    case PixFmt::R5G6B5:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case PixFmt::A1R5G5B5:
        return (a >= 0x80 ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case PixFmt::X8R8G8B8:
        return c & 0x00FFFFFFu;
    case PixFmt::A8R8G8B8:
        return c;
    default:
        return 0;
    }
}

// Direct3D memory types of a texture-backed surface.
enum D3DMemoryType : int { DTMEMORYTYPE_VIDEO_RT = 0, DTMEMORYTYPE_SYSTEM = 1, DTMEMORYTYPE_VIDEO_NORT = 2 };

struct DDSURFACEDATA {
    std::string name;  // "BackBuffer", "OffScreen", "OffScreenFromFile", ...
    int width = 0, height = 0;
    int allocWidth = 0, allocHeight = 0;
    std::string fileName;  // the picture file (CP932), "E" for an empty surface
    int memClass = 0;      // DirectDraw: 0 video memory, 1 system memory
    int d3dType = DTMEMORYTYPE_VIDEO_RT;
    int mirrorCellW = 0, mirrorCellH = 0;
    // Direct3D: the surface whose pixels this one shows (mirrored inside its
    // cells when a mirror cell size is set); drawing reads that surface.
    DDSURFACEDATA* mirrorSource = nullptr;
    int bLost = 0;
    bool colorKey = false;       // the transparent colour is not drawn
    bool renderTarget = false;   // Direct3D: drawn to as a render target
    bool sharesTexture = false;
    bool indexMapWanted = false;
    PixFmt fmt = PixFmt::None;
    // The pixels, in the vector of the format's width. They start as zeros
    // that cost nothing until drawn to.
    template <class T>
    using PixelVector = std::vector<T, ZeroedAllocator<T>>;
    PixelVector<uint8_t> px8;
    PixelVector<uint16_t> px16;
    PixelVector<uint32_t> px32;
    std::vector<uint8_t> indexMap;  // palette number of each pixel, when asked for

    bool HasPixels() const { return fmt != PixFmt::None && width > 0 && height > 0; }

    template <class T>
    T* Pixels();
    template <class T>
    const T* Pixels() const { return const_cast<DDSURFACEDATA*>(this)->Pixels<T>(); }
    template <class T>
    T* Row(int y) { return Pixels<T>() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    template <class T>
    const T* Row(int y) const { return Pixels<T>() + static_cast<size_t>(y) * static_cast<size_t>(width); }

    // The pixel at (x, y) as a raw value (0 outside or without pixels).
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t v);

    // Gives the surface w x h pixels of format f, all set to v.
    void Allocate(int w, int h, PixFmt f, uint32_t v);
    // Drops the pixels and every link; the record becomes empty.
    void Release();
};

template <>
inline uint8_t* DDSURFACEDATA::Pixels<uint8_t>() { return px8.data(); }
template <>
inline uint16_t* DDSURFACEDATA::Pixels<uint16_t>() { return px16.data(); }
template <>
inline uint32_t* DDSURFACEDATA::Pixels<uint32_t>() { return px32.data(); }

}  // namespace ulv
