// The play scene as the host of hit judgement: hit triggers reach the
// flows of the characters, and a death found by judgement goes through the
// same death handling as every other death of the play step.
#include "stage/PlayScene.h"

#include "core/Report.h"
#include "data/Stage.h"
#include "data/SystemData.h"

#include <algorithm>

namespace ulv {

cJudgeSettings JudgeSettingsFor(const cEdStage& stage, const cSystemData& sys)
{
    // Frames, kept within a minute so that the sub-step counts stay small.
    auto frames = [&stage](size_t i) { return i < stage.nImpactCfg.size() ? std::clamp(stage.nImpactCfg[i], 0, 3600) : 0; };
    cJudgeSettings js;
    js.nInvinciblePlayer = frames(0);
    js.nInvincibleComputer = frames(1);
    js.nMemoPlayer = frames(2);
    js.nMemoComputer = frames(3);
    js.bJudgeOnScreen = stage.bJudgeOnScreen != 0;
    js.bPowerlessShotTouch = sys.bPowerlessShotTouch != 0;
    js.bImmediateReact = sys.bImmediateReact != 0;
    return js;
}

void cPlayScene::FireHit(cCharaBase& c, int trigger, cCharaBase* object, int attackFlowId)
{
    m_behaviour->FireTrigger(c, trigger, object, attackFlowId);
}

int cPlayScene::KillChara(cCharaBase& c)
{
    // A player-operated character's death is the hero's.
    if (c.IsHero() || c.nOperator == 0) {
        ReportTrace("Dead HP");
        return STEP_HERO_DIES;
    }
    return Kill(c);
}

int cPlayScene::GiveItemToHero(int src, int no)
{
    // A shot's item: the hero takes it where it stands.
    cHero* h = world.Hero();
    const cEdItem* e = CarriedItemEntry(src, no);
    if (!h || h->bDead || !e || (src != CARRY_COMMON && src != CARRY_STAGE)) return STEP_GO_ON;
    return GiveItemAt(*m_behaviour, world, *e, h->CentreX(), h->CentreY(), *h);
}

}  // namespace ulv
