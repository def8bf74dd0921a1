// The executors of ショット (11), ソード (12), ブロック召喚 (13), キャラ召喚 (14)
// and アイテム召喚 (15).
#include "stage/exec/AttackExec.h"

#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/CharaEntry.h"
#include "data/Palette.h"
#include "data/ParamBlocks.h"
#include "data/Stage.h"
#include "behaviour/Behaviour.h"
#include "stage/world/BlockChara.h"
#include "stage/world/Shot.h"
#include "stage/world/StageWorld.h"
#include "stage/exec/MoveExec.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// Count of activation groups: PrepareChara keeps an entry's group only when it lies in
// 0..kActGroups-1.
constexpr int kActGroups = 60;

// The dynamic_cast yields nullptr for a flow character that is not a stage character, and each
// executor then does nothing and returns 0.
cCharaBase* StageChara(cFlowChara& c) { return dynamic_cast<cCharaBase*>(&c); }

// An entry of the common (0) or the stage (1) palette, or nullptr when the
// number is outside it.
template <class T>
const T* PaletteEntry(const std::vector<T>& common, const std::vector<T>& stage, int palette, int number)
{
    // Palette 0 picks the common list and any other value picks the stage list.
    const std::vector<T>& list = palette == 0 ? common : stage;
    if (number < 0 || static_cast<size_t>(number) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(number)];
}

// A summoned object's life: "存在時間(1/10s)" in sub-steps, or none.
int32_t SummonLife(const cEdShot& cmd, const cStageWorld& w)
{
    if (!cmd.bUseRange) return std::numeric_limits<int32_t>::max();
    // A negative range counts as 0 and a sub-step count N below 1 counts as 1; for example, nRange
    // 5 with N 4 gives 5*6*4 = 120 sub-steps.
    const int64_t steps = int64_t{std::max<int16_t>(cmd.nRange, 0)} * 6 * std::max(w.phys.N, 1);
    return static_cast<int32_t>(std::min<int64_t>(steps, std::numeric_limits<int32_t>::max() - 1));
}

int Shot(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    // Every call of the command fires a volley in the direction held by the running flow, or read
    // from the device.
    FireVolley(c->World(), *c, *cs.pCmd->pShot, InputDirOf(b, fc));
    return 0;
}

int Sword(cBehaviour&, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    cStageWorld& w = c->World();
    // The flag lives in the command's work state, so the sound and the stroke start only on the
    // first call of each run.
    if (!cs.work.bStarted) {
        cs.work.bStarted = 1;
        if (cs.pCmd->nSound != 0 && (!cs.pCmd->bSoundOnScreen || c->OnScreen()) && w.fnSound)
            w.fnSound(DatabaseSoundIndex(cs.pCmd->nSound));
        // This serial, read before StartSword, is the one looked up below to end the stroke with
        // the command.
        cs.work.nObject = w.serials.Peek();
        StartSword(w, *c, *cs.pCmd->pShot);
    }
    // The command's time bounds the stroke: it ends with the command.
    if (cs.nRemain <= 1)
        if (cShot* s = w.shots.Find(cs.work.nObject)) s->bEnded = true;
    return 0;
}

int SummonBlock(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    const cEdShot& cmd = *cs.pCmd->pShot;
    const cEdBlock* block = PaletteEntry(CommonPalette().vBlock, CurrentStage().vPalBlock, cmd.nPalette, cmd.nEntry);
    // A palette number outside its list summons nothing.
    if (!block) return 0;
    cStageWorld& w = c->World();
    uint32_t options = 0;
    if (cmd.bFlag22) options |= SUMMON_NOT_ON_HERO;
    if (cmd.bFlag23) options |= SUMMON_NOT_ON_CHARAS;
    // A toggle changes each cell once per action.
    std::vector<int32_t> touched;
    // Each 32x32 place of the formation summons a block, and every place shares one touched list
    // for the whole action.
    PlaceVolley(w, *c, cmd, InputDirOf(b, fc), 32, 32, [&](const cEmitPlace& p) {
        w.map.SummonBlock(w, p.x, p.y, cmd.nBlockMode, *block, options, touched);
    });
    return 0;
}

int SummonChara(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* parent = StageChara(fc);
    if (!parent) return 0;
    const cEdShot& cmd = *cs.pCmd->pShot;
    const cEdChara* e = PaletteEntry(CommonPalette().vChara, CurrentStage().vPalChara, cmd.nPalette, cmd.nEntry);
    if (!e) return 0;
    cStageWorld& w = parent->World();
    // The placement box grows with the entry's size factor, clamped to 1..10; a factor of 3 gives
    // a 96-dot box whose centre is at p.x+48, p.y+48.
    const int32_t size = 32 * std::clamp<int32_t>(e->nGiant, 1, 10);
    int32_t group = cmd.nGroup;
    // Groups 0..7 pass unchanged; a larger value is reported and replaced by 0.
    if (group > 7) {
        ReportIndexError(group, 8, 4);
        group = 0;
    }
    const int32_t life = SummonLife(cmd, w);
    // With reverse set, facing 0 becomes 1 and any other facing becomes 0.
    const int32_t facing = cmd.bReverseDir ? (parent->nDir ? 0 : 1) : parent->nDir;
    const int32_t parentSerial = parent->nSerial;
    PlaceVolley(w, *parent, cmd, InputDirOf(b, fc), size, size, [&](const cEmitPlace& p) {
        // Each place works on its own copy, so setting the facing leaves the palette entry
        // untouched.
        cEdChara placed = *e;
        placed.nDir = static_cast<uint8_t>(facing);
        const std::vector<cPoint> members = MemberCentres(placed, p.x + size / 2, p.y + size / 2);
        for (size_t k = 0; k < members.size(); ++k) {
            auto chara = std::make_unique<cChara>(w);
            // Its clone value: the repetition of the summon (and within a
            // summoned group, its member index on top).
            chara->Create(w.serials.Peek(), placed, members[k].x, members[k].y, p.nClone + static_cast<int32_t>(k));
            // A character summoned into terrain or a block character is not placed.
            if (BlockedAt(w, *chara)) continue;
            // Create only peeked the serial; taking it after the blocked check means a skipped
            // member uses no serial.
            chara->nSerial = w.serials.Next();
            chara->nGroup = static_cast<uint32_t>(group);
            chara->summon = {parentSerial, cmd.bCreditShooter, cmd.nValue2,
                             static_cast<uint8_t>(cmd.nAttackFlowId <= 26 ? cmd.nAttackFlowId : 0)};
            chara->act.nLifeTime = life;
            // It names the palette entry it was summoned from.
            chara->nPaletteSrc = cmd.nPalette == 0 ? 1 : 2;
            chara->nPaletteNo = cmd.nEntry;
            // The command's item goes with the character, to the hero when it dies.
            if (cmd.nHitItemSrc == CARRY_COMMON || cmd.nHitItemSrc == CARRY_STAGE) {
                chara->nCarryItemSrc = cmd.nHitItemSrc;
                chara->nCarryItemNo = cmd.nHitItemNo;
            }
            // After the move the unique_ptr is empty, so the character is reached through the
            // returned reference.
            cChara& added = w.charas.Add(std::move(chara));
            PrepareChara(b, added, placed);
            b.NewFrame(added);
        }
    });
    return 0;
}

int SummonItem(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    const cEdShot& cmd = *cs.pCmd->pShot;
    const cEdItem* item = PaletteEntry(CommonPalette().vItem, CurrentStage().vPalItem, cmd.nPalette, cmd.nEntry);
    cStageWorld& w = c->World();
    // Without a missing entry and with a host hook for placing items, each place of the formation
    // gets one item.
    if (!item || !w.fnPlaceItem) return 0;
    const int32_t life = SummonLife(cmd, w);
    const int32_t facing = cmd.bReverseDir ? (c->nDir ? 0 : 1) : c->nDir;
    PlaceVolley(w, *c, cmd, InputDirOf(b, fc), 32, 32,
                [&](const cEmitPlace& p) { w.fnPlaceItem(*item, p.x, p.y, life, facing); });
    return 0;
}

}  // namespace

void PrepareChara(cBehaviour& b, cCharaBase& c, const cEdChara& e)
{
    c.act.vAppearCond = e.vAppearCond;
    c.act.nAppearMode = e.nAppearMode;
    c.act.bAppearOnce = e.bAppearOnce;
    // Ranges beyond ACT_RANGE_ALL are lowered to it.
    c.act.nActRange = std::min<uint8_t>(e.nActRange, ACT_RANGE_ALL);
    c.act.nActMode = e.nActMode;
    // Activation groups outside 0..59 link nothing.
    c.act.nActGroup = e.bActGroup && e.nActGroup >= 0 && e.nActGroup < kActGroups ? e.nActGroup : -1;
    c.act.nDeathEffectNo = e.nDeathEffectNo;
    b.AddFlows(c, e.vFlow, false);
}

void RegisterAttackExecutors(cBehaviour& b)
{
    // All five commands read their settings from the Shot parameter block.
    b.SetExecutor(CmdKind::Shot, {ParamBlock::Shot, 1, Shot});
    b.SetExecutor(CmdKind::Sword, {ParamBlock::Shot, 0, Sword});
    b.SetExecutor(CmdKind::SummonBlock, {ParamBlock::Shot, 1, SummonBlock});
    b.SetExecutor(CmdKind::SummonChara, {ParamBlock::Shot, 1, SummonChara});
    b.SetExecutor(CmdKind::SummonItem, {ParamBlock::Shot, 1, SummonItem});
}

}  // namespace ulv
