// One-bit glyphs from a TrueType font file, rendered by FreeType without
// antialiasing so that text looks the same on every machine. A face is
// sized so that ascent plus descent fill the requested cell height, as the
// system fonts of the original platform are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

struct Glyph {
    int width = 0, height = 0;
    int left = 0;  // from the pen to the first column
    int top = 0;   // from the baseline up to the first row
    int advance = 0;
    std::vector<uint8_t> bits;  // width x height, 1 = ink
};

class GlyphFace {
public:
    virtual ~GlyphFace() = default;
    // Pixels from the top of the text cell to the baseline.
    virtual int Ascent() const = 0;
    virtual int CellHeight() const = 0;
    // The glyph of a code point (cached; an empty glyph when there is none).
    virtual const Glyph& Get(char32_t c) = 0;

    // Opens a font file at a cell height in pixels; nullptr with a message.
    static std::unique_ptr<GlyphFace> Open(const std::string& path, int cellHeight, std::string& error);
};

// The packaged Japanese font: the proportional face or the fixed one.
std::string PackagedFontPath(bool proportional);

}  // namespace ulv
