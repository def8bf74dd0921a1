// The terrain box and hit ranges of characters from the stage's hit
// settings. Sizes are dots at scale 1; a side that is not positive or is
// larger than the image stands for the whole image side, so a stage with
// no settings gives every character the plain 32 x 32 box.
#include "stage/world/HitRanges.h"

#include "stage/world/StageWorld.h"

namespace ulv {

namespace {

constexpr int32_t kImage = 32;

// Where one operator's values sit in the settings.
struct cHitIndices {
    int terrainWalk, terrainFly;    // width at i, height at i + 1
    int contactWalk, contactFly;
    int shot;
    int alignWalk, alignFly;        // set: the shapes stand on the image's bottom
    int useContactWalk, useContactFly;  // set: the contact range has its own size
};

constexpr cHitIndices kHero{0, 2, 4, 6, 8, 12, 13, 14, 15};
constexpr cHitIndices kComputer{24, 26, 28, 30, 32, 34, 35, 36, 37};

int32_t Side(int32_t v) { return v <= 0 || v > kImage ? kImage : v; }

// A shape of w x h centred horizontally in the image, vertically centred
// or standing on its bottom.
cRangeShape Place(int32_t w, int32_t h, bool onBottom)
{
    cRangeShape s;
    s.w = Side(w);
    s.h = Side(h);
    s.x = (kImage - s.w) / 2;
    s.y = onBottom ? kImage - s.h : (kImage - s.h) / 2;
    return s;
}

}  // namespace

cHitShapes HitShapesFor(const std::array<int32_t, 49>& cfg, uint32_t op, bool flying, int boxMode, bool blockChara)
{
    cHitShapes hs;
    if (blockChara) return hs;  // the defaults: the whole image
    const cHitIndices& ix = op == 0 ? kHero : kComputer;
    auto at = [&](int i) { return cfg[static_cast<size_t>(i)]; };
    const bool bottom = at(flying ? ix.alignFly : ix.alignWalk) != 0;
    const int terrain = flying ? ix.terrainFly : ix.terrainWalk;
    const bool ownContact = at(flying ? ix.useContactFly : ix.useContactWalk) != 0;
    const int contact = ownContact ? (flying ? ix.contactFly : ix.contactWalk) : terrain;

    const cRangeShape terrainShape = Place(at(terrain), at(terrain + 1), bottom);
    hs.contact = Place(at(contact), at(contact + 1), bottom);
    hs.shot = Place(at(ix.shot), at(ix.shot + 1), bottom);
    hs.item = hs.contact;
    switch (boxMode) {
    case BOX_SHOT: hs.box = hs.shot; break;
    case BOX_TERRAIN: hs.box = terrainShape; break;
    case BOX_FULL: hs.box = cRangeShape{}; break;
    default: hs.box = hs.contact; break;  // also a mode from bad data
    }
    return hs;
}

void SetupHitRanges(cCharaBase& c, int boxMode)
{
    const cHitShapes hs =
        HitShapesFor(c.World().hitCfg, c.nOperator, c.bFlying != 0, boxMode, c.bBlockChara != 0);
    c.nBaseWidth = hs.box.w;
    c.nBaseHeight = hs.box.h;
    c.nWidth = hs.box.w * c.nScale;
    c.nHeight = hs.box.h * c.nScale;
    c.nImgOfsX = hs.box.x * c.nScale;
    c.nImgOfsY = hs.box.y * c.nScale;
    c.shapeContact = hs.contact;
    c.shapeShot = hs.shot;
    c.shapeItem = hs.item;
}

}  // namespace ulv
