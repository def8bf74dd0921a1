/*
 * Builds the demo palette from fixed colour ramps, lays out the palette picture, and reads a
 * palette back from the colour table of an 8-bit bitmap. From such a palette, ThemePalette
 * rearranges only entries 16..207, in groups of sixteen, and leaves the rest alone. BlendTable
 * then maps each pair of entries to the entry nearest their average colour, remembering each
 * average it has already looked up. The blendtables command chains ReadPalette, ThemePalette and
 * BlendTable for each theme.
 */
#include "DemoPalette.h"

#include "gfx/Bitmap.h"

#include <cstdio>
#include <unordered_map>

namespace ulv::tool {

namespace {

uint8_t Lerp(int a, int b, int i, int n)
{
    // Step i of n from a to b in integers; the division truncates toward zero, so i == n gives b
    // exactly and i == 0 gives a, e.g. Lerp(0, 255, 4, 8) = 127.
    return static_cast<uint8_t>(a + (b - a) * i / n);
}

PalEntry Ramp(PalEntry from, PalEntry to, int i, int n)
{
    return PalEntry{Lerp(from.r, to.r, i, n), Lerp(from.g, to.g, i, n), Lerp(from.b, to.b, i, n), 0};
}

}  // namespace

Palette DemoPalette()
{
    Palette pal{};
    pal[0] = PalEntry{255, 0, 255, 0};
    for (int i = 1; i < 16; ++i) pal[i] = PalEntry{uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 0};
    // Hue h of twelve: red, orange, yellow, lime, green, spring, cyan,
    // azure, blue, violet, magenta, rose.
    static const int kHues[12][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0},
                                     {0, 255, 0},   {0, 255, 128}, {0, 255, 255}, {0, 128, 255},
                                     {0, 0, 255},   {128, 0, 255}, {255, 0, 255}, {255, 0, 128}};
    for (int h = 0; h < 12; ++h) {
        PalEntry pure{uint8_t(kHues[h][0]), uint8_t(kHues[h][1]), uint8_t(kHues[h][2]), 0};
        for (int s = 0; s < 16; ++s) {
            // Shades 0..7 climb from black to the pure hue, reached at s = 7 (step 8 of 8); shades
            // 8..15 climb from the hue toward white and stop 8/9 of the way, so no shade is pure
            // white. Red shade 3, for example, is 255 * 4 / 8 = 127, giving {127, 0, 0}.
            pal[16 + h * 16 + s] =
                s < 8 ? Ramp(PalEntry{0, 0, 0, 0}, pure, s + 1, 8) : Ramp(pure, PalEntry{255, 255, 255, 0}, s - 7, 9);
        }
    }
    // With i running 0..15 over n = 15, both end colours are included.
    for (int i = 0; i < 16; ++i) pal[208 + i] = Ramp(PalEntry{48, 24, 8, 0}, PalEntry{255, 226, 190, 0}, i, 15);
    for (int i = 0; i < 16; ++i) pal[224 + i] = Ramp(PalEntry{14, 18, 34, 0}, PalEntry{206, 214, 232, 0}, i, 15);
    pal[240] = PalEntry{255, 255, 255, 0};
    pal[241] = PalEntry{255, 255, 255, 0};
    pal[242] = PalEntry{0, 0, 0, 0};
    for (int i = 0; i < 13; ++i) pal[243 + i] = Ramp(PalEntry{96, 64, 0, 0}, PalEntry{255, 244, 160, 0}, i, 12);
    return pal;
}

IndexedPicture PalettePicture()
{
    IndexedPicture p(16, 24, 0);
    // Rows 0..7 stay 0, so the top-left pixel is the transparent entry; entry 37, for example,
    // lands at column 5, row 10.
    for (int k = 0; k < 256; ++k) p.Set(k % 16, 8 + k / 16, uint8_t(k));
    return p;
}

bool ReadPalette(const std::string& path, Palette& out)
{
    cBitmap bm;
    std::string error;
    if (!LoadBmpFile(path, bm, error)) {
        std::fprintf(stderr, "ulvoran-data: %s\n", error.c_str());
        return false;
    }
    if (bm.bitCount != 8 || bm.colors.empty()) {
        std::fprintf(stderr, "ulvoran-data: %s is not an 8-bit picture with a colour table\n", path.c_str());
        return false;
    }
    // Entries past a short colour table stay zero (black); entries of a table longer than 256 are
    // dropped.
    out = Palette{};
    for (size_t i = 0; i < bm.colors.size() && i < out.size(); ++i) out[i] = bm.colors[i];
    return true;
}

Palette ThemePalette(const Palette& base, int theme)
{
    Palette out = base;
    for (int g = 0; g < 12; ++g) {
        // For theme <= 11, group g takes group (g + theme) % 12, so theme 3 puts group 3 into
        // group 0 and group 2 into group 11. For theme >= 12, every group copies the single group
        // theme - 11, so theme 12 is all group 1.
        int from = theme <= 11 ? (g + theme) % 12 : theme - 11;
        for (int i = 0; i < 16; ++i) out[size_t(16 + g * 16 + i)] = base[size_t(16 + from * 16 + i)];
    }
    return out;
}

std::vector<uint8_t> BlendTable(const Palette& palette)
{
    std::unordered_map<uint32_t, uint8_t> nearest;
    // Results are memoised by the packed RGB of the averaged colour. The search starts at 1, so
    // entry 0 is never chosen. Distance weighs green 4, red 3 and blue 2, and the strict < keeps
    // the lowest index on ties.
    auto find = [&](int r, int g, int b) {
        uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        auto it = nearest.find(key);
        if (it != nearest.end()) return it->second;
        int best = 1;
        long bestDistance = -1;
        for (int i = 1; i < 256; ++i) {
            const PalEntry& e = palette[size_t(i)];
            long dr = e.r - r, dg = e.g - g, db = e.b - b;
            long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
        }
        nearest.emplace(key, uint8_t(best));
        return uint8_t(best);
    };
    std::vector<uint8_t> table(65536);
    for (int a = 0; a < 256; ++a) {
        // Only b >= a is computed and written to both cells, since the average is the same either
        // way. The pair (0, 0) is the one case that yields 0.
        for (int b = a; b < 256; ++b) {
            const PalEntry& x = palette[size_t(a)];
            const PalEntry& y = palette[size_t(b)];
            uint8_t v = a == 0 && b == 0 ? 0 : find((x.r + y.r) / 2, (x.g + y.g) / 2, (x.b + y.b) / 2);
            table[size_t(a) * 256 + size_t(b)] = v;
            table[size_t(b) * 256 + size_t(a)] = v;
        }
    }
    return table;
}

}  // namespace ulv::tool
