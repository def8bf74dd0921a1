// Frames per second of stage play on one core: a stage of 200 x 30 blocks
// with 100 computer characters walking back and forth, simulated headless
// (the logic of a frame only) and drawn into a 32-bit back buffer (the
// logic and the drawing of a frame).
#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/ParamBlocks.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Surfaces.h"
#include "gfx/Font.h"
#include "modes/StatusWindow.h"
#include "platform/TextCodec.h"
#include "stage/PlayScene.h"

#include "BenchSheets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace ulv;

cEdBlock Block(int x, int y)
{
    cEdBlock b;
    b.nImageNo = 1;
    b.nHitType = 1;
    b.nPosX = static_cast<int16_t>(x);
    b.nPosY = static_cast<int16_t>(y);
    return b;
}

// A flow that fires one shot forward every tenth of a second; each shot
// flies through the blocks for two seconds.
cFlow Shooter()
{
    cFlow flow;
    flow.nTrigger = 0;
    cFlowCmd cmd;
    cmd.nKind = 11;
    cmd.nTime = 600;
    cmd.pShot = std::make_unique<cEdShot>();
    cEdShot& shot = *cmd.pShot;
    shot.nCount = 1;
    shot.nGraphic = 1;
    shot.nGroup = 1;
    shot.nSpeed = 20;
    shot.bUseLife = 1;
    shot.nLife = 20;
    shot.nBlockPass = 1;
    shot.nVanish = 1;
    flow.vCmd.push_back(std::move(cmd));
    return flow;
}

// A walker: always running a ground turn-back move, so it paces its ledge.
cEdChara Walker(int x, int y, bool shoots)
{
    cEdChara c;
    c.nImageNo = 2;
    c.nPosX = static_cast<int16_t>(x);
    c.nPosY = static_cast<int16_t>(y);
    c.nCarryItemNo = -1;
    c.nActRange = 3;  // every character acts, on the screen or not
    cFlow flow;
    flow.nTrigger = 0;
    cFlowCmd cmd;
    cmd.nKind = 3;
    cmd.nTime = 30;
    cmd.pMove = std::make_unique<cEdMove>();
    cmd.pMove->nSpeed = 20;
    flow.vCmd.push_back(std::move(cmd));
    c.vFlow.push_back(std::move(flow));
    if (shoots) c.vFlow.push_back(Shooter());
    return c;
}

cEdStage BigStage(bool shoots)
{
    cEdStage s;
    s.nWidth = 200;
    s.nHeight = 30;
    s.nHitLevel = 4;
    s.dGravity = 0.6;
    s.vPalBlock.resize(2);
    s.vPalChara.resize(2);
    s.vPalItem.resize(2);
    for (int x = 0; x < 200; ++x) s.vPutBlock.push_back(Block(x, 29));
    for (int x = 5; x < 200; x += 9)
        for (int w = 0; w < 4; ++w) s.vPutBlock.push_back(Block(x + w, 22 - (x / 9) % 6));
    cEdChara hero;
    hero.nOperator = 0;
    hero.nGroup = 0;
    hero.nImageNo = 1;
    hero.nPosX = 2;
    hero.nPosY = 28;
    hero.nCarryItemNo = -1;
    s.vPutChara.push_back(hero);
    for (int i = 0; i < 100; ++i) s.vPutChara.push_back(Walker(4 + i * 2 % 196, i % 2 ? 28 : 10, shoots));
    return s;
}

// What a drawn frame shows besides the stage: the status bar, a message
// window and a running screen effect (a wave, repeated).
void ShowPresentation(cPlayScene& scene, const cDbScrEffect& wave)
{
    scene.fnDrawStatus = DrawPlayStatus;
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Message);
    cmd.vParam.assign(18, 0);
    cmd.vParam[6] = 1;   // shown until the stage ends
    cmd.vParam[14] = 1;  // on a box
    cmd.strText = Utf8ToCp932("ほしを めざして みぎへ すすめ！");
    cMessage m = cMessage::FromCommand(cmd, scene.vars);
    m.Measure();
    scene.present.messages.push_back(m);
    scene.present.StartScreenEffect(1, &wave, EFFECT_FORWARD, true);
}

void PlayFrames(benchmark::State& state, bool drawn, bool shoots = false, bool presentation = false)
{
    Process().bHeadless = !drawn;
    Process().bFixedSeed = true;
    SystemData() = cSystemData{};
    PlayRecord() = cPlayRecord{};
    PlayRecord().nLives = kUnlimitedLives;
    CurrentStage() = BigStage(shoots);
    VirtualClock clock;
    FrameHost host;
    cSceneManager manager(clock, host, [](int) { return std::unique_ptr<cScene>(); });
    manager.nFadeSteps = 90;  // fades of one frame
    DDSURFACEDATA blocks, chara, turned;
    if (drawn) {
        DDInit(BACKEND_DIRECT3D, 640, 480, 32, 0, 1);
        DDSetPaletteRgb(BuiltInPalette());
        DDTakeBasePalette();
        DDSetTransmit(255, 0, 255);
        DDCreateSurfaceFromBitmap(&blocks, bench::Sheet(256, 64), "Block", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);
        DDCreateSurfaceFromBitmap(&chara, bench::Sheet(256, 480), "Chara", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0);
        DDCreateSurfaceFromBitmap(&turned, bench::Sheet(256, 480), "Chara", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 32, 0);
    }
    cPlayScene scene(manager);
    while (scene.nState != PS_PLAY) scene.Frame();
    if (drawn) {
        cStagePictures& p = scene.draw.Pictures();
        p.block = &blocks;
        p.chara[0] = &chara;
        p.charaMirror[0] = &turned;
    }
    cDbScrEffect wave;
    wave.nKind = SEFF_WAVE_H;
    const int32_t params[5] = {10, 0, 16, 4, 8};
    std::copy(params, params + 5, wave.nParam);
    if (presentation) {
        if (CreateSystemFonts()) ShowPresentation(scene, wave);
        else state.SkipWithError("the packaged font is missing");
    }
    for (auto _ : state) {
        scene.Frame();
        if (scene.nState != PS_PLAY) state.SkipWithError("the stage left the play state");
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["charas"] = static_cast<double>(scene.world.charas.Size());
    state.counters["shots"] = static_cast<double>(scene.world.shots.Size());
    if (drawn) {
        scene.draw.Pictures() = cStagePictures{};
        DDReleaseSurface(&blocks);
        DDReleaseSurface(&chara);
        DDReleaseSurface(&turned);
        DDRelease();
    }
    Process().bHeadless = true;
}

void BM_PlayFrameLogic(benchmark::State& state) { PlayFrames(state, false); }
void BM_PlayFrameDrawn(benchmark::State& state) { PlayFrames(state, true); }
// The same with every character shooting: about 2,000 live shots.
void BM_PlayFrameLogicShots(benchmark::State& state) { PlayFrames(state, false, true); }
BENCHMARK(BM_PlayFrameLogic);
BENCHMARK(BM_PlayFrameLogicShots);
BENCHMARK(BM_PlayFrameDrawn);
// Drawn with the status bar, a message and a screen effect.
void BM_PlayFrameDrawnPresentation(benchmark::State& state) { PlayFrames(state, true, false, true); }
BENCHMARK(BM_PlayFrameDrawnPresentation);

}  // namespace
