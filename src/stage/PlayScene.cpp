#include "stage/PlayScene.h"

#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "audio/SoundTable.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/PlayRecord.h"
#include "data/Record.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fade.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"
#include "screens/ModeRecords.h"
#include "screens/RankingView.h"
#include "screens/ReplayChooser.h"
#include "screens/ResultScreen.h"
#include "screens/StageRoute.h"
#include "stage/world/HeroCarry.h"
#include "stage/world/SimMath.h"
#include "stage/exec/AttackExec.h"
#include "stage/exec/StageExecutors.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace ulv {

namespace {

cPlayScene* g_active = nullptr;

constexpr int kTriggerBeforeStart = 21;

// The seed of a stage: the one fixed for the run (tests, scripted runs),
// else the millisecond clock as the original took it.
uint32_t StageSeed()
{
    const ProcessState& ps = Process();
    if (ps.bFixedSeed) return ps.nFixedSeed;
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::vector<int32_t> BuildAttackSteps(int32_t n, int32_t k)
{
    const int32_t size = std::max(n, 1);
    std::vector<int32_t> v(static_cast<size_t>(size), 0);
    if (k <= 0 || k >= size) {
        std::fill(v.begin(), v.end(), 1);
        return v;
    }
    int32_t set = 0;
    for (int64_t i = 0;; ++i) {
        const int64_t index = i * size / k;
        if (index >= size) break;
        if (!v[static_cast<size_t>(index)]) ++set;
        v[static_cast<size_t>(index)] = 1;
    }
    if (set < k) v.back() = 1;
    return v;
}

cPlayScene* ActivePlayScene() { return g_active; }

std::function<void(const cPlayScene&)>& cPlayScene::AfterPlayFrame()
{
    static std::function<void(const cPlayScene&)> hook;
    return hook;
}

cPlayScene::cPlayScene(cSceneManager& manager, cPlayModes& modes)
    : m_manager(manager), m_modes(modes), m_result(std::make_unique<cResultScreen>())
{
    g_active = this;
    CreateBehaviour();
}

cPlayScene::~cPlayScene()
{
    if (g_active == this) g_active = nullptr;
}

const cEdStage& cPlayScene::Stage() const { return CurrentStage(); }

void cPlayScene::CreateBehaviour()
{
    const cSystemData& sys = SystemData();
    m_flowSettings.bTrigCheckFirst = static_cast<uint8_t>(sys.bTrigCheckFirst != 0);
    m_flowSettings.bNoFireLimit = static_cast<uint8_t>(sys.bNoFireLimit != 0);
    m_flowSettings.bLooseKeyOrder = static_cast<uint8_t>(sys.bLooseKeyOrder != 0);
    m_flowSettings.bTestPlay = static_cast<uint8_t>(Process().bStartedByEditor);
    m_behaviour = std::make_unique<cBehaviour>(*this, vars, m_flowSettings);
    RegisterStageExecutors(*m_behaviour);
    world.fnTrigger = [this](cCharaBase& c, int trigger) { m_behaviour->FireTrigger(c, trigger); };
    world.fnSound = [this](int sound) { PlaySound(sound); };
    world.fnTriggerWith = [this](cCharaBase& c, int trigger, cCharaBase& object) {
        m_behaviour->FireTrigger(c, trigger, &object);
    };
    world.fnBlockItem = [this](cHero& hero, const cBlockCell& cell) { return RunBlockItem(hero, cell); };
    world.pSwords = &Database().vSwordType;
    draw.fnDrawAt = [this](DDSURFACEDATA& back, int place) { DrawPresentation(back, place); };
}

int cPlayScene::RunBlockItem(cHero& hero, const cBlockCell& cell)
{
    const std::vector<cEdItem>& list = cell.nItemSrc == 1 ? CommonPalette().vItem : CurrentStage().vPalItem;
    if (cell.nItemNo < 0 || static_cast<size_t>(cell.nItemNo) >= list.size()) {
        ReportIndexError(cell.nItemNo, static_cast<long long>(list.size()), sizeof(cEdItem));
        return STEP_GO_ON;
    }
    // The item is given from the block under the hero's feet.
    const int32_t index = std::max(hero.nUnderCell, 0);
    const double x = (index & (world.map.Stride() - 1)) * 32.0 + 16;
    const double y = (index >> world.map.Shift()) * 32.0 + 16;
    return GiveItemAt(*m_behaviour, world, list[static_cast<size_t>(cell.nItemNo)], x, y, hero);
}

bool cPlayScene::IsTestPlay() const { return Process().bTestPlay; }

void cPlayScene::Frame()
{
    if (m_failed) return;
    if (nState == PS_NOT_STARTED) {
        try {
            Init();
        } catch (const std::exception& e) {
            // No state runs on a stage that was not set up.
            Report("%s", e.what());
            PostClose();
            m_failed = true;
        }
        if (m_failed) return;
        nState = PS_FADE_IN;
        nSubState = 0;
    }
    ++nFrameCt;
    switch (nState) {
    case PS_FADE_IN: Enter(); break;
    case PS_CAPTION: Caption(); break;
    case PS_PLAY: Play(); break;
    case PS_PAUSE: PauseMenu(); break;
    case PS_CLEAR: StageClear(); break;
    case PS_RETRY: RetryMenu(); break;
    case PS_GAME_OVER: GameOver(); break;
    case PS_FADE_OUT: Leave(); break;
    default:
        Report("play scene state %d is unknown", nState);
        PostClose();
        m_failed = true;
        break;
    }
}

void cPlayScene::GoToState(int32_t state)
{
    nState = state;
    nSubState = 0;
    nFrameCt = 0;
}

void cPlayScene::Init()
{
    const bool fromPlay = m_manager.nPrevScene == SCENE_PLAY;
    m_nextScene = SCENE_TITLE;
    m_pendingStage.clear();
    cPlayRecord& rec = PlayRecord();
    if (!fromPlay) {
        // A new run of stages: the totals start again. The life in play was
        // taken when the game started (the lives count the ones in reserve).
        rec.nTotalScore = 0;
        rec.nSumTimeLeft = rec.nSumPlayTime = rec.nSumHP = rec.nSumSP = 0;
    }
    if (!SetStage(fromPlay, true)) m_failed = true;
}

bool cPlayScene::SetStage(bool bLoadStage, bool bRestart)
{
    ReportTrace("In SetStage bLoadStage = %d", bLoadStage ? 1 : 0);
    const cEdStage& stage = CurrentStage();
    const cSystemData& sys = SystemData();
    cPlayRecord& rec = PlayRecord();

    // 1-3: a clean world and the stage's random generator; the key history
    // starts afresh with the attempt.
    m_behaviour->Context() = {};
    Input().ClearHistories();
    // The attempt's seed; a replay brings its own with its stage and start state.
    if (!BeginAttempt(StageSeed())) return false;
    world.set = cPhysicsSettings::FromSystem();

    // 2: the hero carried from the previous stage takes over the hero
    // placement's entry (unless the project keeps the stage's own).
    const int heroIndex = stage.FindHero();
    m_heroEntry = heroIndex >= 0 ? stage.vPutChara[static_cast<size_t>(heroIndex)] : cEdChara{};
    cCarriedValues carried;
    if (stage.bCarryIn) carried = ApplyCarriedHero(m_heroEntry, sys.bKeepStageHero != 0);
    // The start position the last stage-clear command chose, on the map.
    if (rec.bStartPos) {
        m_heroEntry.nPosX = static_cast<int16_t>(std::clamp(rec.nStartX, 0, std::max(stage.nWidth - 1, 0)));
        m_heroEntry.nPosY = static_cast<int16_t>(std::clamp(rec.nStartY, 0, std::max(stage.nHeight - 1, 0)));
        m_heroEntry.nDir = rec.nStartDir ? 1 : 0;
    }

    // 4: the stage's music, unless it is playing already.
    const int32_t bgm = carried.hasBgm ? carried.nBgm : stage.nBgmNo;
    if (bgm > 0 && (!bRestart || m_manager.nBgmId != bgm || stage.bBgmKeep == 0))
        m_manager.RequestBgm(bgm, stage.nBgmOpt != 0, 4);

    // 5-6: axes and block map; a map that cannot be built ends the game.
    try {
        world.SetStage(stage);
    } catch (const std::bad_alloc&) {
        ReportError("メモリ不足により、ステージの初期設定に失敗しました！");
        PostClose();
        return false;
    }

    // 7-13: the hero, the characters and their activation.
    PlaceObjects();
    if (!world.Hero()) {
        ReportError("主人公が配置されていないのでプレイできません！");
        PostClose();
        return false;
    }
    cHero& hero = *world.Hero();
    if (carried.hasHp) hero.nHp = std::clamp(carried.nHp, 1, std::max(hero.nMaxHp, 1));
    if (carried.hasSp) hero.nStatus[STATUS_SP] = std::clamp(carried.nSp, 0, std::max(hero.nStatus[STATUS_MAXSP], 0));
    if (stage.bCarryIn) {
        rec.vHero.resize(1);
        rec.vHero[0].nCarryHP = world.Hero()->nHp;
        rec.vHero[0].nCarrySP = world.Hero()->nStatus[STATUS_SP];
    }

    // 9: the pictures of the stage and the looks of its characters.
    cStageDrawSetup drawSetup;
    drawSetup.stage = &stage;
    drawSetup.db = &Database();
    drawSetup.testPlay = IsTestPlay();
    drawSetup.fromEditor = Process().bStartedByEditor;
    drawSetup.fps = m_manager.nFps;
    draw.Setup(drawSetup, world);
    present.Clear();
    bKeyClosed = 0;

    // 10: the stage variables.
    vars.ClearStage();
    std::fill(vStepFlag.begin(), vStepFlag.end(), 0);

    // 15-16: attack steps, clocks and score.
    vAttackStep = BuildAttackSteps(world.phys.N, stage.nAttackSteps);
    m_judge = JudgeSettingsFor(stage, SystemData());
    if (stage.bTimeLimit) {
        nTimeLeft = std::clamp(carried.hasTimeLimit ? carried.nTimeLimit : stage.nTimeLimit, 0, 999);
        bNoTimeLimit = 0;
    } else {
        nTimeLeft = 999;
        bNoTimeLimit = 1;
    }
    nPlayFrames = nPlayTime = nFrameCt = 0;
    nStageScore = 0;
    nSubStepCount = 0;
    nEndRequest = 0;
    bDeathPending = 0;
    bHeroDying = 0;
    nHeroDeathFrames = 0;
    nNextStage = 0;
    strNextStage.clear();
    bToNextStage = 0;
    PrepareRanking();

    // 17: the roll-back copy, fresh input, the one-second counter.
    for (size_t i = 0; i < static_cast<size_t>(kCommonVars) && i < rec.vCommonVar.size(); ++i)
        vars.SetCommon(static_cast<long long>(i), rec.vCommonVar[i]);
    m_rollCommon = rec.vCommonVar;
    m_rollLives = rec.nLives;
    m_rollTotalScore = rec.nTotalScore;
    Input().Device(0).Reset();
    m_cursor = 0;
    m_secondCounter = 0;

    // 18: the frame rate of the stage.
    m_manager.nFps = stage.nFps >= 1 ? stage.nFps : 60;

    // 19: start-up flows; then the looks are readied once, so the fade-in
    // and the captions show the stage as it starts.
    RunStartFlows();
    draw.Step(world);
    world.charas.Sweep();
    ReportTrace("Out SetStage");
    return true;
}

namespace {

// The stage's item placements, after the characters: one that a character
// carries is not placed by itself.
void PlaceStageItems(cStageWorld& world, const cEdStage& stage,
                     const std::function<bool(const cEdChara&)>& carries)
{
    std::vector<uint8_t> used(stage.vPutItem.size(), 0);
    for (const cEdChara& e : stage.vPutChara)
        if (carries(e)) used[static_cast<size_t>(e.nCarryItemNo)] = 1;
    for (size_t i = 0; i < stage.vPutItem.size(); ++i) {
        if (used[i]) continue;
        const cEdItem& e = stage.vPutItem[i];
        std::unique_ptr<cItem> item = CreateItem(world, world.serials.Next(), e, false);
        PlaceItem(world, *item, e.nPosX, e.nPosY);
        world.items.Add(std::move(item));
    }
}

}  // namespace

void cPlayScene::PlaceObjects()
{
    const cEdStage& stage = CurrentStage();
    world.PlaceCharas(stage, &m_heroEntry);
    nHeroCount = 1;
    auto carries = [&stage](const cEdChara& e) {
        return e.nCarryItemNo >= 0 && static_cast<size_t>(e.nCarryItemNo) < stage.vPutItem.size();
    };
    auto prepare = [this](cCharaBase& c, const cEdChara& e) { PrepareChara(*m_behaviour, c, e); };
    const int heroIndex = stage.FindHero();
    if (cHero* h = world.Hero(); h && heroIndex >= 0) {
        prepare(*h, m_heroEntry);
        h->act.nActRange = ACT_RANGE_ALL;
    }
    // The characters were created in placement order, group members in a row.
    size_t next = 0;
    for (size_t i = 0; i < stage.vPutChara.size(); ++i) {
        if (static_cast<int>(i) == heroIndex) continue;
        const cEdChara& e = stage.vPutChara[i];
        const size_t members = MemberCentres(e, 0, 0).size();
        for (size_t m = 0; m < members && next < world.charas.Size(); ++m) {
            cChara& c = world.charas[next++];
            prepare(c, e);
            if (carries(e)) {
                c.nCarryItemSrc = CARRY_PLACEMENT;
                c.nCarryItemNo = e.nCarryItemNo;
            }
        }
    }
    PlaceStageItems(world, stage, carries);
    world.fnPlaceItem = [this](const cEdItem& e, double x, double y, int32_t life, int facing) {
        std::unique_ptr<cItem> item = CreateItem(world, world.serials.Next(), e, false);
        item->nDir = facing;
        item->nLife = life;
        item->SetImagePos(world, x, y);
        world.items.Add(std::move(item));
    };
    bRemoveCond = {};
}

void cPlayScene::RunStartFlows()
{
    cHero* h = world.Hero();
    auto start = [this](cCharaBase& c) {
        m_behaviour->NewFrame(c);
        m_behaviour->FireTrigger(c, kTriggerBeforeStart);
        if (m_behaviour->RunFlows(c) && !c.bRemoved && c.nHp <= 0) Kill(c);
    };
    const bool flowsFirst = SystemData().bStartFlowsFirst != 0;
    if (!flowsFirst) ActivationPass();
    if (h) start(*h);
    for (size_t i = 0; i < world.charas.Size(); ++i) {
        cChara& c = world.charas[i];
        if (c.bRemoved) continue;
        if (!flowsFirst && !c.bActive) continue;
        start(c);
    }
    world.charas.Sweep();
    ActivationPass();
}

void cPlayScene::StoreCommonVars()
{
    cPlayRecord& rec = PlayRecord();
    for (size_t i = 0; i < rec.vCommonVar.size() && i < static_cast<size_t>(kCommonVars); ++i)
        rec.vCommonVar[i] = vars.Common(static_cast<long long>(i));
}

void cPlayScene::RollBack(bool full)
{
    cPlayRecord& rec = PlayRecord();
    // The common variables as play left them, unless they are put back.
    StoreCommonVars();
    rec.nTotalScore = m_rollTotalScore;
    const cSystemData& sys = SystemData();
    bool restoreVars = full;
    if (!full) {
        switch (m_manager.nPlayKind) {
        case PLAY_STORY: restoreVars = sys.bRestoreVarsStory != 0; break;
        case PLAY_CHALLENGE: restoreVars = sys.bRestoreVarsChallenge != 0; break;
        case PLAY_REPLAY: restoreVars = true; break;
        default: restoreVars = IsTestPlay() ? sys.bRestoreVarsTest != 0 : sys.bRestoreVarsFree != 0; break;
        }
    }
    if (restoreVars) rec.vCommonVar = m_rollCommon;
    if (full) rec.nLives = m_rollLives;
}

void cPlayScene::DrawStage()
{
    if (!ComposesFrame()) return;
    cRenderFrame frame;
    frame.nTimeLeft = nTimeLeft;
    frame.bPauseMenu = nState == PS_PAUSE;
    frame.bPauseFrontOnly = SystemData().bPauseFrontOnly != 0;
    draw.Render(Display().backBuffer, world, frame);
}

void cPlayScene::Enter()
{
    DrawStage();
    cDisplayContext& d = Display();
    if (DDFadeIn(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) GoToState(PS_CAPTION);
}

void cPlayScene::Caption()
{
    DrawStage();
    // The captions of the stage's start, 80 frames each (none in an editor
    // test play).
    const cEdStage& stage = CurrentStage();
    std::vector<int> captions;
    if (!Process().bStartedByEditor) {
        if (m_manager.nPlayKind == PLAY_REPLAY) {
            captions.push_back(WORD_REPLAY);
        } else {
            if (stage.bStartCaption) captions.push_back(WORD_STAGE);
            if (stage.bStartCaption2) captions.push_back(WORD_READY);
        }
    }
    const size_t shown = static_cast<size_t>(std::max(nFrameCt - 1, 0) / 80);
    if (shown >= captions.size()) {
        GoToState(PS_PLAY);
        return;
    }
    if (captions[shown] == WORD_STAGE) {
        DrawWord(WORD_STAGE, 128, 208, 224);
        if (ComposesFrame() && draw.Pictures().word)
            DrawNumber(&Display().backBuffer, 336, 224, 32, 32, draw.Pictures().word, 0, WORD_DIGITS, 1,
                       PlayRecord().nStageNo, 1, false);
    } else {
        DrawWord(captions[shown], 128, 256, 224);
    }
}

void cPlayScene::DrawWord(int row, int width, int x, int y)
{
    if (!ComposesFrame()) return;
    DDSURFACEDATA* word = draw.Pictures().word;
    if (!word || !word->HasPixels()) return;
    DDBlt(&Display().backBuffer, x, y, width, 32, word, 0, row, 1);
}

void cPlayScene::Play()
{
    m_stepRan = false;
    PlayStep();
    ++m_playFramesRun;
    // Frames that ran the stage only: a pause or the save chooser adds none.
    if (auto& hook = AfterPlayFrame(); hook && m_stepRan) hook(*this);
}

void cPlayScene::Leave()
{
    DrawStage();
    cDisplayContext& d = Display();
    if (!DDFadeOut(d.palette, 0, 255, 0, 0, 0, m_manager.nFadeSteps, d.basePalette, false)) return;
    PalNumToRGB(&d.backBuffer, 0, 0, d.backBuffer.width, d.backBuffer.height, 16);
    // Free play and test play start the same stage again unless it led on:
    // the stage is read anew and the lives are those of a new free play.
    const bool again = IsTestPlay() || (m_manager.nPlayKind == PLAY_FREE && !bToNextStage);
    if (again && m_nextScene == SCENE_PLAY) {
        const cEdStage& stage = CurrentStage();
        std::string path = stage.strPath;
        bool relative = stage.bRelative != 0;
        const std::string folder = paths::kStageFolder;
        if (relative && path.compare(0, folder.size(), folder) == 0) path = path.substr(folder.size());
        else relative = false;
        if (!m_modes.StartFreeAgain(path, relative, IsTestPlay())) PostClose();
    }
    if (!m_pendingStage.empty()) {
        if (!LoadNextStage(m_pendingStage)) m_nextScene = m_sceneIfLoadFails;
        m_pendingStage.clear();
    }
    m_manager.nNextScene = m_nextScene;
    m_manager.nPrevScene = SCENE_PLAY;
    m_manager.nScene = m_nextScene;
    m_manager.nFps = 60;
    nState = PS_NOT_STARTED;
    nSubState = 0;
}

void cPlayScene::TakeStageClearedRoute()
{
    const std::optional<cStoryStage> story = m_modes.StoryStage();
    StageOutcome o;
    o.gameMode = m_manager.nGameMode;
    o.nextStage = bToNextStage != 0;
    o.worldEnd = story ? story->worldEnd : WORLD_END_NONE;
    o.testPlay = IsTestPlay();
    o.keepHeroState = CurrentStage().bCarryOut != 0;
    const ModeRoute r = RouteAfterStage(o);
    m_nextScene = r.nextScene;
    if (r.storeWorldMapState) StoreCommonVars();
    if (!ApplyRouteToRecord(r, PlayRecord(), story ? story->key : std::string())) {
        // The old challenge save stays; the player hears and reads that
        // this one failed.
        PlaySound(SE_REFUSED);
        ReportError("%s に保存できませんでした！%s", "user_data/challenge/Challenge.dat", DiskFullNote().c_str());
    }
    if (!r.loadNextStage) return;
    // Loaded once the fade-out is over, so the old stage is drawn to the end.
    if (!strNextStage.empty()) m_pendingStage = NamedNextStage(strNextStage, "stg4");
    else m_pendingStage = NumberedNextStage(StageBaseName(CurrentStage().strPath), nNextStage, "stg4");
    m_sceneIfLoadFails = r.sceneIfLoadFails;
}

std::string StageBaseName(const std::string& cp932Path)
{
    std::string base = RemoveExtension(cp932Path);
    // "name-3" and "name-3_002" lead on to "name-4".
    size_t cut = base.size();
    const size_t under = base.find_last_of('_');
    if (under != std::string::npos && under + 4 == base.size() &&
        base.find_first_not_of("0123456789", under + 1) == std::string::npos)
        cut = under;
    const size_t dash = base.find_last_of('-', cut);
    if (dash != std::string::npos && dash + 1 < cut &&
        base.find_first_not_of("0123456789", dash + 1) >= cut)
        cut = dash;
    return base.substr(0, cut);
}

void cPlayScene::PrepareRanking()
{
    const int kind = m_manager.nPlayKind;
    std::string key;
    const std::optional<cStoryStage> story = m_modes.StoryStage();
    if (kind == PLAY_STORY && story) key = story->key;
    else if (kind == PLAY_CHALLENGE)
        key = FileNameOnly(RemoveExtension(ModeStage(paths::kChallengePrefix, PlayRecord().nMapStageNo, "stg4")));
    else if (kind == PLAY_FREE) key = FileNameOnly(RemoveExtension(CurrentStage().strPath));
    m_result->Prepare(kind, key);
    bNewRanking = 0;
    vRankPlace.fill(-1);
}

void cPlayScene::EvaluateRanking()
{
    // The places of the run's results: at the end of a chain where the
    // play kind records rankings, and in every test play (the editor's
    // only collects the values); never in a replay.
    if (m_manager.nPlayKind == PLAY_REPLAY) return;
    if (!((!bToNextStage && RankingsRecorded(m_manager.nPlayKind)) || IsTestPlay())) return;
    const cPlayRecord& rec = PlayRecord();
    const RankValues values{rec.nTotalScore, rec.nSumTimeLeft, rec.nSumPlayTime, rec.nSumHP, rec.nSumSP};
    bNewRanking = m_result->Evaluate(values, CurrentStage(), !Process().bStartedByEditor) ? 1 : 0;
    vRankValue = m_result->Values();
    vRankPlace = m_result->Places();
}

void cPlayScene::GiveUp()
{
    m_modes.GiveUp();
}

bool cPlayScene::LoadNextStage(const std::string& cp932Name)
{
    std::optional<std::string> path = ModeStageFile(cp932Name);
    if (!path) {
        Report("「%s」の読み込みに失敗しました！", cp932Name.c_str());
        return false;
    }
    return LoadStage(*path, false, nullptr, nullptr, IsTestPlay());
}

// --- cStageHost

cFlowChara* cPlayScene::FindChara(int32_t serial)
{
    if (cHero* h = world.Hero(); h && h->nSerial == serial) return h;
    return world.charas.Find(serial);
}

cFlowChara* cPlayScene::Hero() { return world.Hero(); }

const cInputDevice& cPlayScene::InputDevice(int n) { return Input().Device(n); }

cRandom& cPlayScene::Random() { return GameRandom(); }

int32_t cPlayScene::AnimFrames(int anim) const
{
    const auto& list = Database().vAnime;
    if (!list.InRange(anim)) return 0;
    return static_cast<int32_t>(std::min<int64_t>(6 * AnimeLength(list[static_cast<size_t>(anim)]), INT32_MAX));
}

std::optional<int32_t> cPlayScene::SystemValue(int what) const
{
    switch (what) {
    case 0: return bNoTimeLimit ? 0 : nTimeLeft;
    // The stage's scroll speeds as last set, whether or not the axis
    // scrolls by itself.
    case 1: return Stage().nScrollSpeedX;
    case 2: return Stage().nScrollSpeedY;
    case 3: return nStageScore;
    case 4:
        // Unlimited lives read as 100, or, with the project's setting for
        // it, as nothing: a condition on them is then false.
        if (PlayRecord().nLives != kUnlimitedLives) return PlayRecord().nLives;
        if (SystemData().bInfiniteLivesZero) return std::nullopt;
        return 100;
    default: return std::nullopt;
    }
}

int32_t cPlayScene::AutoScroll(int axis) const { return axis == 0 ? world.sx.bAuto : world.sy.bAuto; }

void cPlayScene::PlaySound(int sound) { Sounds().PlaySe(sound); }

void cPlayScene::RequestStageEnd(int32_t nextStage, const std::string& nextStageName)
{
    nNextStage = nextStage;
    strNextStage = nextStageName;
    bToNextStage = nextStage != 0 || !nextStageName.empty();
    if (nEndRequest == 0) nEndRequest = 1;
}

}  // namespace ulv
