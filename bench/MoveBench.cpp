// Speed of one sub-step of character movement: 200 walkers running a
// ground turn-back flow and 20 block characters circling, with block and
// block-character collision. items/s counts characters moved per second.
#include "data/Stage.h"
#include "input/InputDevice.h"
#include "behaviour/Behaviour.h"
#include "stage/world/BlockChara.h"
#include "stage/world/Collision.h"
#include "stage/world/StageWorld.h"
#include "stage/exec/MoveExec.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ulv;

// A minimal host: no hero, one default input device for every request, zero system values and
// auto-scroll, and sub-steps taken from the world's physics.
struct BenchHost : cStageHost {
    cStageWorld& w;
    cInputDevice device;
    explicit BenchHost(cStageWorld& world) : w(world) {}
    // Flows resolve characters by serial through the world's own list.
    cFlowChara* FindChara(int32_t serial) override { return w.charas.Find(serial); }
    cFlowChara* Hero() override { return nullptr; }
    const cInputDevice& InputDevice(int) override { return device; }
    int SubSteps() const override { return w.phys.N; }
    std::optional<int32_t> SystemValue(int) const override { return 0; }
    int32_t AutoScroll(int) const override { return 0; }
};

cFlowCmd MoveCmd(CmdKind kind, int16_t time, int16_t speed)
{
    cFlowCmd c;
    c.nKind = static_cast<int8_t>(kind);
    c.nTime = time;
    c.pMove = std::make_unique<cEdMove>();
    c.pMove->nSpeed = speed;
    c.pMove->nHoming = 2;
    c.pMove->nDist = 360;
    return c;
}

void BM_MoveSubStep(benchmark::State& state)
{
    // A 200-block floor on row 19; every 17th column (0, 17, ... 187, twelve in all) is raised to
    // row 18 as a bump for walkers to meet.
    cEdStage stage;
    stage.nWidth = 200;
    stage.nHeight = 20;
    stage.nHitLevel = 4;
    stage.dGravity = 0.5;
    for (int x = 0; x < 200; ++x) {
        cEdBlock b;
        b.nImageNo = 1;
        b.nHitType = 1;
        b.nPosX = static_cast<int16_t>(x);
        b.nPosY = static_cast<int16_t>(x % 17 == 0 ? 18 : 19);
        stage.vPutBlock.push_back(b);
    }
    cStageWorld w;
    w.SetStage(stage);
    BenchHost host(w);
    cVariables vars;
    cBehaviour b(host, vars, cFlowSettings{});
    RegisterMoveExecutors(b);
    // Characters 0..199 are walkers and 200..219 are flying block characters.
    for (int i = 0; i < 220; ++i) {
        auto c = std::make_unique<cChara>(w);
        c->nSerial = w.serials.Next();
        const bool block = i >= 200;
        c->bBlockChara = block;
        c->bFlying = block;
        // Walker i and block character 200 + i share an x for i < 20; for example, character 203
        // starts at 490, 200 above walker 3.
        c->dLeft = 400 + (i % 200) * 30.0;
        c->dTop = block ? 700 : 900;
        // The boxes are updated after the position is set so the first collision uses the placed
        // position.
        c->UpdateBoxX();
        c->UpdateBoxY();
        cFlow f;
        f.vCmd.push_back(MoveCmd(block ? CmdKind::Circle : CmdKind::GroundTurn, 50, 15));
        // Flows are attached while the pointer is still owned here; after the move below only the
        // world holds the character.
        b.AddFlows(*c, {f}, false);
        w.charas.Add(std::move(c));
    }
    // One sub-step per character in pipeline order: X is moved and collided before gravity and Y,
    // so the two axes are resolved separately. Block characters skip block-character collision.
    for (auto _ : state) {
        for (size_t i = 0; i < w.charas.Size(); ++i) {
            cChara& c = w.charas[i];
            b.NewFrame(c);
            b.FireTrigger(c, 0);
            c.SavePrevious();
            b.RunFlows(c);
            CarryRider(c);
            c.MoveX();
            CollideX(c);
            c.ApplyGravity();
            c.MoveY();
            CollideY(c);
            if (!c.bBlockChara) BlockCharaCollide(c);
            c.DecayKnockback();
        }
    }
    // Items are characters moved, 220 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.charas.Size()));
}
BENCHMARK(BM_MoveSubStep);

}  // namespace
