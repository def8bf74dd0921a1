// The start-up settings the player reads from System.ini in the game folder:
// the drawing mode, window or full screen, colour depth, vertical sync, the
// font caches, the frame-rate display, the English texts and a stage to play
// at once. Their keys and defaults come from the project settings (a table of
// ten keys, taken by position).
#pragma once

#include "data/SystemItems.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

struct SYSTEMINIDATA {
    int32_t Direct3D = 2;         // 0 DirectDraw rules, 1 Direct3D rules, 2 or more: ask
    int32_t WindowMode = 0;       // 0 full screen, 1 window, 2 resizable window (Direct3D)
    int32_t Bpp = 0;              // colour depth; 0 decides by itself
    int32_t VSync = 2;            // 0 off, 1 on, 2 or more automatic
    int32_t D3D_FontCache = 0;    // glyph sheets of fonts that defer to System.ini, Direct3D rules
    int32_t DD_FontCache = 1;     // the same under the DirectDraw rules
    int32_t DD_VideoStretch = 0;  // DirectDraw: video-memory work surfaces for scaled drawing
    int32_t ShowFps = 1;          // 0 none, 2 plain text with the first font, else a text box
    std::string FreeStage;        // a stage file to play at start (CP932); the command line replaces it
    int32_t English = 0;          // the player's own dialogs and confirmations in English
};

// The process-wide settings.
SYSTEMINIDATA& SystemIni();

// The project's defaults: the integer defaults of keys 0..7, the text
// default of key 8 for FreeStage, English off. Keys the table lacks keep the
// built-in defaults.
void SetSystemIniDefaults(SYSTEMINIDATA& ini, const std::vector<cIniKey>& keys);

// Why a reading ended.
enum class IniRead {
    Accepted,  // an "Exit" line or a NUL byte ended it
    Failed,    // the text ended first (or a key or value passed 2047 bytes)
};

// Reads System.ini text into `ini`, over the values it holds: "key=value"
// entries, keys matched exactly against the table's keys by position. Spaces,
// tabs and carriage returns in keys are dropped; spaces and tabs around "="
// are skipped; a value ends at a space, tab, "/", line feed or NUL (carriage
// returns in it are dropped). Numbers read as the leading decimal digits
// (kept within the 32-bit range); FreeStage takes 2..259 characters. The
// caller puts the defaults back when the reading failed.
IniRead ParseSystemIni(std::string_view text, const std::vector<cIniKey>& keys, SYSTEMINIDATA& ini);

// The whole start-up step: the defaults, then the file at `localPath` when it
// exists. A file that is not accepted is reported ("System.ini
// の読み込みに失敗しました！", with an error box) and the defaults stay; a
// missing file gives the defaults with a report line.
void LoadSystemIni(const std::string& localPath, const std::vector<cIniKey>& keys, SYSTEMINIDATA& ini);

// The English texts of the player's own dialogs, switched by English.
inline bool EnglishTexts()
{
    return SystemIni().English != 0;
}

}  // namespace ulv
