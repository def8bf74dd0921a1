// The play state of the play scene: one frame of the running stage.
#include "stage/PlayScene.h"

#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "input/InputSystem.h"
#include "stage/world/BlockChara.h"
#include "stage/world/Collision.h"
#include "stage/world/Combat.h"
#include "stage/world/HeroCarry.h"
#include "stage/PlayReplay.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// Trigger numbers handed to FireTrigger: 0 is fired for every acting character in each sub-step, 3
// when a character or the hero dies.
constexpr int kTriggerAlways = 0;
constexpr int kTriggerDeath = 3;
// The key code of the space bar, which opens the pause menu when the system data allows pausing.
constexpr int kVkSpace = 0x20;
// The stage score is clamped to 0..999999 after each defeated character's score is added, so a
// negative score can lower it but never below 0.
constexpr int32_t kMaxScore = 999999;

// System sound numbers passed to PlaySound at the matching points of the play step.
enum SoundNo : int {
    SE_PAUSE = 4,
    SE_HERO_DIES = 8,
    SE_TIME_WARNING = 13,
    SE_STAGE_END = 14,
    SE_EXTEND = 15,
};

// The death reason of the first crush check; it alone is logged as "Dead SP", the others by their
// number.
constexpr int kDeadCrushed = 10;

// Blocked from both sides on one axis in the same sub-step; the hit flags are cleared at each
// sub-step's start, so only this sub-step's contacts count.
bool Crushed(const cCharaBase& c) { return (c.bHitLeft && c.bHitRight) || (c.bHitTop && c.bHitBottom); }

// The removal rule: off the screen and beyond a flagged edge by more than
// the rule's distance, or outside the map.
bool RemovedByRule(const cStageRemoval& rule, double left, double top, double right, double bottom,
                   const cScrollAxis& sx, const cScrollAxis& sy)
{
    // The screen's rectangle in map dots: with dPos 100 and nScreen 640 it spans 100 to 740.
    const double sl = sx.dPos, sr = sx.dPos + sx.nScreen, st = sy.dPos, sb = sy.dPos + sy.nScreen;
    // Anything reaching into the screen is kept, whatever the rule; the right and bottom edges are
    // inclusive, the left and top of the far side exclusive.
    if (right >= sl && left < sr && bottom >= st && top < sb) return false;
    // Leaving the map's extent removes it even on an edge the rule does not flag, but only when
    // the caller found the rule active.
    if (right < 0 || left >= sx.nExtent || bottom < 0 || top >= sy.nExtent) return true;
    // Distances are in 32-dot units: with sl 100 and nLeft 2 the box goes once its right edge is
    // below 36.
    if (rule.bLeft && right < sl - 32.0 * rule.nLeft) return true;
    if (rule.bRight && left >= sr + 32.0 * rule.nRight) return true;
    if (rule.bTop && bottom < st - 32.0 * rule.nTop) return true;
    if (rule.bBottom && top >= sb + 32.0 * rule.nBottom) return true;
    return false;
}

// A rule with no edge flagged is skipped entirely by the callers, so the map-extent test in
// RemovedByRule does not apply then either.
bool RuleActive(const cStageRemoval& r) { return r.bLeft || r.bRight || r.bTop || r.bBottom; }

}  // namespace

void cPlayScene::PlayStep()
{
    const cSystemData& sys = SystemData();
    cInputDevice& dev = Input().Device(0);
    // A quit request closes the window before anything else, so the frame takes no input.
    if (bQuit) {
        PostClose();
        return;
    }
    // While the save chooser holds the frame the stage does not step and no input word is taken.
    if (ReplaySaveKeys()) return;
    // The pause is checked before the input point, so the frame that pauses records no input word.
    if (sys.bPauseAllowed && Input().Backend().KeyDown(kVkSpace)) {
        PlaySound(SE_PAUSE);
        OpenPause();
        return;
    }

    // The frame's one input point: the device's words (recorded for a
    // replay), or in replay playback the replay's.
    if (!TakeAttemptInput(dev)) return;
    // Set only once input was taken; frames that returned above leave it unset.
    m_stepRan = true;
    dev.RecordHistory();
    dev.UpdateStateLists();

    cHero* hero = world.Hero();
    // A stage without a hero cannot be played: the failure is reported and the scene closes
    // without stepping.
    if (!hero) {
        Report("the stage has no hero to play");
        PostClose();
        m_failed = true;
        return;
    }
    // Taken once at the frame's start; it gates the clock and NewFrame, while the sub-step loop
    // reads hero->bDead afresh each time.
    const bool heroDead = hero->bDead != 0;

    // The clocks.
    if (nPlayTime < kMaxPlayTime) {
        ++nPlayFrames;
        nPlayTime = static_cast<int32_t>(std::min<int64_t>(int64_t{nPlayFrames} * 100 / 60, kMaxPlayTime));
    }
    // Set by time-up or a hero death; it stops the sub-steps, and the hero dies after the loop.
    bool leftLoop = false;
    // The time limit counts down only while the hero lives: one unit per 60 frames, never above
    // 999, with the warning sound on each tick from nTimeWarn down to 1.
    if (!bNoTimeLimit && !heroDead) {
        if (++m_secondCounter >= 60) {
            m_secondCounter = 0;
            nTimeLeft = std::min(nTimeLeft - 1, 999);
            if (nTimeLeft > 0 && nTimeLeft <= CurrentStage().nTimeWarn) PlaySound(SE_TIME_WARNING);
        }
        // At zero no further sub-step runs in this frame, and the hero dies below.
        if (nTimeLeft <= 0) {
            nTimeLeft = 0;
            leftLoop = true;
            ReportTrace("Time up");
        }
    }

    // Each character's per-frame flow state is reset once before the N sub-steps, not per
    // sub-step.
    if (!heroDead) {
        m_behaviour->NewFrame(*hero);
        for (size_t i = 0; i < world.charas.Size(); ++i) m_behaviour->NewFrame(world.charas[i]);
    }

    // nSubStep is 1-based for the flows, world.nSubStep 0-based; nSubStepCount keeps growing
    // across frames.
    for (int32_t s = 1; s <= world.phys.N && !leftLoop; ++s) {
        nSubStep = s;
        world.nSubStep = s - 1;
        ++nSubStepCount;
        ActivationPass();
        // Life times run out only while the hero lives.
        if (!hero->bDead) CountLifeTimes();

        // Per sub-step: invincibility counts down, the hit flags are cleared for the crush tests,
        // and the position is saved for putBack in HeroDeathChecks.
        auto bookkeeping = [](cCharaBase& c) {
            CountDownInvincible(c);
            c.look.bInvincible = c.nInvincible > 0;
            c.bHitLeft = c.bHitRight = c.bHitTop = c.bHitBottom = 0;
            c.bPushedByBlock = 0;
            c.SavePrevious();
        };
        bookkeeping(*hero);
        for (size_t i = 0; i < world.charas.Size(); ++i) bookkeeping(world.charas[i]);

        // The scroll moves once per sub-step, before any character moves against it.
        world.sx.Advance();
        world.sy.Advance();

        // Resolving against block characters costs a walk of the list per
        // character: skipped on the many stages that have none.
        m_anyBlockChara = false;
        for (size_t i = 0; i < world.charas.Size() && !m_anyBlockChara; ++i)
            m_anyBlockChara = world.charas[i].bBlockChara && !world.charas[i].bRemoved;

        // Block characters move first, so the hero and the others collide with their new
        // positions; each later step runs only while every earlier one gave STEP_GO_ON.
        int r = STEP_GO_ON;
        if (!hero->bDead) {
            for (size_t i = 0; i < world.charas.Size() && r == STEP_GO_ON; ++i)
                if (world.charas[i].bBlockChara) r = CharaStep(world.charas[i]);
        }
        if (r == STEP_GO_ON && !hero->bDead) r = HeroStep();
        if (r == STEP_GO_ON && !hero->bDead) {
            for (size_t i = 0; i < world.charas.Size() && r == STEP_GO_ON; ++i)
                if (!world.charas[i].bBlockChara) r = CharaStep(world.charas[i]);
        }
        // Shots move even after the hero died, but only while no step ended the sub-step.
        if (r == STEP_GO_ON) StepShots(s == 1);
        // The removal rules run once per frame, in the first sub-step.
        if (r == STEP_GO_ON && s == 1 && !hero->bDead) ApplyRemovalRules();
        // The item of the block under the hero, hit judgement, then the
        // items the hero touches.
        if (r == STEP_GO_ON && !hero->bDead) r = BlockItem(*hero);
        if (r == STEP_GO_ON && !hero->bDead) {
            // A sub-step beyond vAttackStep's size counts as one without attack judgement.
            const bool attackStep = static_cast<size_t>(s - 1) < vAttackStep.size() && vAttackStep[size_t(s - 1)];
            r = Judge(world, *this, m_judge, attackStep);
        }
        if (r == STEP_GO_ON && !hero->bDead) r = PickUp(*m_behaviour, world, *hero);
        // Removals marked in this sub-step are swept before the next one, and also before a stage
        // end returns.
        world.charas.Sweep();
        world.shots.Sweep();
        world.items.Sweep();
        // A stage end enters the clear state at once; the drawing step and the rest of this frame
        // are skipped.
        if (r == STEP_STAGE_END) {
            StageEndBookkeeping();
            EnterClear();
            return;
        }
        // STEP_LEAVE ends the sub-steps without the death below: it comes from end request 2, or
        // from ProcessPendingDeaths after the hero already died.
        if (r == STEP_HERO_DIES) leftLoop = true;
        if (r == STEP_LEAVE) break;
    }

    // The bDead test keeps a hero that died inside the sub-steps from dying twice; HeroDies
    // returns true when its death flows asked for the stage's end instead.
    if (leftLoop && !hero->bDead) {
        PlaySound(SE_HERO_DIES);
        if (HeroDies()) {
            StageEndBookkeeping();
            EnterClear();
            return;
        }
    }
    // The logic the drawing carries: animations, death animations and the
    // removal of the dead, block latches; headless too.
    draw.Step(world);
    present.Step(PresentScene(), true);
    StepItemLooks(world);
    world.charas.Sweep();
    world.shots.Sweep();
    world.items.Sweep();
    // The death animation is counted frame by frame; once done, AfterHeroDeath picks game over,
    // the retry menu or a restart.
    if (bHeroDying) {
        ++nHeroDeathFrames;
        if (HeroDeathAnimationDone()) AfterHeroDeath();
    }
    // AfterHeroDeath may have left the play state, and then nothing is drawn here.
    if (nState == PS_PLAY) DrawStage();
}

void cPlayScene::ActivationPass()
{
    cHero* hero = world.Hero();
    if (hero) {
        // The hero is always active, in range, acting and on screen, whatever its conditions.
        hero->bActive = hero->act.bInRange = hero->act.bActing = 1;
        hero->look.bInactive = 0;
        hero->bOnScreen = 1;
    }
    // Act-group flags are rebuilt each sub-step; nActGroup indexes a vector of kActGroups (60)
    // entries, so it must stay below 60.
    std::fill(vStepFlag.begin(), vStepFlag.end(), 0);
    const cScrollAxis& sx = world.sx;
    const cScrollAxis& sy = world.sy;
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        cActivation& a = c.act;
        // Without conditions, or once an appear-once character has appeared, the conditions are no
        // longer checked; they are judged against the character itself.
        bool holds = a.vAppearCond.empty() || (a.bAppearOnce && a.bAppeared);
        if (!holds) {
            holds = m_behaviour->CheckCondList(a.vAppearCond, a.nAppearMode, c);
            if (holds) a.bAppeared = 1;
        }
        // A character whose conditions fail is inactive and off screen; its bActing is cleared by
        // the second pass.
        if (!holds) {
            c.bActive = a.bInRange = 0;
            c.look.bInactive = 1;
            c.bOnScreen = 0;
            continue;
        }
        c.bActive = 1;
        c.look.bInactive = 0;
        // With dPos 100 and nScreen 640 a box from 50 to 100 counts as on screen, one starting at
        // 740 does not.
        const bool onX = c.dRight >= sx.dPos && c.dLeft < sx.dPos + sx.nScreen;
        const bool onY = c.dBottom >= sy.dPos && c.dTop < sy.dPos + sy.nScreen;
        c.bOnScreen = onX && onY;
        // Screen range needs both axes, X or Y range one; any other range acts anywhere.
        switch (a.nActRange) {
        case ACT_RANGE_SCREEN: a.bInRange = onX && onY; break;
        case ACT_RANGE_X: a.bInRange = onX; break;
        case ACT_RANGE_Y: a.bInRange = onY; break;
        default: a.bInRange = 1; break;
        }
        if (a.bInRange && a.nActGroup >= 0) vStepFlag[static_cast<size_t>(a.nActGroup)] = 1;
    }
    // A second pass, so that a group member anywhere in the list wakes the whole group once all
    // flags are set.
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        cActivation& a = c.act;
        a.bActing = 0;
        if (!c.bActive) continue;
        const bool group = a.nActGroup >= 0 && vStepFlag[static_cast<size_t>(a.nActGroup)];
        // A non-flying character keeps acting out of range while jumping, or while falling once it
        // has acted.
        const bool keepsGoing = !c.bFlying && (c.bJumping || (a.bHasActed && c.bFalling));
        if (!a.bInRange && !group && !keepsGoing) continue;
        a.bActing = a.bHasActed = 1;
        // Mode 1 widens the range to all after its first act, so the character never stops for
        // range again.
        if (a.nActMode == 1) a.nActRange = ACT_RANGE_ALL;
    }
    // Items appear by their conditions as the hero sees them.
    for (size_t i = 0; i < world.items.Size(); ++i) {
        cItem& it = world.items[i];
        // Carried items always hold; other items' conditions are judged against the hero, and fail
        // when there is none.
        bool holds = it.bCarried || it.entry.vAppearCond.empty() || (it.entry.bAppearOnce && it.bAppeared);
        if (!holds && hero) {
            holds = m_behaviour->CheckCondList(it.entry.vAppearCond, it.entry.nAppearMode, *hero);
            if (holds) it.bAppeared = 1;
        }
        it.bActive = holds ? 1 : 0;
        it.bOnScreen = holds && it.dRight >= sx.dPos && it.dLeft < sx.dPos + sx.nScreen && it.dBottom >= sy.dPos &&
                       it.dTop < sy.dPos + sy.nScreen;
    }
    // Every shot is live; it is on the screen when its box reaches into it.
    for (size_t i = 0; i < world.shots.Size(); ++i) {
        cShot& s = world.shots[i];
        s.bOnScreen = OnScreen(sx, sy, cRect{s.dLeft, s.dTop, s.dRight, s.dBottom}) ? 1 : 0;
    }
}

void cPlayScene::CountLifeTimes()
{
    // INT32_MAX marks no life time. Counting is per sub-step: a life time of 2 removes the
    // character in the third sub-step that counts it.
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        if (c.bDead || c.bRemoved || c.act.nLifeTime == kNone) continue;
        if (--c.act.nLifeTime < 0) world.charas.Remove(c);
    }
    for (size_t i = 0; i < world.items.Size(); ++i) {
        cItem& it = world.items[i];
        if (it.bRemoved || it.nLife == kNone) continue;
        if (--it.nLife < 0) world.items.Remove(it);
    }
}

int cPlayScene::CharaStep(cChara& c)
{
    // Removed, dead, inactive or non-acting characters do nothing this sub-step.
    if (c.bRemoved || c.bDead || !c.bActive || !c.act.bActing) return STEP_GO_ON;
    m_behaviour->FireTrigger(c, kTriggerAlways);
    // When the flows report true, the character dies unless the flows removed it.
    if (m_behaviour->RunFlows(c)) {
        if (c.bRemoved) return STEP_GO_ON;
        return KillWithSound(c);
    }
    // Deaths its flows marked are handled before it moves; if one of them is this character's own,
    // it stops here.
    if (bDeathPending) {
        const int r = ProcessPendingDeaths();
        if (r != STEP_GO_ON || c.bRemoved || c.bDead) return r;
    }
    // Death and removal are gathered over the whole move; death wins when both come up.
    bool dies = false, remove = false;
    if (!c.bBlockChara && c.bRiding) CarryRider(c);
    if (c.MoveX() == MOVE_LEFT_AREA_X) remove = true;
    if (CollideX(c) == COLLIDE_FATAL) dies = true;
    c.ApplyGravity();
    const int my = c.MoveY();
    if (my == MOVE_DIES) dies = true;
    if (my == MOVE_REMOVED) remove = true;
    if (CollideY(c) == COLLIDE_FATAL) dies = true;
    // Only non-block characters meet block characters, take the second collision pass and die
    // squeezed vertically or pushed while riding.
    if (!c.bBlockChara) {
        if (m_anyBlockChara && BlockCharaCollide(c) == 2) dies = true;
        CollideX2(c);
        CollideY2(c);
        if (c.bHitTop && c.bHitBottom) dies = true;
        if (c.bPushedByBlock && c.bRiding) dies = true;
    }
    if (dies) {
        return KillWithSound(c);
    }
    if (remove) {
        world.charas.Remove(c);
        return STEP_GO_ON;
    }
    // Knock-back decays only for a character that survives the sub-step.
    c.DecayKnockback();
    return STEP_GO_ON;
}

int cPlayScene::HeroStep()
{
    cHero& h = *world.Hero();
    m_behaviour->FireTrigger(h, kTriggerAlways);
    // The hero dies when its flows report true or its HP is 0 or less.
    if (m_behaviour->RunFlows(h) || h.nHp <= 0) return STEP_HERO_DIES;
    // End request 1 clears the stage, 2 leaves the sub-steps without a death.
    if (nEndRequest == 1) return STEP_STAGE_END;
    if (nEndRequest == 2) return STEP_LEAVE;
    if (bDeathPending) {
        const int r = ProcessPendingDeaths();
        if (r != STEP_GO_ON) return r;
    }
    // Other results of the hero's special block are ignored and the death checks go on.
    const int special = BlockSpecial(h);
    if (special == STEP_STAGE_END || special == STEP_HERO_DIES) return special;
    return HeroDeathChecks(h);
}

int cPlayScene::HeroDeathChecks(cHero& h)
{
    // The check that applied, as the log line names it (10: "Dead SP").
    auto dead = [&h](int reason) {
        if (reason == kDeadCrushed) ReportTrace("Dead SP");
        else ReportTrace("Dead %d", reason);
        h.nDeadReason = reason;
        return STEP_HERO_DIES;
    };
    auto putBack = [&h] {
        h.dLeft = h.dPrevLeft;
        h.dTop = h.dPrevTop;
        h.UpdateBoxX();
        h.UpdateBoxY();
    };
    // Within the crush grace each fatal check below gives back the box of a size change instead of
    // killing.
    const bool grace = h.nCrushGrace > 0;
    // Once the grace is over the box of a size change is not taken back.
    if (!grace) h.savedBox.bSet = false;
    if (h.bRiding) CarryRider(h);
    h.MoveX();
    // The screen edges are applied before and after the X collision, since the collision can push
    // the hero beyond them.
    h.ScreenEdgesX();
    if (CollideX(h) == COLLIDE_FATAL) return dead(1);
    h.ScreenEdgesX();
    h.ApplyGravity();
    if (h.MoveY() == MOVE_DIES) return dead(2);
    if (h.ScreenEdgesY()) return dead(3);
    if (CollideY(h) == COLLIDE_FATAL) return dead(4);
    if (h.ScreenEdgesY()) return dead(5);
    // Within the grace a crush spares the hero; one that a size change
    // brought about gives it its former box back.
    if (Crushed(h)) {
        if (!grace) {
            putBack();
            return dead(kDeadCrushed);
        }
        h.RestoreBox();
    }
    if (m_anyBlockChara && BlockCharaCollide(h) == 2 && !h.bDead) {
        if (!grace) return dead(6);
        h.RestoreBox();
    }
    // A fatal second X pass within the grace ends the checks at once, skipping the later ones and
    // the knock-back decay.
    if ((h.bHitLeft || h.bHitRight) && CollideX2(h) == COLLIDE_FATAL && !h.bDead) {
        if (!grace) return dead(7);
        h.RestoreBox();
        return STEP_GO_ON;
    }
    if ((h.bHitTop || h.bHitBottom) && CollideY2(h) == COLLIDE_FATAL && !h.bDead) {
        if (!grace) return dead(8);
        h.RestoreBox();
    }
    if (Crushed(h)) {
        if (!grace) {
            putBack();
            return dead(9);
        }
        h.RestoreBox();
    }
    h.DecayKnockback();
    return STEP_GO_ON;
}

int cPlayScene::ProcessPendingDeaths()
{
    // Cleared first, so deaths set off while these are handled set it again for a later check.
    bDeathPending = 0;
    cHero& h = *world.Hero();
    if (h.nHp <= 0 && !h.bDead) {
        PlaySound(SE_HERO_DIES);
        // After HeroDies the hero is dead, so STEP_LEAVE ends the sub-steps without a second
        // death.
        return HeroDies() ? STEP_STAGE_END : STEP_LEAVE;
    }
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        if (c.bRemoved || c.bDead || c.nHp > 0) continue;
        const int r = KillWithSound(c);
        if (r != STEP_GO_ON) return r;
    }
    return STEP_GO_ON;
}

int cPlayScene::KillWithSound(cCharaBase& c)
{
    // Only computer characters cry out here; for player-operated ones Kill returns STEP_HERO_DIES
    // and the hero's sound plays where that result is handled.
    if (c.nOperator != 0) PlaySound(kSeCharaDies);
    return Kill(c);
}

int cPlayScene::Kill(cCharaBase& c)
{
    if (c.bDead || c.bRemoved) return STEP_GO_ON;
    // A player-operated character's death is the hero's, however it came.
    if (c.IsHero() || c.nOperator == 0) return STEP_HERO_DIES;
    // Marked at once, so that nothing its death flows set off kills it twice.
    c.bDead = 1;
    // A negative HP is left as it is; only a positive one is set to 0.
    if (c.nHp > 0) c.nHp = 0;
    // The death trigger fires on a fresh frame state, then its death flows run.
    m_behaviour->NewFrame(c);
    m_behaviour->FireTrigger(c, kTriggerDeath);
    m_behaviour->RunFlows(c, true);
    // Its score for defeating it, as its death flows left it.
    nStageScore = static_cast<int32_t>(std::clamp<int64_t>(int64_t{nStageScore} + c.nStatus[STATUS_SCORE], 0, kMaxScore));
    // The item it carried goes to the hero, from where it fell.
    int given = STEP_GO_ON;
    cHero* h = world.Hero();
    if (c.nCarryItemSrc != CARRY_NONE && h && !h->bDead)
        if (const cEdItem* e = CarriedItemEntry(c.nCarryItemSrc, c.nCarryItemNo))
            given = GiveItemAt(*m_behaviour, world, *e, c.CentreX(), c.CentreY(), *h);
    // Without a death effect the death is over at once.
    if (c.act.nDeathEffectNo == 0) world.charas.Remove(static_cast<cChara&>(c));
    // A stage end requested by its death flows or by the item it gave wins over a hero death from
    // that item.
    if (nEndRequest == 1 || given == STEP_STAGE_END) return STEP_STAGE_END;
    return given == STEP_HERO_DIES ? STEP_HERO_DIES : STEP_GO_ON;
}

bool cPlayScene::HeroDies()
{
    cHero& h = *world.Hero();
    m_behaviour->NewFrame(h);
    m_behaviour->FireTrigger(h, kTriggerDeath);
    m_behaviour->RunFlows(h, true);
    nStageScore = static_cast<int32_t>(std::clamp<int64_t>(int64_t{nStageScore} + h.nStatus[STATUS_SCORE], 0, kMaxScore));
    // When the death flows requested the stage's end, the hero is not marked dead and the caller
    // clears the stage.
    if (nEndRequest == 1) return true;
    h.bDead = 1;
    if (h.nHp > 0) h.nHp = 0;
    bHeroDying = 1;
    nHeroDeathFrames = 0;
    return false;
}

bool cPlayScene::HeroDeathAnimationDone() const
{
    // The death effect, then a further second at the stage's frame rate.
    return draw.HeroDeathFinished(world);
}

void cPlayScene::AfterHeroDeath()
{
    bHeroDying = 0;
    cPlayRecord& rec = PlayRecord();
    // A failed attempt in replay playback either ends the run or rolls everything back and
    // restarts the stage.
    if (m_manager.nPlayKind == PLAY_REPLAY) {
        if (FinishReplay(REPLAY_FAILED)) return;
        RollBack(true);
        if (SetStage(true, true)) GoToState(PS_CAPTION);
        return;
    }
    // Lives are checked before they are taken: with 1 life a death restarts the stage with 0, the
    // next death is game over; unlimited lives never end the game.
    if (rec.nLives != kUnlimitedLives && rec.nLives <= 0) {
        ReportTrace("Game over");
        GoToState(PS_GAME_OVER);
        return;
    }
    if (rec.nLives != kUnlimitedLives) --rec.nLives;
    const cSystemData& sys = SystemData();
    // On stages that carry things in, a miss drops the carried marks that vDropOnMiss flags.
    if (CurrentStage().bCarryIn) {
        for (size_t i = 0; i < rec.vCarryMark.size() && i < sys.vDropOnMiss.size(); ++i)
            if (sys.vDropOnMiss[i]) rec.vCarryMark[i] = 0;
    }
    RollBack(false);
    // In the story with continues allowed, the retry menu opens with its cursor on the first
    // entry.
    if (m_manager.nPlayKind == PLAY_STORY && sys.bContinue) {
        m_cursor = 0;
        GoToState(PS_RETRY);
        return;
    }
    if (SetStage(true, false)) GoToState(PS_CAPTION);
}

void cPlayScene::StageEndBookkeeping()
{
    PlaySound(SE_STAGE_END);
    cPlayRecord& rec = PlayRecord();
    const cSystemData& sys = SystemData();
    const int32_t before = rec.nTotalScore;
    rec.nStageScore = nStageScore;
    // The total score is summed in 64 bits and clamped to INT32_MAX; the earlier total is kept for
    // the extra lives.
    rec.nTotalScore = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rec.nTotalScore} + nStageScore, 0, INT32_MAX));
    // Time left is summed only on stages with a time limit.
    if (!bNoTimeLimit) rec.nSumTimeLeft += nTimeLeft;
    rec.nSumPlayTime += nPlayTime;
    if (const cHero* h = world.Hero()) {
        rec.nSumHP += h->nHp;
        rec.nSumSP += h->nStatus[STATUS_SP];
    }
    StoreCommonVars();
    if (const cHero* h = world.Hero(); h && CurrentStage().bCarryOut)
        StoreCarriedHero(m_heroEntry, *h, CurrentStage(), nTimeLeft);
    // Extra lives: one per multiple of the score step passed, while below 99.
    if (rec.nLives != kUnlimitedLives && sys.bExtend && sys.nExtendScore > 0) {
        // Multiples passed: with a step of 10000, a total going from 19500 to 31000 gives 3 - 1 =
        // 2 extra lives.
        const int64_t passed = rec.nTotalScore / sys.nExtendScore - before / sys.nExtendScore;
        for (int64_t i = 0; i < passed && rec.nLives < 99; ++i) {
            ++rec.nLives;
            PlaySound(SE_EXTEND);
            // Its mark over the hero while the game stands still; a quit
            // asked for meanwhile shows no further one.
            if (!ShowExtend()) break;
        }
    }
    // Rankings are evaluated after the scores and sums are stored.
    EvaluateRanking();
    ReportTrace("Stage clear: score %d, play time %d, HP %d", nStageScore, nPlayTime,
                world.Hero() ? world.Hero()->nHp : 0);
}

void cPlayScene::StepShots(bool firstSubStep)
{
    const cEdStage& stage = CurrentStage();
    for (size_t i = 0; i < world.shots.Size(); ++i) {
        cShot& s = world.shots[i];
        if (s.bRemoved) continue;
        // Ended shots, and those whose update reports an end, are removed before moving.
        if (s.bEnded || (s.bMoving ? UpdateShot(world, s) : UpdateSword(world, s))) {
            world.shots.Remove(s);
            continue;
        }
        if (s.bMoving) {
            // Moving shots fall by the stage's gravity unless flying, then move Y before X.
            if (!s.bFlying) s.vy += world.phys.g;
            MoveShotY(world, s);
            MoveShotX(world, s);
        }
        // Shooter operator 0 uses the player shots' rule, any other the computer shots' rule.
        const cStageRemoval& rule = s.nShooterOperator == 0 ? stage.rmShotPlayer : stage.rmShotComputer;
        if (firstSubStep && RuleActive(rule) &&
            RemovedByRule(rule, s.dLeft, s.dTop, s.dRight, s.dBottom, world.sx, world.sy)) {
            world.shots.Remove(s);
            continue;
        }
        // Block-passing shots are never removed by blocks.
        if (!s.p.bBlockPass && ShotHitsBlock(world, s)) world.shots.Remove(s);
    }
}

void cPlayScene::ApplyRemovalRules()
{
    const cEdStage& stage = CurrentStage();
    // The flags for characters, block characters and items are kept in bRemoveCond.
    bRemoveCond = {RuleActive(stage.rmChara) ? 1 : 0, RuleActive(stage.rmBlockChara) ? 1 : 0,
                   RuleActive(stage.rmItem) ? 1 : 0};
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        if (c.bRemoved) continue;
        const bool block = c.bBlockChara != 0;
        if (!bRemoveCond[block ? 1 : 0]) continue;
        if (RemovedByRule(block ? stage.rmBlockChara : stage.rmChara, c.dLeft, c.dTop, c.dRight, c.dBottom, world.sx,
                          world.sy))
            world.charas.Remove(c);
    }
    // With no active item rule the items are not tested at all.
    if (!bRemoveCond[2]) return;
    for (size_t i = 0; i < world.items.Size(); ++i) {
        cItem& it = world.items[i];
        if (!it.bRemoved && RemovedByRule(stage.rmItem, it.dLeft, it.dTop, it.dRight, it.dBottom, world.sx, world.sy))
            world.items.Remove(it);
    }
}

}  // namespace ulv
