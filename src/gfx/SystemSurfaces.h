// The 71 system surfaces (palette picture, blocks, characters, shots, items,
// windows, title, background layers, work surfaces) and the definitions that
// say how each is made.
#pragma once

#include "gfx/Surface.h"

#include <array>
#include <initializer_list>
#include <string>

namespace ulv {

constexpr int kSystemSurfaceCount = 71;

// Numbers of system surfaces the graphics themselves use.
enum SystemSurfaceNo : int {
    SS_PALETTE = 0,
    SS_DEBUG = 1,
    SS_WINDOW = 45,
    SS_STATUS_WINDOW = 46,
    SS_TITLE = 47,
    SS_ICONS = 49,  // the system icons (see kSystemIconSize)
    SS_SYMBOL = 50,
    SS_BACK_FIRST = 55,
};

// The system icon picture: icons of 16 dots square in the row at y 32, in
// the order of the status window's elements; the lives icon is the fifth.
constexpr int kSystemIconSize = 16, kSystemIconY = 32;
constexpr int kLivesIconX = 4 * kSystemIconSize;

struct SurfaceDef {
    std::string fileName;  // CP932, "E" for an empty surface
    int colorKey = 0;
    int ddMemClass = 0;  // 0 video, 1 system
    int d3dType = 0;     // D3DMemoryType
    int sharesTexture = 0;
    int indexMap = 0;
    int optional = 0;
    int mirrorCellW = 0;
    int mirrorCellH = 0;
    int width = 0, height = 0;  // size of an empty surface
};

std::array<DDSURFACEDATA, kSystemSurfaceCount>& SystemSurfaces();
std::array<SurfaceDef, kSystemSurfaceCount>& SystemSurfaceDefs();
// System surface n, or nullptr for a number outside the table.
DDSURFACEDATA* SystemSurface(int n);

// Releases and creates each listed surface from its definition. A failure of
// a non-optional one is shown ("%s の読み込みに失敗！") and gives false;
// optional ones may stay without pixels.
bool LoadSystemSurfaces(std::initializer_list<int> numbers);
bool LoadAllSystemSurfaces();

}  // namespace ulv
