// The presentation commands on a running stage: ゲームウエイト (18),
// メッセージ (19), グラフィックの変更 (26), 基本アニメセットの変更 (27),
// アニメの実行 (28), エフェクトの実行 (29), キャラエフェクトの実行 (30),
// 画面エフェクトの実行 (31), ピクチャーの表示 (32), 画面の色を変更 (33),
// 背景の変更 (34), 効果音の再生 (35) and BGMの再生 (36). They act on the play
// scene; on a stage without one they do nothing.
#include "stage/exec/PresentExec.h"

#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/Database.h"
#include "data/PaletteEntries.h"
#include "data/SystemData.h"
#include "behaviour/Behaviour.h"
#include "stage/world/SimMath.h"
#include "stage/world/StageWorld.h"
#include "stage/draw/Presentation.h"
#include "stage/draw/StageDraw.h"
#include "stage/exec/ExecHost.h"

#include <algorithm>

namespace ulv {

namespace {

// System sound of a message that waits for the key.
constexpr int kSeMessageOpens = 11;
// Frames the key is ignored when a key-wait message opens.
constexpr int32_t kMessageKeyLock = 10;
// Image numbers a character can show (the rule arrangements use).
constexpr int32_t kMinImage = 1, kMaxImage = 119, kMaxAnimeOfs = 999;

// Null when the flow character is not a cCharaBase; every executor here that needs a stage
// character then returns 0 without acting.
cCharaBase* StageChara(cFlowChara& c) { return dynamic_cast<cCharaBase*>(&c); }

// The hero's serial, or -1 when the world has no hero; messages placed at the hero take this value
// as their anchor.
int32_t HeroSerial(cExecHost& s)
{
    const cHero* h = s.World().Hero();
    return h ? h->nSerial : -1;
}

// --- ゲームウエイト

int ExecGameWait(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    // Without a play scene, or while it is quitting, the wait does nothing.
    cExecHost* host = ExecHostOf(b);
    if (!host || host->Quitting()) return 0;
    cPresentation& p = host->Present();
    const int32_t frames = TenthsToFrames(cs.pCmd->Param(0));
    // The wait is both a message entry with a fresh serial and the wait record p.wait, each built
    // from the one frame count that Param(0) gives through TenthsToFrames.
    cMessage entry = cMessage::Wait(frames);
    entry.nSerial = p.NextSerial();
    p.messages.push_back(entry);
    p.wait = cWaitRec{WAIT_GAME, 0, 0, frames, 0};
    host->WaitLoop();
    // After WaitLoop returns, the entry is taken out by its serial, not by its index.
    p.RemoveMessage(entry.nSerial);
    return 0;
}

// --- メッセージ

int ExecMessage(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host || host->Quitting()) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    cFlowState* flow = b.Context().pFlow;
    // Messages in a row continue one window: no opening, no sound, no lock.
    const bool chained = flow ? flow->bMsgChain != 0 : b.bItemMsgChain != 0;
    // Outside a flow the first message sets the flag, so a message following it there reads as
    // chained.
    if (!flow) b.bItemMsgChain = 1;
    cPresentation& p = host->Present();

    // A nonzero Param(15) closes instead of showing; a nonzero Param(12) means Param(13) holds the
    // message ID to look up.
    const bool close = cmd.Param(15) != 0;
    int place = -1;
    if (cmd.Param(12)) {
        place = p.FindMessage(cmd.Param(13));
        // Closing erases only a message found by ID; a close with no ID or no match reaches the
        // return below and changes nothing.
        if (place >= 0 && close) {
            p.messages.erase(p.messages.begin() + place);
            return 0;
        }
    }
    if (close) return 0;

    cMessage m = cMessage::FromCommand(cmd, b.Vars());
    m.nSerial = p.NextSerial();
    // Positions in the self group anchor to the executing character's serial; those in the hero
    // group anchor to HeroSerial, which is -1 without a hero.
    if (m.nPos >= MSG_SELF_ABOVE && m.nPos <= MSG_SELF_CENTRE) m.nAnchor = fc.Serial();
    if (m.nPos >= MSG_HERO_ABOVE && m.nPos <= MSG_HERO_CENTRE) m.nAnchor = HeroSerial(*host);
    // Only a key-wait message that starts a chain gets the opening; for example, the second of two
    // key-wait messages in a row shows without it.
    m.bOpening = m.nDisplay == SHOW_UNTIL_KEY && !chained;
    m.Measure();
    // A message with the ID of one on the screen takes its place in the
    // list (a window of the same size is the same window, new text).
    if (place >= 0) p.messages[size_t(place)] = m;
    else p.messages.push_back(m);

    // A message that does not stop leaves its entry on the screen and returns at once; only
    // stopping messages are removed here.
    if (!m.bStop) return 0;
    // A timed message puts m.nTime in the fourth field of the wait record; a key wait puts 1 in
    // the third field and the lock frames in the second.
    if (m.nDisplay == SHOW_FOR_TIME) {
        p.wait = cWaitRec{WAIT_MESSAGE, 0, 0, m.nTime, 0};
    } else {
        // Shown until the key (also a message shown until the stage ends
        // that stops the game: the key lets the game go on).
        p.wait = cWaitRec{WAIT_MESSAGE, chained ? 0 : kMessageKeyLock, 1, 0, 0};
        if (!chained) b.Host().PlaySound(kSeMessageOpens);
    }
    host->WaitLoop();
    p.RemoveMessage(m.nSerial);
    return 0;
}

// --- グラフィックの変更, 基本アニメセットの変更, アニメの実行

int ExecGraphic(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    cExecHost* host = ExecHostOf(b);
    if (!c) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    const int32_t kind = cmd.Param(0);
    // Kinds outside IMG_BLOCK..IMG_DEDICATED are reported and leave the look unchanged.
    if (kind < IMG_BLOCK || kind > IMG_DEDICATED) {
        Report("グラフィックの変更: image kind %d does not exist: the command does nothing", kind);
        return 0;
    }
    // For example, a Param(1) of 150 becomes 119 and 0 becomes 1.
    int32_t number = std::clamp(cmd.Param(1), kMinImage, kMaxImage);
    // A dedicated picture that is not loaded shows the first one instead.
    if (kind == IMG_DEDICATED && host) {
        const auto& pics = host->Draw().Pictures();
        const size_t n = static_cast<size_t>(number);
        // Falls back when the number lies past the table, when the slot is empty or when the
        // surface has no pixels.
        if (n >= pics.dedicated.size() || !pics.dedicated[n] || !pics.dedicated[n]->HasPixels()) number = kMinImage;
    }
    c->look.nImageKind = static_cast<uint8_t>(kind);
    c->look.nImageNo = static_cast<int16_t>(number);
    // The animation offset is held to -999..999 before it is narrowed to int16.
    c->look.nAnimeOfs = static_cast<int16_t>(std::clamp(cmd.Param(2), -kMaxAnimeOfs, kMaxAnimeOfs));
    return 0;
}

int ExecAnimSet(cBehaviour&, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    const int32_t set = cs.pCmd->Param(0);
    // Asking for the set already in use returns before the range check, so that case is never
    // reported.
    if (set == c->look.nAnimeSet) return 0;
    const auto& sets = Database().vAnimeSet;
    // An index outside vAnimeSet is reported with the table size and the entry size, and the set
    // stays as it was.
    if (!sets.InRange(set)) {
        ReportIndexError(set, static_cast<long long>(sets.size()), sizeof(cDbAnimeSet));
        return 0;
    }
    c->look.nAnimeSet = static_cast<int16_t>(set);
    return 0;
}

int ExecAnim(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    // The animation plays over the character's own until it ends, or until
    // the flow that started it ends; the logic pass starts it.
    const cFlowState* flow = b.Context().pFlow;
    // Negative numbers are taken as 0.
    const int32_t anime = std::max(cs.pCmd->Param(0), 0);
    // The flow key ties the animation to its flow; -1 is passed when no flow runs.
    c->look.StartCmdAnime(anime, flow ? flow->nFlowKey : -1);
    return 0;
}

// --- エフェクトの実行, キャラエフェクトの実行, 画面エフェクトの実行

int ExecEffect(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host || host->Quitting()) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    cPresentation& p = host->Present();
    const int32_t number = cmd.Param(0);
    // Effect number 0 clears every running effect and ignores the other parameters.
    if (number == 0) {
        p.effects.clear();
        return 0;
    }
    const auto& list = Database().vEffect;
    if (list.empty()) return 0;
    // An effect outside the list is effect 0.
    const size_t n = list.InRange(number) ? size_t(number) : 0;
    const cDbEffect& e = list[n];
    cRunningEffect r;
    r.nEffect = static_cast<int32_t>(n);
    // The cell size keeps the database values; only the drawn size is scaled, by Param(6) through
    // ScaledSize.
    r.nCellW = e.nEffectOptA;
    r.nCellH = e.nEffectOptB;
    r.nWidth = ScaledSize(e.nEffectOptA, cmd.Param(6));
    r.nHeight = ScaledSize(e.nEffectOptB, cmd.Param(6));
    const auto& pics = host->Draw().Pictures().effect;
    // The surface stays null when the effect pictures have no slot for n.
    r.pSurface = n < pics.size() ? pics[n].get() : nullptr;

    const cStageWorld& w = host->World();
    const int64_t sx = w.sx.Origin(), sy = w.sy.Origin();
    // Param(4) and Param(5) offset every position mode; Param(2) and Param(3) count in steps of 32
    // in the two block modes.
    const int64_t dx = cmd.Param(4), dy = cmd.Param(5), bx = cmd.Param(2), by = cmd.Param(3);
    int64_t left = 0, top = 0;
    // Centres the effect on the character's image: an image left of 100, image width 32, effect
    // width 64 and dx 0 give 100 + 16 - 32 = 84.
    auto atImage = [&](const cCharaBase& c) {
        left = ToInt(c.ImageLeft()) + c.ImageWidth() / 2 - r.nWidth / 2 + dx;
        top = ToInt(c.ImageTop()) + c.ImageHeight() / 2 - r.nHeight / 2 + dy;
    };
    switch (cmd.Param(1)) {
    case PIC_SELF_CENTRE:
        // Without a stage character here (or a hero below), left and top stay 0.
        if (const cCharaBase* c = StageChara(fc)) atImage(*c);
        break;
    case PIC_HERO_CENTRE:
        if (const cHero* h = host->World().Hero()) atImage(*h);
        break;
    case PIC_SCREEN_BLOCKS:
        // For example, a scroll origin of 100, bx 2 and dx 5 give left = 100 + 64 + 5 = 169.
        left = sx + bx * 32 + dx;
        top = sy + by * 32 + dy;
        break;
    case PIC_STAGE_BLOCKS:
        // Stage blocks ignore the scroll and are counted from kMarginBlocks blocks in.
        left = (bx + kMarginBlocks) * 32 + dx;
        top = (by + kMarginBlocks) * 32 + dy;
        break;
    default:
        // Any other mode, unknown values included, places the effect 320 and 240 from the scroll
        // origin, less half its size.
        left = sx + 320 - r.nWidth / 2 + dx;
        top = sy + 240 - r.nHeight / 2 + dy;
        break;
    }
    // The 64-bit sums are held to ±1e9 so that the int32 casts cannot wrap; the screen position is
    // the stage position less the scroll origin.
    r.nLeft = static_cast<int32_t>(std::clamp<int64_t>(left, -1000000000, 1000000000));
    r.nTop = static_cast<int32_t>(std::clamp<int64_t>(top, -1000000000, 1000000000));
    r.nScreenX = static_cast<int32_t>(std::clamp<int64_t>(left - sx, -1000000000, 1000000000));
    r.nScreenY = static_cast<int32_t>(std::clamp<int64_t>(top - sy, -1000000000, 1000000000));
    r.bStop = cmd.Param(7) != 0;
    r.Start(e);
    // An effect that Start marks finished at once is neither kept nor waited for.
    if (r.bFinished) return 0;
    p.effects.push_back(r);
    if (!r.bStop) return 0;
    // A stopping effect waits EffectFrames(e) taken through TenthsToFrames; its entry stays in
    // p.effects after the wait.
    p.wait = cWaitRec{WAIT_EFFECT, 0, 0, TenthsToFrames(EffectFrames(e)), 0};
    host->WaitLoop();
    return 0;
}

int ExecCharaEffect(cBehaviour&, cFlowChara& fc, cCmdState& cs)
{
    cCharaBase* c = StageChara(fc);
    if (!c) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    const int32_t number = cmd.Param(0);
    const auto& list = Database().vCharaEffect;
    // An unknown number passes a null entry, but the number itself still reaches Start.
    const cDbCharaEffect* e = list.InRange(number) ? &list[size_t(number)] : nullptr;
    c->look.effect.Start(number, e, cmd.Param(1), cmd.Param(2) != 0);
    return 0;
}

int ExecScreenEffect(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    const int32_t number = cmd.Param(0);
    const auto& list = Database().vScrEffect;
    // The lookup is the same as for the character effect, but here the presentation holds the
    // started screen effect.
    const cDbScrEffect* e = list.InRange(number) ? &list[size_t(number)] : nullptr;
    host->Present().StartScreenEffect(number, e, cmd.Param(1), cmd.Param(2) != 0);
    return 0;
}

// --- ピクチャーの表示

int ExecPicture(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host || host->Quitting()) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    cPresentation& p = host->Present();
    const int32_t number = cmd.Param(0);
    const bool hasId = cmd.Param(12) != 0;
    // Number 0 removes pictures: without an ID every picture, with one only the picture whose ID
    // is Param(13).
    if (number == 0) {
        if (!hasId) p.pictures.clear();
        else if (const int i = p.FindPicture(cmd.Param(13)); i >= 0) p.pictures.erase(p.pictures.begin() + i);
        return 0;
    }
    const auto& surfaces = host->Draw().Pictures().picture;
    DDSURFACEDATA* surface =
        number > 0 && size_t(number) < surfaces.size() ? surfaces[size_t(number)].get() : nullptr;
    // A picture that is not loaded leaves the command without effect.
    if (!surface || !surface->HasPixels()) return 0;
    // The ID is looked up before the picture is built, so a match is replaced in its place in the
    // list.
    const int place = hasId ? p.FindPicture(cmd.Param(13)) : -1;

    cPicture pic = cPicture::FromCommand(cmd, surface);
    pic.nSerial = p.NextSerial();
    const cCharaBase* anchor = nullptr;
    // Self and hero positions anchor to that character's serial and start at its centre; whether
    // the picture follows comes from the system data.
    if (pic.nPos == PIC_SELF_CENTRE) anchor = StageChara(fc);
    if (pic.nPos == PIC_HERO_CENTRE) anchor = host->World().Hero();
    if (anchor) {
        pic.nAnchor = anchor->nSerial;
        pic.bFollow = SystemData().bPicFollow != 0;
        pic.PlaceAt(anchor->CentreX(), anchor->CentreY());
    }
    if (place >= 0) p.pictures[size_t(place)] = pic;
    else p.pictures.push_back(pic);

    if (!pic.bStop) return 0;
    if (pic.nDisplay == SHOW_FOR_TIME) p.wait = cWaitRec{WAIT_PICTURE, 0, 0, pic.nTime, 0};
    else p.wait = cWaitRec{WAIT_PICTURE, 0, 1, 0, 0};
    host->WaitLoop();
    // Only stopping pictures are removed here; the others stay until a number 0 command removes
    // them.
    p.RemovePicture(pic.nSerial);
    return 0;
}

// --- 画面の色を変更, 背景の変更

int ExecScreenColour(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    // The eight parameters go to Change in order, with Param(4) and Param(6) passed as flags.
    host->Draw().screenColor.Change(cmd.Param(0), cmd.Param(1), cmd.Param(2), cmd.Param(3), cmd.Param(4) != 0,
                                   cmd.Param(5), cmd.Param(6) != 0, cmd.Param(7));
    return 0;
}

int ExecBackground(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host) return 0;
    const cFlowCmd& cmd = *cs.pCmd;
    auto& shown = host->Draw().backShown;
    // Param(0) counts layers from 1, so 1 selects backShown[0]; 0 or a number past the list does
    // nothing. Widening to 64 bits keeps the subtraction from wrapping.
    const int64_t layer = int64_t{cmd.Param(0)} - 1;
    if (layer < 0 || layer >= static_cast<int64_t>(shown.size())) return 0;
    uint8_t& s = shown[size_t(layer)];
    // 0 shows the layer, 1 hides it and 2 toggles it; other values leave it as it is.
    switch (cmd.Param(1)) {
    case 0: s = 1; break;
    case 1: s = 0; break;
    case 2: s ^= 1; break;
    default: break;
    }
    return 0;
}

// --- 効果音の再生, BGMの再生

int ExecSound(cBehaviour& b, cFlowChara& fc, cCmdState& cs)
{
    const cFlowCmd& cmd = *cs.pCmd;
    // With bSoundOnScreen set, a character off the screen plays nothing.
    if (cmd.bSoundOnScreen && !fc.OnScreen()) return 0;
    const int32_t sound = cmd.Param(0);
    // Sound 0 plays nothing, and nothing plays without a play scene.
    if (sound == 0 || !ExecHostOf(b)) return 0;
    Sounds().PlayDatabaseSe(sound);
    return 0;
}

int ExecBgm(cBehaviour& b, cFlowChara&, cCmdState& cs)
{
    cExecHost* host = ExecHostOf(b);
    if (!host) return 0;
    // A nonzero Param(1) goes to RequestMusic as a flag.
    host->RequestMusic(cs.pCmd->Param(0), cs.pCmd->Param(1) != 0);
    return 0;
}

}  // namespace

void RegisterPresentExecutors(cBehaviour& b)
{
    // Each command is registered with ParamBlock::None and 0 alongside its function.
    b.SetExecutor(CmdKind::GameWait, {ParamBlock::None, 0, ExecGameWait});
    b.SetExecutor(CmdKind::Message, {ParamBlock::None, 0, ExecMessage});
    b.SetExecutor(CmdKind::Graphic, {ParamBlock::None, 0, ExecGraphic});
    b.SetExecutor(CmdKind::AnimSet, {ParamBlock::None, 0, ExecAnimSet});
    b.SetExecutor(CmdKind::Anim, {ParamBlock::None, 0, ExecAnim});
    b.SetExecutor(CmdKind::Effect, {ParamBlock::None, 0, ExecEffect});
    b.SetExecutor(CmdKind::CharaEffect, {ParamBlock::None, 0, ExecCharaEffect});
    b.SetExecutor(CmdKind::ScreenEffect, {ParamBlock::None, 0, ExecScreenEffect});
    b.SetExecutor(CmdKind::Picture, {ParamBlock::None, 0, ExecPicture});
    b.SetExecutor(CmdKind::ScreenColour, {ParamBlock::None, 0, ExecScreenColour});
    b.SetExecutor(CmdKind::Background, {ParamBlock::None, 0, ExecBackground});
    b.SetExecutor(CmdKind::Sound, {ParamBlock::None, 0, ExecSound});
    b.SetExecutor(CmdKind::Bgm, {ParamBlock::None, 0, ExecBgm});
}

}  // namespace ulv
