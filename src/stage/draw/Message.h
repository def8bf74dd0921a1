// The message windows of the play scene (メッセージ and the invisible entry
// of ゲームウエイト): their settings from the command's parameters, the
// text with its variable escapes, where a window stands on the screen, and
// its text surface. The play scene keeps them in a list; the logic pass
// counts their time and places them, drawing only shows them.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

class cVariables;
struct cFlowCmd;

// Where a message stands (parameter 0).
enum : int32_t {
    MSG_SCREEN_CENTRE = 0,
    MSG_SELF_ABOVE = 1,
    MSG_SELF_BELOW = 2,
    MSG_SELF_CENTRE = 3,
    MSG_HERO_ABOVE = 4,
    MSG_HERO_BELOW = 5,
    MSG_HERO_CENTRE = 6,
    MSG_SCREEN_BLOCKS = 7,
    MSG_STAGE_BLOCKS = 8,
};

// How long a message (or a picture) shows (parameter 6).
enum : int32_t { SHOW_UNTIL_KEY = 0, SHOW_UNTIL_STAGE_END = 1, SHOW_FOR_TIME = 2 };

// Message kinds: the invisible entry of a game wait, a text window.
enum : int32_t { MSG_KIND_WAIT = 0, MSG_KIND_TEXT = 1 };

// The text with its variable escapes replaced: "#" then the variable
// ("C12" a common, "S3" a stage variable) and after "_" the options (a
// digit: at least that many digits; "P": a plus sign; "Z": leading zeros
// kept instead of spaces). A "." that ends an escape goes with it. An
// escape without C or S, or naming no variable, stays as written.
std::string ExpandText(const std::string& text, const cVariables& vars);

// Tenths of a second as frames (x 6), kept within int32.
int32_t TenthsToFrames(int64_t tenths);

// A window's rectangle on the screen.
struct cMsgRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// A window kept inside the screen: x from 0 to 640 - w (a window reaching
// past 638 is pulled back to touch 640), y from 20 (a window at 19 or
// above) to 480 - h (one reaching past 478).
cMsgRect ClampMessage(cMsgRect r);

class cMessage {
public:
    int32_t nSerial = 0;  // tells this entry from the others in the list
    int32_t nKind = MSG_KIND_TEXT;
    std::string strText;    // as shown
    std::string strSource;  // as given, before the escapes are replaced
    int32_t nPos = MSG_SCREEN_CENTRE;
    int32_t nX = 0, nY = 0, nDx = 0, nDy = 0;
    int32_t bClamp = 0;
    int32_t bFixed = 0;
    int32_t nDisplay = SHOW_UNTIL_KEY;
    int32_t bStop = 0;
    int32_t bVars = 0;
    int32_t bRefresh = 0;
    int32_t nRefresh = 0;
    int32_t bBox = 0;
    int32_t bHasId = 0;
    int32_t nId = 0;
    int32_t nAnchor = -1;  // serial of the character it stands by (the hero's is 0), -1 none
    int32_t nTime = 0;    // frames left (display 2)
    int32_t nWidth = 0, nHeight = 0;
    int32_t bOpening = 0;
    double dOpen = 0;
    int32_t bPlaced = 0;
    int32_t nPlacedX = 0, nPlacedY = 0;
    // Where the window stands this frame (after placing and clamping).
    int32_t nScreenX = 0, nScreenY = 0;
    int32_t bFinished = 0;

    // A text message from a command's parameters (text expanded when the
    // command asks for it); not yet measured.
    static cMessage FromCommand(const cFlowCmd& cmd, const cVariables& vars);
    // The invisible entry of a game wait of `frames`.
    static cMessage Wait(int32_t frames);
    // The window's size from the text: the widest line and the lines, each
    // with 2 dots more.
    void Measure();
    // The text surface needs drawing again (new text or size).
    void Invalidate() { m_dirty = true; }

    // Draws the window (its opening animation first) at its place.
    void Draw(DDSURFACEDATA& back) const;

private:
    // The text surface, made when the window is first drawn.
    mutable std::shared_ptr<DDSURFACEDATA> m_surface;
    mutable bool m_dirty = true;
    void Render() const;
};

// The font of message windows.
constexpr int kMessageFont = 1;

}  // namespace ulv
