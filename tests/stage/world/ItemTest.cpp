// Items through the real play step: pick-up by get type, the effect of an
// item (its commands, sound and show), items carried by characters and
// blocks, summoned items, the trigger "アイテムに当たった時", the command
// アイテムの取得, removal, and the drawing of items.
#include "core/Process.h"
#include "core/SceneManager.h"
#include "data/Database.h"
#include "data/ParamBlocks.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "input/InputSystem.h"
#include "stage/world/Item.h"
#include "stage/world/SimMath.h"
#include "stage/PlayFixture.h"
#include "stage/PlayScene.h"
#include "stage/StageFixture.h"

#include "gfx/GfxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ulv {
namespace {

using test::SmallStage;
using test::SolidBlock;

// Play writes this bit into device 0's first word on the first frame only, so a press lasts
// exactly one frame.
constexpr int kButton2 = 2;      // the button word's bit of button 2
constexpr int kKeyButton2 = 12;  // button 2 in a key condition

// Item kinds of the commands used in item lists (flow kind - 15).
constexpr int8_t kItemStageClear = 2;
constexpr int8_t kItemStatus = 7;
constexpr int8_t kItemTakeItem = 10;
constexpr int8_t kItemArrange = 23;

// The status command stands in for every effect here: it records that it
// ran and its parameter 8 (which arrangements change), and with parameter
// 0 set to 1 it takes the HP of the character it runs on.
struct cRecorded {
    int runs = 0;
    std::vector<int32_t> param8;
};
// Global because RecordingStatus is a free function registered as an executor. The fixture's SetUp
// clears it, and each loop case clears it again, since SetUp runs once per test and not once per
// case.
cRecorded g_rec;

// Replaces the Status executor for both item-list commands and flow commands, so one counter sees
// item effects and trigger runs alike. It returns 0 in every case.
int RecordingStatus(cBehaviour&, cFlowChara& c, cCmdState& cs)
{
    ++g_rec.runs;
    g_rec.param8.push_back(cs.pCmd->Param(8));
    // Zeroing the HP of the character the command runs on is how Effect(true) kills the hero.
    if (cs.pCmd->Param(0) == 1) static_cast<cCharaBase&>(c).nHp = 0;
    return 0;
}

// Setting bItemList makes nKind an item kind (the constants above), not a CmdKind value; compare
// the trigger flow below, which uses CmdKind::Status without it.
cFlowCmd ItemCmd(int8_t kind, std::vector<int32_t> params = {})
{
    cFlowCmd cmd;
    cmd.bItemList = 1;
    cmd.nKind = kind;
    cmd.vParam = std::move(params);
    return cmd;
}

// Parameter 8 stays 0 here, which keeps item effects apart from the trigger command's marker 77 in
// g_rec.param8.
cFlowCmd Effect(bool kills = false)
{
    std::vector<int32_t> p(10, 0);
    p[0] = kills ? 1 : 0;
    return ItemCmd(kItemStatus, p);
}

// Builds a placement at cell (x, y) with picture 1. takeMode is one of TAKE_ONCE, TAKE_MANY or
// TAKE_NEVER.
cEdItem Item(int x, int y, uint8_t takeMode, std::vector<cFlowCmd> cmds)
{
    cEdItem e;
    e.nImageNo = 1;
    e.nPosX = static_cast<int16_t>(x);
    e.nPosY = static_cast<int16_t>(y);
    e.nTakeMode = takeMode;
    e.vCmd = std::move(cmds);
    return e;
}

// The flow's one key condition has 19 slots with only slot kKeyButton2 set. With bAnyHold it runs
// cmd on any frame button 2 is down, which Play limits to its first frame.
cFlow OnButton2(cFlowCmd cmd)
{
    cFlow f;
    cKeyCond k;
    k.bAnyHold = 1;
    k.vKey.assign(19, 0);
    k.vKey[kKeyButton2] = 1;
    f.vKeyCond.push_back(k);
    f.vCmd.push_back(std::move(cmd));
    return f;
}

// nCarryItemNo -1 means the enemy carries no placement unless a test sets an index. Group 1 and
// the HP give the death tests a character to kill by hand.
cEdChara Enemy(int x, int y)
{
    cEdChara e;
    e.nImageNo = 2;
    e.nPosX = static_cast<int16_t>(x);
    e.nPosY = static_cast<int16_t>(y);
    e.nCarryItemNo = -1;
    e.nGroup = 1;
    e.nMaxHP = 5;
    e.nActRange = 3;
    return e;
}

cEdStage Arena() { return test::ArenaStage(); }

// Play fixture whose scenes route every status command to RecordingStatus and log every sound
// number into sounds.
struct ItemPlay : test::PlaySceneFixture {
    std::vector<int> sounds;

    void SetUp() override
    {
        // Cleared before the base SetUp so nothing recorded by an earlier test leaks in.
        g_rec = {};
        test::PlaySceneFixture::SetUp();
    }

    std::unique_ptr<cPlayScene> Start(const cEdStage& stage)
    {
        auto scene = test::PlaySceneFixture::Start(stage);
        // The executor can be swapped only once Start has built the scene. Without this, the item
        // effects would run the real status command and g_rec would stay empty.
        scene->Behaviour().SetExecutor(CmdKind::Status, {ParamBlock::None, 0, RecordingStatus});
        scene->world.fnSound = [this](int s) { sounds.push_back(s); };
        return scene;
    }

    // The loop stops early once the scene leaves PS_PLAY, for example after a stage clear. The
    // words are reset afterwards, so the next Play starts unpressed.
    void Play(cPlayScene& scene, int frames, bool press = false)
    {
        for (int f = 0; f < frames && scene.nState == PS_PLAY; ++f) {
            Input().Device(0).SetWords(0, press && f == 0 ? kButton2 : 0);
            scene.Frame();
        }
        Input().Device(0).SetWords(0, 0);
    }
};

TEST_F(ItemPlay, AOnceOnlyItemIsRemovedAfterItsEffectWhateverTheResult)
{
    struct Case {
        const char* rule;
        cFlowCmd cmd;
        int32_t state;  // the play scene's state after the frame
        bool heroDies;
    };
    const Case cases[] = {
        {"an effect that changes nothing", Effect(), PS_PLAY, false},
        {"ステージクリア (item kind 2) ends the stage", ItemCmd(kItemStageClear, {3}), PS_CLEAR, false},
        {"an effect that takes the hero's HP kills it", Effect(true), PS_PLAY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        g_rec = {};
        cEdStage s = Arena();
        // Cell (3, 13) is where the tests treat the hero as standing, so the first frame already
        // takes the item.
        s.vPutItem.push_back(Item(3, 13, TAKE_ONCE, {c.cmd}));
        auto scene = Start(s);
        // Precondition: the placement was put into the world before any frame ran.
        ASSERT_EQ(scene->world.items.Size(), 1u);
        Play(*scene, 1);
        EXPECT_EQ(scene->world.items.Size(), 0u) << "taken once: gone";
        EXPECT_EQ(scene->nState, c.state);
        // bHeroDying is checked rather than the state because a killed hero leaves the scene in
        // PS_PLAY for this frame.
        EXPECT_EQ(scene->bHeroDying != 0, c.heroDies);
    }
}

TEST_F(ItemPlay, AManyTimesItemIsGivenOncePerTouch)
{
    cEdStage s = Arena();
    s.vPutItem.push_back(Item(3, 13, TAKE_MANY, {Effect()}));
    auto scene = Start(s);
    cItem& item = scene->world.items[0];
    Play(*scene, 10);
    EXPECT_EQ(g_rec.runs, 1) << "standing on it gives it once";
    EXPECT_EQ(scene->world.items.Size(), 1u) << "it stays";

    // 10 * 32 + 13 * 32 = (13 + 10) * 32 = 736 is column 13 in the world's dot coordinates, with
    // their 10-cell margin. That puts the item on the hero's row but out of reach, so the touch
    // ends.
    item.SetImagePos(scene->world, 10 * 32 + 13 * 32, item.ImageTop());
    Play(*scene, 2);
    EXPECT_EQ(g_rec.runs, 1);
    // Putting it back on the hero's cell starts a new touch, which gives the item a second time.
    PlaceItem(scene->world, item, 3, 13);
    Play(*scene, 2);
    EXPECT_EQ(g_rec.runs, 2) << "touched again after the hero left it";
}

TEST_F(ItemPlay, AnItemThatCannotBeTakenFiresNothingAndGivesNothing)
{
    // The hero's flow on "アイテムに当たった時" runs the recording command.
    cEdStage s = Arena();
    cFlow touched;
    touched.nTrigger = kTriggerTouchItem;
    std::vector<int32_t> p(10, 0);
    // 77 marks runs that come from the trigger flow, as item effects carry 0 here.
    p[8] = 77;
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Status);
    cmd.vParam = p;
    touched.vCmd.push_back(cmd);
    // Entry 0 of the placed characters is the hero.
    s.vPutChara[0].vFlow.push_back(touched);
    // Both items have no commands. A once-only item is still taken (and fires the trigger), while
    // a TAKE_NEVER item is neither taken nor fires.
    for (uint8_t mode : {TAKE_ONCE, TAKE_NEVER}) {
        SCOPED_TRACE(mode);
        g_rec = {};
        s.vPutItem = {Item(3, 13, mode, {})};
        auto scene = Start(s);
        Play(*scene, 3);
        // Only calls carrying the marker count, since these items have no effects of their own.
        const int fired = static_cast<int>(std::count(g_rec.param8.begin(), g_rec.param8.end(), 77));
        if (mode == TAKE_ONCE) {
            EXPECT_GE(fired, 1) << "trigger 8 fired on the hero";
            EXPECT_EQ(scene->world.items.Size(), 0u);
        } else {
            EXPECT_EQ(fired, 0);
            EXPECT_EQ(scene->world.items.Size(), 1u);
        }
    }
}

TEST_F(ItemPlay, TakingAnItemPlaysItsSoundAndShowsItsPictureThereForThirtyFrames)
{
    cEdStage s = Arena();
    // All three items share the hero's cell and are taken on the first frame. Sound numbers are
    // offset by the 16 system sounds, so 12 becomes 28.
    cEdItem e = Item(3, 13, TAKE_ONCE, {Effect()});
    e.nSoundNo = 12;
    s.vPutItem.push_back(e);
    cEdItem quiet = Item(3, 13, TAKE_ONCE, {Effect()});
    quiet.bTakeEffect = 0;
    s.vPutItem.push_back(quiet);
    cEdItem empty = Item(3, 13, TAKE_ONCE, {});
    empty.nSoundNo = 13;
    s.vPutItem.push_back(empty);
    auto scene = Start(s);
    // Read before the frame, because taking a TAKE_ONCE item removes it from the list.
    const double left = scene->world.items[0].ImageLeft();
    Play(*scene, 1);
    EXPECT_EQ(sounds, std::vector<int>{16 + 12}) << "an item without commands gives nothing, not even its sound";
    ASSERT_EQ(scene->world.itemShows.size(), 1u) << "only the item with its display effect shows";
    EXPECT_EQ(scene->world.itemShows[0].x, left);
    // The show lasts 30 frames counted from the taking frame: still there after 1 + 29 frames,
    // gone on frame 31.
    Play(*scene, 29);
    EXPECT_EQ(scene->world.itemShows.size(), 1u);
    Play(*scene, 1);
    EXPECT_TRUE(scene->world.itemShows.empty());
}

TEST_F(ItemPlay, AnArrangementInAnItemChangesOnlyThatTaking)
{
    // アレンジ: the next status command's parameter 8 plus stage variable 1.
    cEdStage s = Arena();
    std::vector<int32_t> p(10, 0);
    p[8] = 10;
    cFlowCmd status = ItemCmd(kItemStatus, p);
    // Each touch runs the arrangement before the status command. With stage variable 1 at 5,
    // parameter 8 reads 10 + 5 = 15.
    s.vPutItem.push_back(Item(3, 13, TAKE_MANY, {ItemCmd(kItemArrange, {22, 0, 1, 1, 1}), status}));
    auto scene = Start(s);
    // Set after Start and before the first frame, so the first touch already sees 5.
    scene->vars.SetStage(1, 5);
    cItem& item = scene->world.items[0];
    for (int touch = 0; touch < 2; ++touch) {
        Play(*scene, 1);
        item.SetImagePos(scene->world, 10 * 32 + 13 * 32, item.ImageTop());
        Play(*scene, 1);
        PlaceItem(scene->world, item, 3, 13);
    }
    // Two touches give 15 twice, not 15 then 20, so the arrangement is not written into the stored
    // command.
    EXPECT_EQ(g_rec.param8, (std::vector<int32_t>{15, 15}));
    EXPECT_EQ(item.entry.vCmd[1].Param(8), 10) << "the item keeps its own commands";
}

TEST_F(ItemPlay, ACharacterGivesTheHeroItsCarriedItemWhenItDies)
{
    struct Case {
        const char* rule;
        bool summoned;
    };
    for (const Case& c : {Case{"a placed character carries an item placement", false},
                          Case{"a summoned character carries the summon's item", true}}) {
        SCOPED_TRACE(c.rule);
        g_rec = {};
        cEdStage s = Arena();
        // Palette character 1 and palette item 1 serve both cases; the summon refers to them by
        // palette and entry.
        s.vPalChara[1] = Enemy(0, 0);
        s.vPalItem[1] = Item(0, 0, TAKE_ONCE, {Effect()});
        if (c.summoned) {
            cFlowCmd cmd;
            cmd.nKind = static_cast<int8_t>(CmdKind::SummonChara);
            cmd.nTime = 1;
            cmd.pShot = std::make_unique<cEdShot>();
            cmd.pShot->nCount = 1;
            cmd.pShot->nPalette = 1;
            cmd.pShot->nEntry = 1;
            cmd.pShot->nGroup = 1;
            cmd.pShot->nOfsX = 200;
            // The summoned enemy carries stage palette item 1 through the summon's hit-item
            // fields.
            cmd.pShot->nHitItemSrc = CARRY_STAGE;
            cmd.pShot->nHitItemNo = 1;
            s.vPutChara[0].vFlow.push_back(OnButton2(std::move(cmd)));
        } else {
            cEdChara e = Enemy(10, 13);
            // Carries placement 0, the item pushed next at the same cell.
            e.nCarryItemNo = 0;
            s.vPutChara.push_back(e);
            s.vPutItem.push_back(Item(10, 13, TAKE_ONCE, {Effect()}));
        }
        auto scene = Start(s);
        // A placement named as carried stays out of the item list until its carrier dies. In the
        // summon case no item is placed at all.
        EXPECT_EQ(scene->world.items.Size(), 0u) << "a carried item is not placed";
        // The button is pressed only for the summon case, so the summon fires on this frame.
        Play(*scene, 1, c.summoned);
        // The hero is not in this list, so the enemy is its only entry in both cases.
        ASSERT_EQ(scene->world.charas.Size(), 1u);
        cChara& enemy = scene->world.charas[0];
        // Taken before the death because the character leaves the list once it dies.
        const double cx = enemy.CentreX();
        EXPECT_EQ(g_rec.runs, 0);
        // Dies by hand: zero HP, plus the pending-death flag so the next frame handles it.
        enemy.nHp = 0;
        scene->bDeathPending = 1;
        Play(*scene, 1);
        EXPECT_EQ(g_rec.runs, 1) << "its item went to the hero";
        ASSERT_EQ(scene->world.itemShows.size(), 1u);
        // The show's left edge sits 16 dots left of the dead enemy's centre.
        EXPECT_EQ(scene->world.itemShows[0].x + 16, cx) << "shown where it fell";
    }
}

TEST_F(ItemPlay, AShotGivesTheHeroItsItemWhenItHitsACharacter)
{
    cEdStage s = Arena();
    s.vPalItem[1] = Item(0, 0, TAKE_ONCE, {Effect()});
    s.vPutChara.push_back(Enemy(8, 13));
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Shot);
    cmd.nTime = 1;
    cmd.pShot = std::make_unique<cEdShot>();
    cmd.pShot->nCount = 1;
    cmd.pShot->nGraphic = 1;
    // A speed of 60 and a life of 30 frames carry the shot to the enemy at column 8. No power is
    // set, so the hit does no damage.
    cmd.pShot->nSpeed = 60;
    cmd.pShot->bUseLife = 1;
    cmd.pShot->nLife = 30;
    cmd.pShot->nVanish = 1;
    cmd.pShot->nHitItemSrc = CARRY_STAGE;
    cmd.pShot->nHitItemNo = 1;
    s.vPutChara[0].vFlow.push_back(OnButton2(std::move(cmd)));
    auto scene = Start(s);
    Play(*scene, 1, true);
    // Precondition: the press on the first frame launched exactly one shot.
    ASSERT_EQ(scene->world.shots.Size(), 1u);
    Play(*scene, 60);
    EXPECT_EQ(g_rec.runs, 1);
    EXPECT_EQ(scene->world.charas.Size(), 1u) << "a powerless shot leaves the character alive";
}

TEST_F(ItemPlay, ABlockGivesItsItemWithTheItemsSoundOncePerSecond)
{
    cEdStage s = Arena();
    cEdItem e = Item(0, 0, TAKE_ONCE, {Effect()});
    e.nSoundNo = 21;
    s.vPalItem[1] = e;
    // nItemSrc 2 with nItemNo 1 names stage palette item 1 for the block.
    s.vPutBlock[3].nItemSrc = 2;  // the floor under the hero
    s.vPutBlock[3].nItemNo = 1;
    auto scene = Start(s);
    // 61 frames: the first giving, with its sound, and its 30-frame show already over.
    Play(*scene, 61);
    EXPECT_EQ(g_rec.runs, 1);
    EXPECT_EQ(sounds, std::vector<int>{16 + 21}) << "sound database entry 21 follows the 16 system sounds";
    ASSERT_EQ(scene->world.itemShows.size(), 0u) << "the show of 30 frames is over";
    // The 62nd frame gives the item again.
    Play(*scene, 1);
    EXPECT_EQ(g_rec.runs, 2) << "again after a second";
    ASSERT_EQ(scene->world.itemShows.size(), 1u);
    // Block cell (3, 14) in world dots with the 10-cell margin: (13 * 32, 24 * 32) = (416, 768).
    EXPECT_EQ(scene->world.itemShows[0].x, (3 + 10) * 32) << "shown on the block";
    EXPECT_EQ(scene->world.itemShows[0].y, (14 + 10) * 32);
}

TEST_F(ItemPlay, ASummonedItemStandsWhereTheFormationPutsItAndLivesItsTime)
{
    cEdStage s = Arena();
    s.vPalItem[1] = Item(0, 0, TAKE_ONCE, {Effect()});
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::SummonItem);
    cmd.nTime = 1;
    cmd.pShot = std::make_unique<cEdShot>();
    cmd.pShot->nCount = 1;
    cmd.pShot->nPalette = 1;
    cmd.pShot->nEntry = 1;
    cmd.pShot->nOfsX = 64;
    cmd.pShot->bUseRange = 1;
    cmd.pShot->nRange = 5;
    s.vPutChara[0].vFlow.push_back(OnButton2(std::move(cmd)));
    auto scene = Start(s);
    const cHero& hero = *scene->world.Hero();
    Play(*scene, 1, true);
    ASSERT_EQ(scene->world.items.Size(), 1u);
    const cItem& item = scene->world.items[0];
    // Its left edge is one dot past the hero's right edge, then nOfsX (64) further.
    EXPECT_EQ(item.ImageLeft(), hero.dRight + 1 + 64) << "in front of the hero, 64 dots further";
    EXPECT_EQ(item.ImageTop(), ToInt(hero.ImageTop())) << "level with the hero's image, in whole dots";
    // Range 5 becomes a life of 5 * 6 = 30.
    EXPECT_EQ(item.nLife, 5 * 6) << "half a second, counted from the next sub-step";
    // After 31 more frames the life is used up and the item is removed. It sits out of the hero's
    // reach, so it is never taken.
    Play(*scene, 31);
    EXPECT_EQ(scene->world.items.Size(), 0u) << "its life ran out";
    EXPECT_EQ(g_rec.runs, 0) << "out of the hero's reach, never taken";
}

TEST_F(ItemPlay, TheItemRemovalRuleRemovesItemsFarOffTheScreen)
{
    cEdStage s = Arena();
    s.nWidth = 60;
    // A floor under columns 20 to 59 makes the wider stage. The removal rule removes items 2
    // blocks past the right edge.
    for (int x = 20; x < 60; ++x) s.vPutBlock.push_back(SolidBlock(x, 14));
    s.rmItem.bRight = 1;
    s.rmItem.nRight = 2;
    // The screen shows columns 0..19.
    s.vPutItem = {Item(21, 13, TAKE_ONCE, {}), Item(22, 13, TAKE_ONCE, {})};
    auto scene = Start(s);
    // Precondition: the scroll origin is 10 * 32, so the screen starts at column 0 and its right
    // edge is at column 20.
    ASSERT_EQ(scene->world.sx.dPos, 10 * 32);
    Play(*scene, 1);
    // Column 21 starts only 1 block past the edge and stays; column 22 starts 2 blocks past and is
    // removed.
    ASSERT_EQ(scene->world.items.Size(), 1u) << "column 22 starts 2 blocks past the screen's right edge";
    EXPECT_EQ(scene->world.items[0].entry.nPosX, 21);
}

TEST_F(ItemPlay, TakeItemGivesTheHeroTheEffectOfAPaletteItem)
{
    cEdStage s = Arena();
    s.vPalItem[1] = Item(0, 0, TAKE_ONCE, {Effect()});
    // Entry 2 takes itself from inside its own list.
    s.vPalItem.push_back(Item(0, 0, TAKE_ONCE, {Effect(), ItemCmd(kItemTakeItem, {1, 2})}));
    // Entry 3 kills the hero through RecordingStatus.
    s.vPalItem.push_back(Item(0, 0, TAKE_ONCE, {Effect(true)}));
    struct Case {
        const char* rule;
        int entry;
        int runs;
        bool heroDies;
    };
    const Case cases[] = {
        {"the stage palette's entry 1", 1, 1, false},
        {"an entry outside the palette does nothing", 9, 0, false},
        {"an item taking itself stops at the depth cap", 2, kMaxItemDepth, false},
        {"an item that kills the hero ends in its death", 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        g_rec = {};
        // A copy, so each case adds its own button flow to an unchanged hero.
        cEdStage stage = s;
        cFlowCmd take;
        take.nKind = static_cast<int8_t>(CmdKind::TakeItem);
        // The flow command uses the same {1, entry} form as the item-list command in entry 2.
        take.vParam = {1, c.entry};
        stage.vPutChara[0].vFlow.push_back(OnButton2(std::move(take)));
        auto scene = Start(stage);
        // Two frames let a taking started by the press finish, including the kill in entry 3.
        Play(*scene, 2, true);
        EXPECT_EQ(g_rec.runs, c.runs);
        EXPECT_EQ(scene->bHeroDying != 0, c.heroDies);
        // Taking through the command runs only the item's commands: no sound and no show.
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(scene->world.itemShows.empty()) << "only the commands, no show";
    }
}

TEST_F(ItemPlay, ItemsTakePartInTheStateHash)
{
    cEdStage s = Arena();
    s.vPutItem.push_back(Item(12, 13, TAKE_ONCE, {}));
    auto scene = Start(s);
    const uint64_t before = scene->StateHash();
    // Only the life changes, so a different hash shows that item state feeds StateHash.
    scene->world.items[0].nLife = 100;
    EXPECT_NE(scene->StateHash(), before);
}

// The drawing of items: their picture at their place, the hidden and the
// absent not at all, the mark over them.
struct ItemDraw : ::testing::Test {
    cDatabase db;
    // The draw fixture builds a world and a stage drawer on a 40 x 20 stage and replaces the
    // drawer's item and mark pictures with single-colour sheets.
    cEdStage stage = SmallStage(40, 20);
    cStageWorld world;
    cStageDraw draw;
    DDSURFACEDATA items, mark;
    static constexpr int kItemColour = 50;
    static constexpr int kMarkColour = 120;

    void SetUp() override
    {
        test::StartDisplay({BACKEND_DIRECTDRAW, 32, "dd32"});
        // The whole 32 x 32 item picture is kItemColour, so any pixel of the cell shows whether it
        // was drawn.
        DDCreateSurfaceFromBitmap(&items, test::PalettePicture(32, 32, [](int, int) { return kItemColour; }), "Item", 1,
                                  1, 1, 0, 0, 0);
        // Mark 1 is the right half of a 64-dot sheet.
        DDCreateSurfaceFromBitmap(&mark, test::PalettePicture(64, 32, [](int x, int) { return x < 32 ? 0 : kMarkColour; }),
                                  "Mark", 1, 1, 1, 0, 0, 0);
        // A hero at cell (2, 2), away from cell (5, 4) where the test draws.
        cEdChara hero;
        hero.nOperator = 0;
        hero.nImageNo = 0;
        hero.nPosX = 2;
        hero.nPosY = 2;
        stage.vPutChara.push_back(hero);
        world.SetStage(stage);
        world.PlaceCharas(stage);
        cStageDrawSetup s;
        s.stage = &stage;
        s.db = &db;
        // No files are loaded; the two pictures are put in by hand after Setup succeeds.
        s.loadFiles = false;
        ASSERT_TRUE(draw.Setup(s, world));
        draw.Pictures().item = &items;
        draw.Pictures().mark = &mark;
    }
    void TearDown() override { DDRelease(); }

    cItem& Add(const cEdItem& e)
    {
        std::unique_ptr<cItem> it = CreateItem(world, world.serials.Next(), e, false);
        PlaceItem(world, *it, e.nPosX, e.nPosY);
        // Marked on screen by hand, since no play frame runs here to do it.
        it->bOnScreen = 1;
        return world.items.Add(std::move(it));
    }
    // The colour at the centre of cell (x, y) on the screen.
    uint32_t AtCell(int x, int y)
    {
        draw.Render(Display().backBuffer, world, {});
        // Centre of the cell in world dots minus the scroll origin; cell (5, 4) with origin 0
        // gives (496, 464).
        return test::ScreenAt((x + 10) * 32 + 16 - world.sx.Origin(), (y + 10) * 32 + 16 - world.sy.Origin());
    }
};

TEST_F(ItemDraw, AnItemShowsItsPictureAtItsPlaceUnlessHiddenOrAbsent)
{
    cEdItem e = Item(5, 4, TAKE_ONCE, {});
    // Read before the item exists, to compare against when it is not drawn.
    const uint32_t back = AtCell(5, 4);
    cItem& it = Add(e);
    EXPECT_EQ(AtCell(5, 4), test::PalRgb(kItemColour));
    it.bActive = 0;
    EXPECT_EQ(AtCell(5, 4), back) << "its appearance conditions do not hold";
    it.bActive = 1;
    it.entry.bItemHidden = 1;
    EXPECT_EQ(AtCell(5, 4), back);
    it.entry.bItemHidden = 0;
    it.entry.bItemMark = 1;
    it.entry.nItemMarkNo = 1;
    // Mark 1 is the right half of the sheet, so the centre shows kMarkColour drawn over the item.
    EXPECT_EQ(AtCell(5, 4), test::PalRgb(kMarkColour)) << "the mark over the item";
}

}  // namespace
}  // namespace ulv
