// Where a character's terrain box and its three hit ranges lie inside its
// image, from the stage's hit settings (nHitCfg) and the entry's choice of
// terrain box (nBoxMode). The image is 32 x 32 dots at scale 1; everything
// here is at scale 1 and grows with the giant scale.
#pragma once

#include "stage/world/Chara.h"

#include <array>
#include <cstdint>

namespace ulv {

// Terrain boxes an entry can choose (nBoxMode).
enum : int {
    BOX_CONTACT = 0,  // the size of the contact range (the editor's recommendation)
    BOX_SHOT = 1,     // the size of the shot range
    BOX_TERRAIN = 2,  // the stage's terrain box
    BOX_FULL = 3,     // the whole 32 x 32 image
};

// The box and the ranges of one character at scale 1, each placed in the
// 32 x 32 image.
struct cHitShapes {
    cRangeShape box, contact, shot, item;
};

// The shapes for a character of operator `op` (0 player, else computer),
// walking or flying, with terrain box `boxMode`, under the stage's hit
// settings. Block characters fill the image with all four.
cHitShapes HitShapesFor(const std::array<int32_t, 49>& cfg, uint32_t op, bool flying, int boxMode, bool blockChara);

// Gives a character its box size, image offsets and range shapes for its
// operator, flying state, block flag and scale from its world's hit
// settings. The position is left to the caller (SetCenterX/Y).
void SetupHitRanges(cCharaBase& c, int boxMode);

}  // namespace ulv
