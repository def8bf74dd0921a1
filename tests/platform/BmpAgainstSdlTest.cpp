// Real bitmaps installed by Debian packages (libsdl2-tests) decode to the
// same pixels as SDL's own loader gives.
#include "gfx/Bitmap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Every .bmp in the folder that SDL can load is converted to RGB888 and compared pixel by pixel
// with the result of LoadBmpFile. Files SDL refuses are skipped, and the test itself is skipped
// when nothing was compared.
TEST(BmpAgainstSdl, InstalledBitmapsDecodeToSdlsPixels)
{
    const fs::path dir = "/usr/libexec/installed-tests/SDL2";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "libsdl2-tests is not installed";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".bmp") continue;
        std::string path = entry.path().string();
        SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
        if (!loaded) continue;
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgb, nullptr) << path;
        cBitmap bm;
        std::string error;
        ASSERT_TRUE(LoadBmpFile(path, bm, error)) << error;
        ASSERT_EQ(bm.width, rgb->w) << path;
        ASSERT_EQ(bm.height, rgb->h) << path;
        int mismatches = 0;
        for (int y = 0; y < rgb->h; ++y) {
            // Rows are found through pitch, which may exceed the width times four; RGB888 keeps
            // each pixel in a 32-bit word whose top byte is unused, hence the 0xFFFFFF mask.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
            for (int x = 0; x < rgb->w; ++x)
                if ((row[x] & 0xFFFFFF) != bm.rgb[static_cast<size_t>(y) * bm.width + x]) ++mismatches;
        }
        SDL_FreeSurface(rgb);
        EXPECT_EQ(mismatches, 0) << path;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no bitmaps found in " << dir;
}

}  // namespace
}  // namespace ulv
