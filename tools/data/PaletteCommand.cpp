// ulvoran-data palette OUT.bmp: writes the demo game's palette picture.
#include "ToolCommand.h"

#include "DemoPalette.h"

#include <cstdio>

namespace ulv::tool {

namespace {

int RunPalette(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: ulvoran-data palette OUT.bmp\n");
        return 2;
    }
    return WriteOutput(args[0], EncodeBmp8(PalettePicture(), DemoPalette())) ? 0 : 1;
}

const ToolCommand kPalette("palette", "palette OUT.bmp          write the demo game's palette picture", RunPalette);

}  // namespace

}  // namespace ulv::tool
