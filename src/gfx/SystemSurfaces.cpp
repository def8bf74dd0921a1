/*
 * Keeps the system surfaces in one array, plus a table of definitions with the same numbering that
 * is built on first use. Each definition is either a bitmap file, with its colour key, memory
 * placement, texture sharing, optional flag and mirror cell width, or an empty surface of a fixed
 * size. LoadSystemSurfaces releases each listed surface and rebuilds it from its definition,
 * stopping at the first required one that fails. LoadAllSystemSurfaces does this for every number
 * in turn.
 */
#include "gfx/SystemSurfaces.h"

#include "core/Report.h"
#include "gfx/Surfaces.h"
#include "platform/TextCodec.h"

namespace ulv {

namespace {

std::array<DDSURFACEDATA, kSystemSurfaceCount> g_surfaces;

// sys picks memory class 1 with the system-memory Direct3D type, and otherwise class 0 with a
// video render target. mirror sets only the cell width, so mirrorCellH stays 0.
SurfaceDef File(const char* file, int ck, bool sys, int shares = 0, int optional = 0, int mirror = 0)
{
    SurfaceDef d;
    d.fileName = file;
    d.colorKey = ck;
    d.ddMemClass = sys ? 1 : 0;
    d.d3dType = sys ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT;
    d.sharesTexture = shares;
    d.optional = optional;
    d.mirrorCellW = mirror;
    return d;
}

// The file name "E" is what LoadSystemSurfaces tests to create the surface empty at width x
// height. Unlike File, the Direct3D type is given directly.
SurfaceDef Empty(int w, int h, int ck, bool sys, int d3dType, int shares = 0)
{
    SurfaceDef d;
    d.fileName = "E";
    d.colorKey = ck;
    d.ddMemClass = sys ? 1 : 0;
    d.d3dType = d3dType;
    d.sharesTexture = shares;
    d.width = w;
    d.height = h;
    return d;
}

std::array<SurfaceDef, kSystemSurfaceCount> BuildDefs()
{
    std::array<SurfaceDef, kSystemSurfaceCount> t;
    t[0] = File("bmp\\plt\\Palette.bmp", 0, true);
    t[1] = File("bmp\\Debug.bmp", 1, false);
    t[2] = File("bmp\\Block.bmp", 1, false);
    t[3] = File("bmp\\Block.bmp", 1, true, 1);
    // Each character picture i fills four numbers: 4+2i and 5+2i in video memory (plain, then
    // mirrored in 32-wide cells), and 22+2i and 23+2i in system memory (sharing the texture, then
    // mirrored). Character3.bmp (i 2) gets 8, 9, 26 and 27. Only Character1 is required.
    for (int i = 0; i < 8; ++i) {
        std::string f = "bmp\\Character" + std::to_string(i + 1) + ".bmp";
        int opt = i > 0;
        t[4 + 2 * i] = File(f.c_str(), 1, false, 0, opt);
        t[5 + 2 * i] = File(f.c_str(), 1, false, 0, opt, 32);
        t[22 + 2 * i] = File(f.c_str(), 1, true, 1, opt);
        t[23 + 2 * i] = File(f.c_str(), 1, true, 0, opt, 32);
    }
    // Shot.bmp follows the same four-slot pattern at 20, 21, 38 and 39, mirrored in 16-wide cells.
    t[20] = File("bmp\\Shot.bmp", 1, false);
    t[21] = File("bmp\\Shot.bmp", 1, false, 0, 0, 16);
    t[38] = File("bmp\\Shot.bmp", 1, true, 1);
    t[39] = File("bmp\\Shot.bmp", 1, true, 0, 0, 16);
    t[40] = File("bmp\\Item.bmp", 1, false);
    t[41] = File("bmp\\Item.bmp", 1, true, 1);
    t[42] = File("bmp\\Item_Mini.bmp", 1, false);
    t[43] = File("bmp\\Mark.bmp", 1, false);
    t[44] = File("bmp\\Mark.bmp", 1, true, 1);
    t[45] = File("bmp\\Window.bmp", 1, false);
    t[46] = File("bmp\\StatusWindow.bmp", 1, false);
    t[47] = File("bmp\\Title.bmp", 0, false);
    t[48] = File("bmp\\GameMode.bmp", 1, false, 0, 1);
    t[49] = File("bmp\\Accessory.bmp", 1, false);
    t[50] = File("bmp\\Symbol.bmp", 1, false);
    t[51] = File("bmp\\Word.bmp", 1, false);
    t[52] = File("bmp\\WorldMapChip.bmp", 1, false);
    t[53] = File("bmp\\WorldEvent.bmp", 1, true);
    t[54] = File("bmp\\WorldBack.bmp", 0, true, 0, 1);
    for (int i = 0; i < 8; ++i) {
        // Definitions hold CP932 names, so the UTF-8 literal is converted; all eight layers are
        // optional.
        std::string f = Utf8ToCp932("背景その" + std::to_string(i + 1) + ".bmp");
        t[55 + i] = File(f.c_str(), 1, false, 0, 1);
    }
    t[63] = Empty(256, 960, 1, true, DTMEMORYTYPE_SYSTEM);
    t[64] = Empty(256, 960, 1, true, DTMEMORYTYPE_SYSTEM);
    t[65] = Empty(640, 480, 1, true, DTMEMORYTYPE_SYSTEM);
    t[66] = Empty(640, 480, 0, true, DTMEMORYTYPE_SYSTEM);
    t[67] = Empty(640, 480, 1, false, DTMEMORYTYPE_VIDEO_RT);
    t[68] = Empty(640, 480, 1, true, DTMEMORYTYPE_SYSTEM, 1);
    t[69] = Empty(1024, 1024, 1, false, DTMEMORYTYPE_VIDEO_NORT);
    t[70] = Empty(1024, 1024, 1, true, DTMEMORYTYPE_SYSTEM);
    return t;
}

}  // namespace

std::array<DDSURFACEDATA, kSystemSurfaceCount>& SystemSurfaces()
{
    return g_surfaces;
}

std::array<SurfaceDef, kSystemSurfaceCount>& SystemSurfaceDefs()
{
    // Built once on the first call. The reference is writable, and later loads read whatever it
    // holds.
    static std::array<SurfaceDef, kSystemSurfaceCount> defs = BuildDefs();
    return defs;
}

DDSURFACEDATA* SystemSurface(int n)
{
    if (n < 0 || n >= kSystemSurfaceCount) return nullptr;
    return &g_surfaces[n];
}

bool LoadSystemSurfaces(std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        if (n < 0 || n >= kSystemSurfaceCount) {
            Report("system surface %d does not exist", n);
            return false;
        }
        const SurfaceDef& d = SystemSurfaceDefs()[n];
        DDSURFACEDATA* sd = &g_surfaces[n];
        // Released first, so loading a number again rebuilds it.
        DDReleaseSurface(sd);
        if (d.fileName == "E") {
            if (!DDCreateSurface(sd, d.width, d.height, d.colorKey, d.ddMemClass, d.d3dType, d.sharesTexture, 0)) {
                ReportError("メモリが不足しています！");
                return false;
            }
            continue;
        }
        // Depth 0 and reload 0 are always passed; everything else comes from the definition.
        int err = DDCreateSurfaceFromFile(sd, d.fileName, d.colorKey, 0, d.ddMemClass, d.d3dType, d.sharesTexture,
                                          d.indexMap, d.mirrorCellW, d.mirrorCellH, 0);
        // A failed optional surface is passed over. A required one stops the list, and surfaces
        // earlier in it stay loaded.
        if (err != SURFACE_OK && !d.optional) {
            ReportError("%s の読み込みに失敗！", Cp932ToUtf8(d.fileName).c_str());
            return false;
        }
    }
    return true;
}

bool LoadAllSystemSurfaces()
{
    // One number per call, so the first required failure ends the walk and later numbers are left
    // as they were.
    for (int n = 0; n < kSystemSurfaceCount; ++n)
        if (!LoadSystemSurfaces({n})) return false;
    return true;
}

}  // namespace ulv
