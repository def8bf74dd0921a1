// ulvoran-data art IN.art PALETTE.bmp OUT.bmp: draws a text-art script
// (ArtScript.h) into an 8-bit bitmap on the palette of a palette picture.
#include "ToolCommand.h"

#include "ArtScript.h"
#include "DemoPalette.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace ulv::tool {

namespace {

int RunArt(const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ulvoran-data art IN.art PALETTE.bmp OUT.bmp\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(args[0], bytes, size_t{16} << 20)) {
        std::fprintf(stderr, "ulvoran-data: cannot read %s\n", args[0].c_str());
        return 1;
    }
    Palette palette;
    if (!ReadPalette(args[1], palette)) return 1;
    IndexedPicture picture;
    std::string error;
    if (!RunArtScript(std::string(bytes.begin(), bytes.end()), picture, error)) {
        std::fprintf(stderr, "ulvoran-data: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return WriteOutput(args[2], EncodeBmp8(picture, palette)) ? 0 : 1;
}

const ToolCommand kArt("art", "art IN.art PALETTE.bmp OUT.bmp   draw a text-art picture on a palette", RunArt);

}  // namespace

}  // namespace ulv::tool
