/*
 * Loads a TrueType font with FreeType and sizes it so one line fills a cell of a given pixel
 * height. Characters are rendered as one-value-per-pixel ink maps and kept in a cache.
 * GlyphFace::Open builds a FreeTypeFace and returns it only when starting the library, opening the
 * face and sizing it all succeed. Get then serves each character from the cache, rendering it on
 * first use. PackagedFontPath names one of two fixed font files, chosen by the proportional flag.
 */
#include "platform/GlyphFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ulv {

namespace {

class FreeTypeFace final : public GlyphFace {
public:
    ~FreeTypeFace() override
    {
        if (m_face) FT_Done_Face(m_face);
        // A failed Open may leave the library or the face already created; the destructor frees
        // whichever exists when the unreturned object is destroyed.
        if (m_lib) FT_Done_FreeType(m_lib);
    }

    bool Open(const std::string& path, int cellHeight, std::string& error)
    {
        if (FT_Init_FreeType(&m_lib) != 0) {
            error = "FreeType cannot start";
            return false;
        }
        if (FT_New_Face(m_lib, path.c_str(), 0, &m_face) != 0) {
            error = "cannot open the font " + path;
            return false;
        }
        m_cellHeight = cellHeight > 0 ? cellHeight : 16;
        // A face that reports zero units per em falls back to 1000.
        double upem = m_face->units_per_EM ? m_face->units_per_EM : 1000;
        double asc = m_face->ascender, desc = -m_face->descender;
        // When present and nonzero in sum, the OS/2 Windows ascent and descent replace the face's
        // own values.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
            os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
        double total = asc + desc > 0 ? asc + desc : upem;
        // The em size is scaled so that ascent plus descent fills the cell. With 2048 units per
        // em, an ascent of 1854 and a descent of 434, a 16-pixel cell gives lround(16*2048/2288) =
        // 14 pixels.
        int em = std::max(1, static_cast<int>(std::lround(m_cellHeight * upem / total)));
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(em)) != 0) {
            error = "the font " + path + " cannot be sized";
            return false;
        }
        // The ascent in pixels at that size; the example above gives lround(1854*14/2048) = 13.
        m_ascent = static_cast<int>(std::lround(asc * em / upem));
        return true;
    }

    int Ascent() const override { return m_ascent; }
    int CellHeight() const override { return m_cellHeight; }

    const Glyph& Get(char32_t c) override
    {
        auto it = m_cache.find(c);
        if (it != m_cache.end()) return it->second;
        // The cache entry is created before loading, so a character that fails to load stays
        // cached as a default glyph and is not retried.
        Glyph& g = m_cache[c];
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return g;
        FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance is in 26.6 fixed point; shifting right by 6 drops the fraction, so 640
        // becomes 10 pixels.
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.bits.assign(static_cast<size_t>(g.width) * g.height, 0);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // A mono bitmap packs eight pixels per byte, most significant bit first; any other
                // pixel mode is thresholded at half coverage.
                bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
                g.bits[static_cast<size_t>(y) * g.width + x] = ink ? 1 : 0;
            }
        }
        return g;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
    int m_cellHeight = 16;
    int m_ascent = 0;
    std::unordered_map<char32_t, Glyph> m_cache;
};

}  // namespace

std::unique_ptr<GlyphFace> GlyphFace::Open(const std::string& path, int cellHeight, std::string& error)
{
    auto f = std::make_unique<FreeTypeFace>();
    if (!f->Open(path, cellHeight, error)) return nullptr;
    return f;
}

std::string PackagedFontPath(bool proportional)
{
    return proportional ? "/usr/share/fonts/truetype/umeplus/umeplus-p-gothic.ttf"
                        : "/usr/share/fonts/truetype/umeplus/umeplus-gothic.ttf";
}

}  // namespace ulv
