/*
 * Builds message windows and expands the variable escapes in their text. ExpandText walks the
 * text, reads each "#" escape with ReadEscape, looks the variable up and puts the value formatted
 * by FormatValue in place of the escape. A cMessage is made by FromCommand or Wait and sized by
 * Measure. Draw renders the text into the message's own surface only when the message is marked
 * dirty, has no surface yet, or the surface was lost, then blits that surface.
 */
#include "stage/draw/Message.h"

#include "core/Report.h"
#include "data/Flow.h"
#include "data/Variables.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdlib>

namespace ulv {

namespace {

// Frames of the opening animation.
constexpr double kOpenFrames = 10;
// Digits of a variable number read at most: no variable has more.
constexpr int kMaxNumberDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// One escape read from just after its "#".
struct Escape {
    size_t end = 0;  // index after the escape
    int64_t number = 0;
    bool common = false, stage = false;
    int minDigits = 0;
    bool plus = false, zeros = false;
};

// Before "_", digits and C/S letters are taken in any order; after it, option letters and digits
// are taken until any other character. For "#C12_3P." read from after "#", the number is 12,
// common and plus are set, minDigits is 3, and end lands after the ".". A later option digit
// replaces an earlier one, so "_35" gives 5.
Escape ReadEscape(const std::string& t, size_t from)
{
    Escape e;
    bool options = false;
    int digits = 0;
    size_t i = from;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (!options) {
            if (IsDigit(c)) {
                // A longer run than any variable number only marks the
                // escape as naming none.
                if (digits < kMaxNumberDigits) e.number = e.number * 10 + (c - '0');
                else e.number = INT64_MAX;
                ++digits;
            } else if (c == 'C' || c == 'c') {
                e.common = true;
            } else if (c == 'S' || c == 's') {
                e.stage = true;
            } else if (c == '_') {
                options = true;
            } else {
                break;
            }
        } else if (IsDigit(c)) {
            e.minDigits = c - '0';
        } else if (c == 'P' || c == 'p') {
            e.plus = true;
        } else if (c == 'Z' || c == 'z') {
            e.zeros = true;
        } else {
            break;
        }
    }
    if (i < t.size() && t[i] == '.') ++i;
    e.end = i;
    return e;
}

// Pads to minDigits with zeros, then turns every leading zero but the last digit into a space
// unless zeros is set; the sign goes in front of the padding. For example, 7 with minDigits 3
// gives "  7", "007" with Z and "+  7" with P, and -5 gives "-  5".
std::string FormatValue(int64_t value, const Escape& e)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < e.minDigits)
        digits.insert(0, static_cast<size_t>(e.minDigits) - digits.size(), '0');
    if (!e.zeros)
        for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
    if (value < 0) return "-" + digits;
    if (e.plus) return "+" + digits;
    return digits;
}

// The flag is static and never reset, so only the first such escape in the whole run is reported.
void ReportOnce(const std::string& escape)
{
    static bool reported = false;
    if (reported) return;
    reported = true;
    Report("message escape %s names no variable: it is shown as written", escape.c_str());
}

}  // namespace

// Works on a copy. An escape left as written moves i past its "#" only, so the characters after it
// are scanned as plain text.
std::string ExpandText(const std::string& text, const cVariables& vars)
{
    std::string out = text;
    for (size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        // A CP932 double-byte character is stepped over as one unit, so its trail byte is never
        // read as a character of its own.
        if (IsCp932LeadByte(c) && i + 1 < out.size() && IsTrail(static_cast<unsigned char>(out[i + 1]))) {
            i += 2;
            continue;
        }
        if (c != '#') {
            ++i;
            continue;
        }
        const Escape e = ReadEscape(out, i + 1);
        const bool common = e.common;
        const bool named = common || e.stage;
        // An escape without C or S, or with a number below 1, stays silently. A named one over
        // 1000, including a digit run read as INT64_MAX, is reported.
        if (!named || e.number < 1 || e.number > 1000) {
            if (named && e.number > 1000) ReportOnce(out.substr(i, e.end - i));
            ++i;
            continue;
        }
        // Common variables go up to 1000; there are stage variables 0..999.
        if (!common && !cVariables::InRange(1, e.number)) {
            ReportOnce(out.substr(i, e.end - i));
            ++i;
            continue;
        }
        const int64_t value = common ? vars.Common(e.number) : vars.Stage(e.number);
        const std::string shown = FormatValue(value, e);
        // i skips the inserted value, so it is never scanned again: "#S3." with the value 42
        // becomes "42" and scanning resumes after it.
        out.replace(i, e.end - i, shown);
        i += shown.size();
    }
    return out;
}

// For example, 15 tenths give 90 frames. The product is clamped before it is narrowed to int32.
int32_t TenthsToFrames(int64_t tenths)
{
    return static_cast<int32_t>(std::clamp<int64_t>(tenths * 6, INT32_MIN, INT32_MAX));
}

// With w 100 and h 50, x 550 becomes 540, y 10 becomes 20 and y 440 becomes 430. The right and
// bottom checks run after the left and top ones, so a window wider than 640 ends with a negative
// x.
cMsgRect ClampMessage(cMsgRect r)
{
    if (r.x < 0) r.x = 0;
    if (int64_t{r.x} + r.w > 638) r.x = 640 - r.w;
    if (r.y <= 19) r.y = 20;
    if (int64_t{r.y} + r.h > 478) r.y = 480 - r.h;
    return r;
}

// A nonzero parameter 17 replaces the time in parameter 7 with one frame. strSource is kept so
// StepMessage can expand the text again on refresh.
cMessage cMessage::FromCommand(const cFlowCmd& cmd, const cVariables& vars)
{
    cMessage m;
    m.nKind = MSG_KIND_TEXT;
    m.strSource = cmd.strText;
    m.nPos = cmd.Param(0);
    m.nX = cmd.Param(1);
    m.nY = cmd.Param(2);
    m.nDx = cmd.Param(3);
    m.nDy = cmd.Param(4);
    m.bClamp = cmd.Param(5) != 0;
    m.nDisplay = cmd.Param(6);
    m.nTime = cmd.Param(17) ? 1 : TenthsToFrames(cmd.Param(7));
    m.bStop = cmd.Param(8) != 0;
    m.bVars = cmd.Param(9) != 0;
    m.bFixed = cmd.Param(10) != 0;
    m.bRefresh = cmd.Param(11) != 0;
    m.bHasId = cmd.Param(12) != 0;
    m.nId = cmd.Param(13);
    m.bBox = cmd.Param(14) != 0;
    m.nRefresh = cmd.Param(16);
    m.strText = m.bVars ? ExpandText(m.strSource, vars) : m.strSource;
    return m;
}

// A wait has no text, so Draw skips it. Its bStop makes StepMessage count it down even on frames
// when the game does not advance.
cMessage cMessage::Wait(int32_t frames)
{
    cMessage m;
    m.nKind = MSG_KIND_WAIT;
    m.bStop = 1;
    m.nDisplay = SHOW_FOR_TIME;
    m.nTime = frames;
    return m;
}

// The 2 extra dots give the one-dot margin on each side that Render draws inside. Setting dirty
// makes the next Draw render again.
void cMessage::Measure()
{
    int w = 0, h = 0;
    FontMeasure(SystemFont(kMessageFont), strText, w, h);
    nWidth = w + 2;
    nHeight = h + 2;
    m_dirty = true;
}

// The surface is remade when its size, the display's surface format or its lost flag no longer
// match. The size is at least 1, so an empty text still gets a surface. The surface is filled with
// 0 under Direct3D and with the display's colour key value otherwise.
void cMessage::Render() const
{
    if (!m_surface) m_surface = std::make_shared<DDSURFACEDATA>();
    DDSURFACEDATA& sd = *m_surface;
    const int w = std::max(nWidth, 1), h = std::max(nHeight, 1);
    if (sd.width != w || sd.height != h || sd.fmt != Display().SurfaceFormat() || sd.bLost) {
        DDReleaseSurface(&sd);
        DDCreateSurface(&sd, w, h, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
    }
    FillRaw(&sd, 0, 0, w, h, Display().IsD3D() ? 0 : Display().colorKeyValue);
    cFont& font = SystemFont(kMessageFont);
    // The box keeps its border inside the window.
    if (bBox) FontWindow(font, &sd, 1, 1, w - 2, h - 2);
    FontDraw(font, &sd, 1, 1, strText);
    m_dirty = false;
}

void cMessage::Draw(DDSURFACEDATA& back) const
{
    if (nKind != MSG_KIND_TEXT || strText.empty() || nWidth <= 0 || nHeight <= 0) return;
    // While dOpen is below kOpenFrames only the growing box is drawn and the text is not. A window
    // without a box shows nothing until the opening ends.
    if (bOpening && dOpen < kOpenFrames) {
        if (!bBox) return;
        // The box grows from the window's centre.
        const double f = dOpen * 0.1;
        const int w = static_cast<int>(nWidth * f), h = static_cast<int>(nHeight * f);
        if (w <= 2 || h <= 2) return;
        FontWindow(SystemFont(kMessageFont), &back, nScreenX + nWidth / 2 - w / 2 + 1, nScreenY + nHeight / 2 - h / 2 + 1,
                   w - 2, h - 2);
        return;
    }
    if (m_dirty || !m_surface || m_surface->bLost) Render();
    DDBlt(&back, nScreenX, nScreenY, nWidth, nHeight, m_surface.get(), 0, 0, 1);
}

}  // namespace ulv
