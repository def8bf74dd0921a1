/*
 * Draws CP932 text with three system fonts, rasterising glyphs from a packaged face and caching
 * each glyph's ink per font. A font with a cell width lays text out in fixed cells. With caching
 * on it copies characters from glyph sheets: a 16×16 sheet indexed by byte, and a full-width sheet
 * seeded with preset glyphs and extended as new double-byte characters appear. Characters that
 * have no sheet or no room are drawn as ink directly. A font without a cell width follows the
 * glyphs' advances. An optional symbol pass fills lowercase letter cells from a picture, and
 * FontRefreshAll redraws sheets and digit strips after surfaces are rebuilt.
 */
#include "gfx/Font.h"

#include "core/Process.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/GfxSettings.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "platform/GlyphFace.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace ulv {

namespace {

std::array<cFont, 3> g_fonts;
// Incremented on each successful creation, so serials are never reused.
int g_fontSerial = 0;

// The full-width glyphs entered into a new full sheet, in order.
const char* const kPresetGlyphs =
    "０１２３４５６７８９ー～、。．！？「」（）｛｝・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"
    "やゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオカキクケコサシスセソ"
    "タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォ"
    "ッャュョ□■☆★％＆＜＞：";

bool IsTrailByte(uint8_t c)
{
    // A lead byte followed by a byte outside these ranges is handled as a one-byte character by
    // WalkCells and FontMeasure.
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Proportional faces ("ＭＳ Ｐゴシック", "HGPゴシックE", ...) map to the
// proportional packaged font, all others to the fixed one.
bool IsProportionalFace(const std::string& face)
{
    if (face.rfind("HGP", 0) == 0) return true;
    // Skips the byte after each lead byte, so a trail byte of 0x82 is never taken for a lead. The
    // loop stops one short of the end, so a final lone byte is never checked.
    for (size_t i = 0; i + 1 < face.size(); ++i) {
        auto c = static_cast<uint8_t>(face[i]);
        if (IsCp932LeadByte(c)) {
            if (c == 0x82 && static_cast<uint8_t>(face[i + 1]) == 0x6F) return true;  // "Ｐ"
            ++i;
        }
    }
    return false;
}

bool IsShiftedBracket(std::string_view ch)
{
    // Converted once on first use; it matches both the full-width and the ASCII parentheses and
    // braces.
    static const std::string set[] = {Utf8ToCp932("（"), Utf8ToCp932("）"), Utf8ToCp932("｛"), Utf8ToCp932("｝"),
                                      "(", ")", "{", "}"};
    for (const std::string& s : set)
        if (ch == s) return true;
    return false;
}

uint32_t TextPixel(const cFont& f, const DDSURFACEDATA& dst)
{
    // DirectDraw writes the clamped palette index. Direct3D converts the ARGB captured at
    // FontCreate, so later palette changes reach Direct3D text only after the font is created
    // again.
    if (!Display().IsD3D()) return PalNumToPixel(static_cast<uint32_t>(std::clamp(f.def.color, 0, 255)));
    return FromArgb(f.colorArgb, dst.fmt);
}

}  // namespace

// Each glyph with, for each of its rows, the columns from its first ink to
// after its last (an empty range where a row has none). A character finds its
// glyph through the page of its lead byte (page 0 for a one-byte character),
// then its last byte.
struct cFont::InkCache {
    struct InkGlyph {
        const Glyph* glyph = nullptr;  // none: the character is not drawn
        bool shiftedBracket = false;
        std::vector<int16_t> inkFrom, inkTo;
    };
    // Only grows. A page slot holds an index into it, or -1 while unresolved.
    std::vector<InkGlyph> glyphs;
    // Each page is given its 256 slots on first use.
    std::array<std::vector<int32_t>, 256> pages;
};

namespace {

using InkGlyph = cFont::InkCache::InkGlyph;

InkGlyph MakeInkGlyph(cFont& f, std::string_view ch)
{
    InkGlyph ink;
    std::u32string cps = Cp932ToUtf32(ch);
    // An unconvertible character or U+FFFD leaves glyph null, so every layout skips it and adds no
    // advance.
    if (cps.empty() || cps[0] == 0xFFFD) return ink;
    const Glyph& g = f.face->Get(cps[0]);
    ink.glyph = &g;
    ink.shiftedBracket = IsShiftedBracket(ch);
    ink.inkFrom.assign(static_cast<size_t>(g.height), 0);
    ink.inkTo.assign(static_cast<size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* bits = g.bits.data() + static_cast<size_t>(y) * g.width;
        int from = 0, to = g.width;
        while (from < to && !bits[from]) ++from;
        while (to > from && !bits[to - 1]) --to;
        ink.inkFrom[static_cast<size_t>(y)] = static_cast<int16_t>(from);
        ink.inkTo[static_cast<size_t>(y)] = static_cast<int16_t>(to);
    }
    return ink;
}

// The glyph of one character (one byte, or a lead byte and the next).
const InkGlyph& InkGlyphOf(cFont& f, std::string_view ch)
{
    if (!f.ink) f.ink = std::make_unique<cFont::InkCache>();
    // A one-byte character uses page 0, which no CP932 lead byte can take.
    auto lead = static_cast<uint8_t>(ch.size() == 2 ? ch[0] : 0), last = static_cast<uint8_t>(ch.back());
    std::vector<int32_t>& page = f.ink->pages[lead];
    if (page.empty()) page.assign(256, -1);
    int32_t& slot = page[last];
    if (slot < 0) {
        // Growing the vector can move its elements, so a returned reference holds only until the
        // next new glyph is cached.
        f.ink->glyphs.push_back(MakeInkGlyph(f, ch));
        slot = static_cast<int32_t>(f.ink->glyphs.size() - 1);
    }
    return f.ink->glyphs[static_cast<size_t>(slot)];
}

// Each row's ink range is cut to the clip columns. A nonzero coverage byte writes the full colour
// and a zero byte keeps the existing pixel; nothing is blended.
template <class T>
void DrawInkRows(DDSURFACEDATA& dst, int ox, int oy, const InkGlyph& ink, uint32_t v, int x0, int y0, int x1,
                 int y1)
{
    const Glyph& g = *ink.glyph;
    auto value = static_cast<T>(v);
    for (int gy = y0; gy < y1; ++gy) {
        int from = std::max<int>(x0, ink.inkFrom[static_cast<size_t>(gy)]);
        int to = std::min<int>(x1, ink.inkTo[static_cast<size_t>(gy)]);
        if (from >= to) continue;
        const uint8_t* bits = g.bits.data() + static_cast<size_t>(gy) * g.width;
        T* row = dst.Row<T>(oy + gy);
        for (int gx = from; gx < to; ++gx) row[ox + gx] = bits[gx] ? value : row[ox + gx];
    }
}

// The glyph's ink at (ox, oy), inside the clip rectangle [cx0, cx1) x [cy0, cy1).
void DrawInk(DDSURFACEDATA* dst, int ox, int oy, const InkGlyph& ink, uint32_t v, int cx0, int cy0, int cx1,
             int cy1)
{
    const Glyph& g = *ink.glyph;
    // The clip is limited to the surface, then turned into glyph coordinates; with ox = -3 and cx0
    // = 0, x0 becomes 3, so the glyph's first three columns are cut.
    cx0 = std::max(cx0, 0), cy0 = std::max(cy0, 0);
    cx1 = std::min(cx1, dst->width), cy1 = std::min(cy1, dst->height);
    int x0 = std::max(0, cx0 - ox), x1 = std::min(g.width, cx1 - ox);
    int y0 = std::max(0, cy0 - oy), y1 = std::min(g.height, cy1 - oy);
    if (x0 >= x1 || y0 >= y1) return;
    // Formats other than 1, 2 or 4 bytes per pixel draw nothing.
    switch (BytesPerPixel(dst->fmt)) {
    case 1:
        DrawInkRows<uint8_t>(*dst, ox, oy, ink, v, x0, y0, x1, y1);
        break;
    case 2:
        DrawInkRows<uint16_t>(*dst, ox, oy, ink, v, x0, y0, x1, y1);
        break;
    case 4:
        DrawInkRows<uint32_t>(*dst, ox, oy, ink, v, x0, y0, x1, y1);
        break;
    default:
        break;
    }
}

void DrawInk(DDSURFACEDATA* dst, int ox, int oy, const InkGlyph& ink, uint32_t v)
{
    DrawInk(dst, ox, oy, ink, v, 0, 0, dst->width, dst->height);
}

// One character drawn by the font itself at the cell (cx, cy). Into a glyph
// sheet (`direct` false) the ink stays inside its own cell.
void DrawGlyphDirect(cFont& f, DDSURFACEDATA* dst, int cx, int cy, std::string_view ch, bool direct)
{
    if (!f.face || !dst->HasPixels()) return;
    const InkGlyph& ink = InkGlyphOf(f, ch);
    if (!ink.glyph) return;
    const Glyph& g = *ink.glyph;
    int cw = f.def.cellWidth, lh = f.def.lineHeight;
    int ox, oy;
    // Centred fonts centre the advance in the cell and the face's cell height in the line.
    // Non-centred single bytes are inset by cw/8 and lh/16 - 1 (cell 16: +2, +0). Double bytes sit
    // at the cell corner.
    if (f.centre) {
        ox = cx + (cw - g.advance) / 2;
        oy = cy + (lh - f.face->CellHeight()) / 2;
    } else if (ch.size() == 1) {
        ox = cx + cw / 8;
        oy = cy + lh / 16 - 1;
    } else {
        ox = cx;
        oy = cy;
    }
    // Only direct drawing with one exact face string shifts bracket characters right by a quarter
    // cell.
    if (direct && !f.centre && ink.shiftedBracket &&
        f.def.face == "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e")
        ox += cw / 4;
    // Places the glyph by its left bearing, and by the face ascent less the glyph top.
    int gx = ox + g.left, gy = oy + f.face->Ascent() - g.top;
    if (direct) {
        DrawInk(dst, gx, gy, ink, TextPixel(f, *dst));
    } else {
        // Sheet drawing is clipped to its own cell so neighbours never overlap.
        DrawInk(dst, gx, gy, ink, TextPixel(f, *dst), cx, cy, cx + cw, cy + lh);
    }
}

bool AddFullGlyph(cFont& f, uint8_t lead, uint8_t trail)
{
    // Fails when there is no full sheet or every cell is taken.
    if (!f.full.HasPixels() || static_cast<int>(f.fullEntries.size()) >= f.fullCols * f.fullRows) return false;
    int i = static_cast<int>(f.fullEntries.size());
    // Cells are filled row by row; with 32 columns and 16×16 cells, entry 40 lands at (128, 16).
    cFont::FullEntry e{lead, trail, i, (i % f.fullCols) * f.def.cellWidth, (i / f.fullCols) * f.def.lineHeight};
    f.fullEntries.push_back(e);
    // Keyed by lead << 8 | trail.
    f.fullIndex[static_cast<uint16_t>((lead << 8) | trail)] = i;
    return true;
}

void DrawFullEntry(cFont& f, const cFont::FullEntry& e)
{
    char ch[2] = {static_cast<char>(e.lead), static_cast<char>(e.trail)};
    DrawGlyphDirect(f, &f.full, e.x, e.y, std::string_view(ch, 2), false);
}

// Draws the glyph sheets anew; their glyphs are drawn by the font itself,
// never from a sheet and never as symbols.
void FillSheets(cFont& f)
{
    // The half sheet is cleared to palette 0, and byte b goes to column b % 16, row b / 16.
    // Control bytes, space, 0x7F and lead bytes are left empty.
    int cw = f.def.cellWidth, lh = f.def.lineHeight;
    if (f.half.HasPixels()) {
        PalNumToRGB(&f.half, 0, 0, f.half.width, f.half.height, 0);
        for (int b = 16; b < 256; ++b) {
            if (b == ' ' || b == 0x7F || IsCp932LeadByte(static_cast<uint8_t>(b)) || b < 0x20) continue;
            char c = static_cast<char>(b);
            DrawGlyphDirect(f, &f.half, (b % 16) * cw, (b / 16) * lh, std::string_view(&c, 1), false);
        }
    }
    if (f.full.HasPixels()) {
        // Presets are seeded only into an empty list. Entries added on demand are redrawn in
        // place, so a refresh keeps every cell position.
        if (f.fullEntries.empty()) {
            std::string preset = Utf8ToCp932(kPresetGlyphs);
            for (size_t i = 0; i + 1 < preset.size(); i += 2)
                if (!AddFullGlyph(f, static_cast<uint8_t>(preset[i]), static_cast<uint8_t>(preset[i + 1]))) break;
        }
        PalNumToRGB(&f.full, 0, 0, f.full.width, f.full.height, 0);
        for (const cFont::FullEntry& e : f.fullEntries) DrawFullEntry(f, e);
    }
}

void MakeSheets(cFont& f)
{
    bool d3d = Display().IsD3D();
    int cw = f.def.cellWidth, lh = f.def.lineHeight;
    // Cells are bounded by a 1024-pixel texture under Direct3D or the 640×480 screen under
    // DirectDraw, capped at 32 columns and 32 or 30 rows. A 16×16 cell gives 32×32 under Direct3D
    // and 32×30 under DirectDraw; a 32-pixel cell under DirectDraw gives 20×15.
    f.fullCols = d3d ? std::min(1024 / cw, 32) : std::min(640 / cw, 32);
    f.fullRows = d3d ? std::min(1024 / lh, 32) : std::min(480 / lh, 30);
    if (!DDCreateSurface(&f.half, 16 * cw, 16 * lh, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
        Trace("m_lpFastFont_Half Err");
        // A failed sheet posts a close but carries on; FillSheets skips any sheet without pixels.
        PostClose();
    }
    if (f.fullCols > 0 && f.fullRows > 0 &&
        !DDCreateSurface(&f.full, f.fullCols * cw, f.fullRows * lh, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
        Trace("m_lpFastFont_FullAdd Err");
        PostClose();
    }
    // Cleared so that FillSheets seeds the presets again into the new sheet.
    f.fullEntries.clear();
    f.fullIndex.clear();
    FillSheets(f);
}

// The text laid out in cells, with the pen of each character.
template <class Fn>
void WalkCells(const cFont& f, std::string_view text, Fn fn)
{
    // The pen advances one cell for every character, spaces included. A newline resets the pen,
    // moves down by lineHeight and is never passed to fn.
    int pen = 0, line = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        if (IsCp932LeadByte(c) && i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) {
            fn(text.substr(i, 2), pen, line);
            pen += f.def.cellWidth;
            i += 2;
            continue;
        }
        if (c == '\n') {
            pen = 0;
            line += f.def.lineHeight;
        } else {
            fn(text.substr(i, 1), pen, line);
            pen += f.def.cellWidth;
        }
        ++i;
    }
}

void LayoutCells(cFont& f, DDSURFACEDATA* dst, int x, int y, std::string_view text, bool noSymbols)
{
    bool symbolLetters = f.symbols && !noSymbols;
    int cw = f.def.cellWidth, lh = f.def.lineHeight;
    WalkCells(f, text, [&](std::string_view ch, int pen, int line) {
        auto c = static_cast<uint8_t>(ch[0]);
        if (ch.size() == 2) {
            // The pen was already advanced by WalkCells, so the full-width space leaves an empty
            // cell.
            if (c == 0x81 && static_cast<uint8_t>(ch[1]) == 0x40) return;  // full-width space
            if (f.cache) {
                uint16_t key = static_cast<uint16_t>((c << 8) | static_cast<uint8_t>(ch[1]));
                auto it = f.fullIndex.find(key);
                // A new character is added to the sheet and drawn there on first use. When the
                // sheet is full it falls through to direct drawing.
                if (it == f.fullIndex.end() && AddFullGlyph(f, c, static_cast<uint8_t>(ch[1]))) {
                    DrawFullEntry(f, f.fullEntries.back());
                    it = f.fullIndex.find(key);
                }
                if (it != f.fullIndex.end()) {
                    const cFont::FullEntry& e = f.fullEntries[it->second];
                    DDBlt(dst, x + pen, y + line, cw, lh, &f.full, e.x, e.y, 1);
                    return;
                }
            }
            // Direct drawing writes pixels itself, so it resolves the virtual back buffer first.
            DrawGlyphDirect(f, DDTarget(dst), x + pen, y + line, ch, true);
            return;
        }
        // With symbols on, lowercase cells are left for SymbolPass.
        if (c == ' ' || (symbolLetters && c >= 'a' && c <= 'z')) return;
        if (f.cache && f.half.HasPixels()) {
            // The half sheet cell comes straight from the byte value.
            DDBlt(dst, x + pen, y + line, cw, lh, &f.half, (c % 16) * cw, (c / 16) * lh, 1);
            return;
        }
        DrawGlyphDirect(f, DDTarget(dst), x + pen, y + line, ch, true);
    });
}

// A font without a cell width draws each line with the glyphs' own advances.
void LayoutNatural(cFont& f, DDSURFACEDATA* dst, int x, int y, std::string_view text)
{
    if (!f.face) return;
    dst = DDTarget(dst);
    int line = 0, pen = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        // Here any lead byte with a following byte takes two bytes, without the trail check
        // WalkCells makes.
        size_t n = (IsCp932LeadByte(c) && i + 1 < text.size()) ? 2 : 1;
        if (c == '\n') {
            pen = 0;
            line += f.def.lineHeight;
            ++i;
            continue;
        }
        const InkGlyph& ink = InkGlyphOf(f, text.substr(i, n));
        if (ink.glyph) {
            const Glyph& g = *ink.glyph;
            DrawInk(dst, x + pen + g.left, y + line + f.face->Ascent() - g.top, ink, TextPixel(f, *dst));
            // Characters without a glyph advance nothing.
            pen += g.advance;
        }
        i += n;
    }
}

void SymbolPass(cFont& f, DDSURFACEDATA* dst, int x, int y, std::string_view text)
{
    DDSURFACEDATA* pic = SystemSurface(f.def.symbolPicture);
    int cw = f.def.cellWidth, lh = f.def.lineHeight;
    if (!pic || !pic->HasPixels() || cw == 0) return;
    WalkCells(f, text, [&](std::string_view ch, int pen, int line) {
        auto c = static_cast<uint8_t>(ch[0]);
        // Letters sit in one row of the picture; with cw 16, 'c' is copied from x 32. It runs
        // after the cell layout, with the same pens.
        if (ch.size() == 1 && c >= 'a' && c <= 'z') DDBlt(dst, x + pen, y + line, cw, lh, pic, cw * (c - 'a'), 0, 1);
    });
}

}  // namespace

cFont::cFont() = default;
cFont::~cFont() = default;

FontDef DefaultFontDef(int n)
{
    // n is clamped to 0..2, and the line height equals the cell width. Font 2 never caches; cache
    // mode 2 is replaced from the settings in CreateSystemFonts.
    static const int heights[3] = {9, 16, 30}, cells[3] = {10, 16, 32}, caches[3] = {2, 2, 0};
    n = std::clamp(n, 0, 2);
    FontDef d;
    d.face = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ ゴシック"
    d.height = heights[n];
    d.cellWidth = cells[n];
    d.lineHeight = cells[n];
    d.cacheMode = caches[n];
    return d;
}

cFont& SystemFont(int n)
{
    return g_fonts[static_cast<size_t>(std::clamp(n, 0, 2))];
}

std::string FormatText256(const char* fmt, va_list args)
{
    char buf[256];
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    // The output is cut to 255 bytes, and a formatting error gives an empty string.
    size_t len = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1);
    // Never leave half of a double-byte character at the cut.
    size_t end = 0;
    while (end < len) {
        size_t step = IsCp932LeadByte(static_cast<uint8_t>(buf[end])) ? 2 : 1;
        // If the cut falls after a lead byte (for example a lead at byte 254 of 255), the text
        // ends before it.
        if (end + step > len) break;
        end += step;
    }
    return std::string(buf, end);
}

bool FontCreate(cFont& f, const FontDef& def)
{
    // Releasing first makes recreating a font leave nothing from the old one.
    FontRelease(f);
    f.def = def;
    int color = std::clamp(def.color, 0, 255);
    const PalEntry& e = Display().palette[color];
    // The colour is captured from the palette at creation time.
    f.colorArgb = 0xFF000000u | (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
    std::string error;
    f.face = GlyphFace::Open(PackagedFontPath(IsProportionalFace(def.face)), def.height, error);
    // On failure the font stays released, a close is posted and false is returned.
    if (!f.face) {
        ReportTrace("%s", error.c_str());
        PostClose();
        return false;
    }
    f.serial = ++g_fontSerial;
    f.created = true;
    if (def.cacheMode != 0) {
        if (def.cellWidth > 0 && def.lineHeight > 0) {
            f.cache = true;
            MakeSheets(f);
        } else {
            Trace("※フォントクラスで文字間が未設定！");
        }
    }
    // The strip holds digit d at d × cellWidth, the layout DrawNumber reads from.
    if (def.cellWidth > 0 && def.lineHeight > 0 &&
        DDCreateSurface(&f.digits, 10 * def.cellWidth, def.lineHeight, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
        PalNumToRGB(&f.digits, 0, 0, f.digits.width, f.digits.height, 0);
        bool symbols = f.symbols;
        // Symbols are switched off around the draw and restored after.
        f.symbols = false;
        FontDraw(f, &f.digits, 0, 0, "0123456789", true);
        f.symbols = symbols;
    }
    return true;
}

void FontRelease(cFont& f)
{
    // def, serial, symbols and centre are kept; only the surfaces, caches and face go.
    f.half.Release();
    f.full.Release();
    f.digits.Release();
    f.fullEntries.clear();
    f.fullIndex.clear();
    f.ink.reset();
    f.face.reset();
    f.cache = false;
    f.created = false;
}

void FontMeasure(cFont& f, std::string_view text, int& width, int& height)
{
    // Empty text still measures one line.
    int lines = 1, widest = 0, count = 0, pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c == '\n') {
            ++lines;
            count = pen = 0;
            continue;
        }
        size_t n = (IsCp932LeadByte(c) && i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) ? 2 : 1;
        ++count;
        if (f.def.cellWidth == 0 && f.face) {
            std::u32string cps = Cp932ToUtf32(text.substr(i, n));
            if (!cps.empty()) pen += f.face->Get(cps[0]).advance;
        }
        // A cell font's width is the widest line's character count × cellWidth; "ab\nc" at 16
        // gives 32 wide, 2 × lineHeight high. Natural fonts sum glyph advances, or give 0 without
        // a face.
        widest = std::max(widest, f.def.cellWidth ? count * f.def.cellWidth : pen);
        i += n - 1;
    }
    width = widest;
    height = lines * f.def.lineHeight;
}

void FontDraw(cFont& f, DDSURFACEDATA* dst, int x, int y, std::string_view text, bool noSymbols)
{
    if (!dst || !f.created) return;
    // Opens its own sorted batch only when none is active, so nested draws join the caller's
    // batch.
    bool ownBatch = !DDBatchActive();
    if (ownBatch) DDBeginBatch(true);
    if (f.def.cellWidth == 0) {
        LayoutNatural(f, dst, x, y, text);
    } else {
        LayoutCells(f, dst, x, y, text, noSymbols);
        if (f.symbols && !noSymbols) SymbolPass(f, dst, x, y, text);
    }
    if (ownBatch) DDEndBatch();
}

void FontDrawF(cFont& f, DDSURFACEDATA* dst, int x, int y, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = FormatText256(fmt, args);
    va_end(args);
    FontDraw(f, dst, x, y, text);
}

void FontWindow(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height)
{
    // The picture is copied at its top-left, sized to the box.
    if (DDSURFACEDATA* pic = SystemSurface(f.def.windowPicture)) DDBlt(dst, x, y, width, height, pic, 0, 0, 1);
    int b = f.def.borderWidth;
    // A negative border colour becomes 0.
    auto color = static_cast<uint32_t>(std::max(0, f.def.borderColor));
    // Borders b thick are drawn outside the box. The top and bottom strips span the corners, and
    // the sides cover only its height.
    PalNumToRGB(dst, x - b, y - b, width + 2 * b, b, color);
    PalNumToRGB(dst, x - b, y + height, width + 2 * b, b, color);
    PalNumToRGB(dst, x - b, y, b, height, color);
    PalNumToRGB(dst, x + width, y, b, height, color);
}

void FontBox(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height, std::string_view text, int margin)
{
    // A zero width or height is measured from the text; margin widens only the measured width, and
    // the text is offset by it.
    if (width == 0 || height == 0) {
        int tw = 0, th = 0;
        FontMeasure(f, text, tw, th);
        if (width == 0) width = margin + tw;
        if (height == 0) height = th;
    }
    DDSURFACEDATA* pic = SystemSurface(f.def.windowPicture);
    // 10000 centres on the window picture, or on 0 when there is none; a 640-wide picture and
    // width 200 give x 220.
    if (x == 10000) x = (pic ? pic->width : 0) / 2 - width / 2;
    if (y == 10000) y = (pic ? pic->height : 0) / 2 - height / 2;
    FontWindow(f, dst, x, y, width, height);
    FontDraw(f, dst, x + margin, y, text);
}

void FontBoxF(cFont& f, DDSURFACEDATA* dst, int x, int y, int width, int height, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = FormatText256(fmt, args);
    va_end(args);
    FontBox(f, dst, x, y, width, height, text, 0);
}

void FontRefreshCaches(cFont& f)
{
    // Only created fonts with caching have sheets to fill.
    if (!f.created || !f.cache) return;
    FillSheets(f);
}

void FontRefreshAll()
{
    for (cFont& f : g_fonts) {
        FontRefreshCaches(f);
        // The digit strip is cleared and drawn again on every font that has one.
        if (f.digits.HasPixels()) {
            PalNumToRGB(&f.digits, 0, 0, f.digits.width, f.digits.height, 0);
            FontDraw(f, &f.digits, 0, 0, "0123456789", true);
        }
    }
}

void FontReleaseAll()
{
    // Reports only fonts 0 and 1; all three are released.
    for (int n = 0; n < 2; ++n)
        if (g_fonts[n].created)
            Report("font %d: %d full-width glyphs in its sheet", n, static_cast<int>(g_fonts[n].fullEntries.size()));
    for (cFont& f : g_fonts) FontRelease(f);
}

bool CreateSystemFonts()
{
    const cGfxSettings& s = GfxSettings();
    for (int n = 0; n < 3; ++n) {
        FontDef def = DefaultFontDef(n);
        def.face = s.fontFace;
        if (def.cacheMode == 2) def.cacheMode = Display().IsD3D() ? s.d3dFontCache : s.ddFontCache;
        // Stops at the first failure, leaving any later fonts uncreated.
        if (!FontCreate(g_fonts[n], def)) return false;
    }
    g_fonts[0].symbols = false;
    g_fonts[2].symbols = false;
    g_fonts[1].symbols = s.bFontSymbols != 0;
    g_fonts[1].centre = s.bFontCentre != 0;
    return true;
}

bool DrawNumber(DDSURFACEDATA* dst, int x, int y, int digitWidth, int digitHeight, DDSURFACEDATA* picture, int sx,
                int sy, int transparent, long long value, int minDigits, bool centre)
{
    if (value < 0) return false;
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", value);
    // Rejects negatives and values of more than 10 digits.
    if (n > 10) return false;
    // Missing digits shift the number right by whole cells, or half that when centred; 42 with
    // minDigits 5 and width 8 moves 24, or 12 when centred.
    if (n < minDigits) x += digitWidth * (minDigits - n) / (centre ? 2 : 1);
    for (int i = 0; i < n; ++i) {
        DDBlt(dst, x, y, digitWidth, digitHeight, picture, sx + digitWidth * (digits[i] - '0'), sy, transparent);
        x += digitWidth;
    }
    return true;
}

void DebugTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* picture,
                const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = FormatText256(fmt, args);
    va_end(args);
    bool ownBatch = !DDBatchActive();
    if (ownBatch) DDBeginBatch(true);
    int px = x, py = y;
    int screenWidth = Display().width;
    for (char ch : text) {
        auto b = static_cast<uint8_t>(ch);
        if (b == '\n') {
            px = x;
            py += cellHeight;
            continue;
        }
        // The picture is read as a grid 16 cells wide indexed by byte; every byte takes one cell,
        // with no double-byte handling.
        int col = b % 16, row = (b / 16) % 16;
        // Bytes 0xA6–0xBF take the row 10 above and 0xC0–0xDD the row 4 above; 0xB1 comes from row
        // 1.
        if (b >= 0xA6 && b <= 0xBF) row -= 10;
        if (b >= 0xC0 && b <= 0xDD) row -= 4;
        DDBlt(dst, px, py, cellWidth, cellHeight, picture, col * cellWidth, row * cellHeight, 1);
        px += cellWidth;
        // Wraps once the pen reaches the screen width; cell width 0 never wraps.
        if (cellWidth > 0 && px >= screenWidth) {
            px = x;
            py += cellHeight;
        }
    }
    if (ownBatch) DDEndBatch();
}

}  // namespace ulv
