// A stage host over a small cStageWorld built in the test, with the
// movement executors registered: enough to run flows that move characters
// through real physics.
#pragma once

#include "input/InputDevice.h"
#include "behaviour/Behaviour.h"
#include "behaviour/FakeStage.h"
#include "stage/world/Collision.h"
#include "stage/exec/MoveExec.h"
#include "stage/StageFixture.h"

namespace ulv::test {

struct WorldHost : cStageHost {
    cStageWorld& w;
    cInputDevice device;
    cRandom random;

    explicit WorldHost(cStageWorld& world) : w(world) {}

    cFlowChara* FindChara(int32_t serial) override
    {
        if (cHero* h = w.Hero(); h && h->nSerial == serial) return h;
        return w.charas.Find(serial);
    }
    cFlowChara* Hero() override { return w.Hero(); }
    const cInputDevice& InputDevice(int) override { return device; }
    cRandom& Random() override { return random; }
    int SubSteps() const override { return w.phys.N; }
    std::optional<int32_t> SystemValue(int) const override { return 0; }
    int32_t AutoScroll(int axis) const override { return axis ? w.sy.bAuto : w.sx.bAuto; }
};

// A world, its host and the behaviour engine running the movement commands.
struct MoveWorld {
    cStageWorld world;
    WorldHost host{world};
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b{host, vars, settings};

    explicit MoveWorld(const cEdStage& stage)
    {
        world.SetStage(stage);
        RegisterMoveExecutors(b);
    }

    // Runs the character's flows and moves it for one sub-step the way the
    // play step does.
    void Step(cCharaBase& c)
    {
        c.bHitLeft = c.bHitRight = c.bHitTop = c.bHitBottom = 0;
        c.SavePrevious();
        b.RunFlows(c);
        c.MoveX();
        CollideX(c);
        c.ApplyGravity();
        c.MoveY();
        CollideY(c);
        CollideX2(c);
        CollideY2(c);
        c.DecayKnockback();
    }
};

}  // namespace ulv::test
