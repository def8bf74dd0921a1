// ulvoran-data picture IN.bmp OUT.png: converts a bitmap through the
// player's own decoder, for authors and to check the decoder on real files.
#include "ToolCommand.h"

#include "gfx/Bitmap.h"
#include "platform/Screenshot.h"

#include <cstdio>

namespace ulv::tool {

namespace {

int RunPicture(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ulvoran-data picture IN.bmp OUT.png\n");
        return 2;
    }
    cBitmap bm;
    std::string error;
    if (!LoadBmpFile(args[0], bm, error)) {
        std::fprintf(stderr, "ulvoran-data: %s\n", error.c_str());
        return 1;
    }
    if (!SaveScreenshot(args[1], bm.rgb.data(), bm.width, bm.height)) {
        std::fprintf(stderr, "ulvoran-data: cannot write %s\n", args[1].c_str());
        return 1;
    }
    std::printf("%s: %dx%d, %d bits per pixel\n", args[0].c_str(), bm.width, bm.height, bm.bitCount);
    return 0;
}

const ToolCommand kPicture("picture", "picture IN.bmp OUT.png   convert a bitmap with the player's decoder", RunPicture);

}  // namespace

}  // namespace ulv::tool
