// The three fonts of the game. A font lays text out in fixed cells: every
// character, half- or full-width, advances the pen by the cell width, every
// line break moves down by the line height. Glyphs can be kept in two glyph
// sheets so that drawing a text is a row of cell copies; lower-case letters
// can stand for symbol pictures; a font also draws text boxes.
#pragma once

#include "core/Report.h"
#include "gfx/Surface.h"

#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ulv {

class GlyphFace;

struct FontDef {
    std::string face;  // CP932 face name
    int width = 0;     // glyph width for the system font (0 = natural)
    int height = 16;   // glyph height
    int cellWidth = 16;
    int lineHeight = 16;
    int color = 241;          // palette number of the text
    int windowPicture = 45;   // system surface behind text boxes
    int borderWidth = 1;
    int borderColor = 240;
    int symbolPicture = 50;   // system surface with the pictures for 'a'..'z'
    int cacheMode = 2;        // 0 no glyph sheets, 1 sheets, 2 as the start-up settings say
};

// The built-in definition of font 0, 1 or 2.
FontDef DefaultFontDef(int n);

class cFont {
public:
    cFont();
    ~cFont();

    FontDef def;
    int serial = 0;
    uint32_t colorArgb = 0;  // the text colour, opaque
    bool symbols = false;    // draw 'a'..'z' as symbol pictures
    bool centre = false;     // centre each glyph in its cell
    bool cache = false;      // glyph sheets in use
    bool created = false;
    std::unique_ptr<GlyphFace> face;

    // The glyph sheets: half-width glyphs by byte, full-width ones by entry.
    struct FullEntry {
        uint8_t lead, trail;
        int index, x, y;
    };
    DDSURFACEDATA half;
    DDSURFACEDATA full;
    int fullCols = 0, fullRows = 0;
    std::vector<FullEntry> fullEntries;
    std::unordered_map<uint16_t, int> fullIndex;  // two bytes -> entry
    DDSURFACEDATA digits;  // "0123456789", one cell each

    // The glyphs the font draws itself, found once per character so that
    // drawing a text neither converts codes nor asks the face again.
    struct InkCache;
    std::unique_ptr<InkCache> ink;
};

cFont& SystemFont(int n);  // n is kept inside 0..2

bool FontCreate(cFont& f, const FontDef& def);
void FontRelease(cFont& f);
void FontMeasure(cFont& f, std::string_view text, int& width, int& height);
void FontDraw(cFont& f, DDSURFACEDATA* dst, int x, int y, std::string_view text, bool noSymbols = false);
void FontDrawF(cFont& f, DDSURFACEDATA* dst, int x, int y, const char* fmt, ...) ULV_PRINTF(5, 6);
void FontBox(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height, std::string_view text, int margin);
void FontBoxF(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height, const char* fmt, ...)
    ULV_PRINTF(7, 8);
void FontWindow(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height);
void FontRefreshCaches(cFont& f);

// All three fonts (device resets, shutdown).
void FontRefreshAll();
void FontReleaseAll();
// Start-up: the three fonts with the project's face and flags.
bool CreateSystemFonts();

bool DrawNumber(DDSURFACEDATA* dst, int x, int y, int digitWidth, int digitHeight, DDSURFACEDATA* picture, int sx,
                int sy, int transparent, long long value, int minDigits, bool centre);
void DebugTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* picture,
                const char* fmt, ...) ULV_PRINTF(7, 8);

// printf into at most 255 bytes, cut at a CP932 character boundary.
std::string FormatText256(const char* fmt, va_list args);

}  // namespace ulv
