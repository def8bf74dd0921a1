// The drawing mode the player starts in, decided from the start-up settings
// and the project: the rules of the pixel engine (Direct3D or DirectDraw),
// the colour depth, vertical sync and window or full screen; and the
// drawing-mode choice that System.ini can leave to the player, remembered
// in user_data\Boot.dat.
#pragma once

#include "data/SystemIni.h"
#include "data/PlayerSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace ulv {

class cSystemData;

struct cDisplayDecision {
    int backEnd = 1;  // BACKEND_DIRECT3D or BACKEND_DIRECTDRAW
    int bpp = 32;
    int vsync = 0;
    bool windowed = true;
    // WindowMode 2 under Direct3D asks for a resizable window; the player's
    // window is resizable in every mode, so this only reports the request.
    bool sizingBorder = false;
};

// The depth the window shows when nothing else is asked for. The window
// converts every depth to the desktop's format, so a window takes 16 and
// 32 bits alike; 8 bits stay a full-screen depth.
constexpr int kWindowDepth = 32;

// Applies the rules to the settings (Direct3D is already 0 or 1): window
// flag; vertical sync (automatic is on under Direct3D, off under DirectDraw,
// always off in a DirectDraw window); the depth when Bpp is 0 (the window's,
// else the project's full-screen choice: Direct3D 1 gives 16, else 32;
// DirectDraw 1 gives 16, 2 gives 8 with palette-index transparency and 32
// with an RGB colour, else 32), stored back into Bpp; then the check: 16 or
// 32 under Direct3D and with an RGB transparent colour, 8 too under
// DirectDraw with palette-index transparency but only in full screen.
// False with the message to show when the combination cannot be shown.
bool DecideDisplayMode(SYSTEMINIDATA& ini, const cSystemData& sys, cDisplayDecision& out, std::string& error);

// How frames reach the screen once the display is known.
struct cPresentPlan {
    int refreshRate = 60;          // the display's rate (60 when it does not say)
    bool vsync = false;            // present in step with the display
    bool copyInsteadOfFlip = true;  // DirectDraw: present by copying
    bool rateRefused = false;      // vertical sync given up: the display is not at 60 Hz
};

// The refresh-rate rule. Direct3D presents with vertical sync only on a
// display at 60 Hz; on any other rate vertical sync is off and the timer
// keeps the game at 60 frames a second. DirectDraw copies instead of
// flipping in a window, without vertical sync and on a display below
// 60 Hz; a flip waits for the display. `refreshRate` 0 means unknown.
cPresentPlan PlanPresent(bool d3d, bool windowed, bool vsyncWanted, int refreshRate);

// How the drawing-mode question is put to the player: a text, a caption,
// the buttons (left to right) and the one that has the focus; the answer is
// the button chosen, or -1 when none could be (the question is then taken
// as cancelled).
using ChoiceAsker =
    std::function<int(const std::string& text, const std::string& caption, const std::vector<std::string>& buttons,
                      int defaultButton)>;

// The drawing-mode choice (System.ini's Direct3D of 2 or more): unless the
// boot record says not to ask, the player picks Direct3D, DirectDraw or
// cancels; then whether to ask again. The choice is written into the boot
// record (the caller saves it). False when the player cancelled.
// `title` is the game's title (UTF-8).
bool AskDrawingMode(cBootData& boot, const ChoiceAsker& ask, const std::string& title, bool english);

}  // namespace ulv
