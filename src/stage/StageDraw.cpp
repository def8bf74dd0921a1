/*
 * Setup only stores its settings and reports success. FindPicture returns an empty reference. The
 * other drawer methods do nothing, and HeroDeathFinished always reports false.
 */
#include "stage/StageDraw.h"

#include "stage/StageWorld.h"

namespace ulv {

cPictureRef FindPicture(const cStagePictures&, int, int, int, bool) { return {}; }

cStageDraw::cStageDraw() = default;
cStageDraw::~cStageDraw() = default;

bool cStageDraw::Setup(const cStageDrawSetup& setup, cStageWorld&)
{
    m_setup = setup;
    return true;
}

void cStageDraw::AttachLook(cCharaBase&) const {}
void cStageDraw::Step(cStageWorld&) {}
void cStageDraw::Render(DDSURFACEDATA&, const cStageWorld&, const cRenderFrame&) const {}
bool cStageDraw::HeroDeathFinished(const cStageWorld&) const { return false; }
void cStageDraw::RebuildSight(const cStageWorld&) {}

}  // namespace ulv
