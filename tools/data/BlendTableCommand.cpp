// ulvoran-data blendtables PALETTE.bmp DIR: writes the 23 blend tables
// DIR/hbt00.dat .. hbt22.dat that 8-bit screens use, one per colour theme
// of the palette.
#include "ToolCommand.h"

#include "DemoPalette.h"

#include <cstdio>

namespace ulv::tool {

namespace {

int RunBlendTables(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data blendtables PALETTE.bmp DIR\n");
        return 2;
    }
    Palette base;
    if (!ReadPalette(args[0], base)) return 1;
    for (int theme = 0; theme <= 22; ++theme) {
        char name[16];
        std::snprintf(name, sizeof name, "/hbt%02d.dat", theme);
        if (!WriteOutput(args[1] + name, BlendTable(ThemePalette(base, theme)))) return 1;
    }
    return 0;
}

const ToolCommand kBlendTables("blendtables", "blendtables PALETTE.bmp DIR   write the colour themes' blend tables",
                               RunBlendTables);

}  // namespace

}  // namespace ulv::tool
