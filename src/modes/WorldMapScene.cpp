/*
 * Runs the story's world map as four steps registered in the constructor: enter, walk the map, the
 * stage sub-menu, and leave. Init restores the icon's cell and facing from the play record, moves
 * it back after a given-up stage, and auto-saves after a stage when the record asks for it. Each
 * map step reads the pad, moves the icon through StepIcon, and Arrive caches the cell's entry,
 * best score and ranking; a self-starting stage or the confirm button opens the sub-menu, which
 * loads the stage file, and StartStage hands the entry to the play scene. m_dismissed keeps a
 * self-starting stage from reopening until the icon moves.
 */
#include "modes/WorldMapScene.h"

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/Record.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/InputSystem.h"
#include "screens/ModeRecords.h"
#include "screens/RankingView.h"
#include "modes/FreePlay.h"
#include "modes/ModeFlow.h"
#include "modes/ModeState.h"
#include "modes/WorldMapRules.h"

#include <algorithm>

namespace ulv {

namespace {

// Bits of the pad's button word: confirm and cancel.
constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kChipPicture = 52;   // bmp\WorldMapChip.bmp: chip n at cell (n mod 5, n div 5)
constexpr int kIconPicture = 53;   // bmp\WorldEvent.bmp: a spot's icon row, cleared at x = 32
constexpr int kWalkerPicture = 49; // bmp\Accessory.bmp: the walker at cells 2 (left) and 3 (right)
// The screen holds 20 columns of 32-pixel cells across 640 pixels.
constexpr int kCell = 32;
// The icon is always drawn at (288, 224): the view starts 9 cells left of
// it and 7 above.
constexpr int kViewLeft = 9, kViewTop = 7;

// The facing of the icon is kept in the play record (nRecOpt4), so a saved
// story shows it as it was.
int& IconFacing(cPlayRecord& rec) { return rec.nRecOpt4; }

}  // namespace

cWorldMapScene::cWorldMapScene(cSceneManager& manager) : cMenuScene(manager, SCENE_WORLDMAP)
{
    // The routines are listed in the order of the WorldMapStep numbers, which m_step and GoTo use
    // to pick the routine.
    SetSteps({static_cast<StepRoutine>(&cWorldMapScene::Enter), static_cast<StepRoutine>(&cWorldMapScene::MapStep),
              static_cast<StepRoutine>(&cWorldMapScene::SubMenu), static_cast<StepRoutine>(&cWorldMapScene::Leave)});
}

cWorldMapScene::~cWorldMapScene()
{
    DDReleaseSurface(&m_mapPicture);
}

void cWorldMapScene::LoadMapPicture()
{
    const cWorldMap& map = WorldMap();
    // Without a picture the map is drawn from its chips only.
    if (!map.bMapPicture || map.strMapPicture.empty()) return;
    // The map's picture is named from the picture folder.
    const std::string file = "bmp\\" + map.strMapPicture;
    // A failed load is only reported; DrawMap checks for pixels before drawing the picture.
    if (DDCreateSurfaceFromFile(&m_mapPicture, file, 1, 0, 1, 0, 0, 0, 0, 0, 0) != SURFACE_OK)
        Report("the world map picture %s could not be loaded: the map is drawn from its chips",
               Cp932ToUtf8(map.strMapPicture).c_str());
}

void cWorldMapScene::Init()
{
    const cSystemData& sys = SystemData();
    // Scene music entry 1 is used; when its loop flag is missing the music loops.
    m_manager.RequestBgm(sys.vSceneBgm.InRange(1) ? sys.vSceneBgm[1] : 0,
                         !sys.vSceneBgmLoop.InRange(1) || sys.vSceneBgmLoop[1] != 0, 1);
    // When the scene pictures fail, Init stops here, before the icon's position, the ranking view
    // or any save is set up.
    if (!LoadScenePictures({SS_WINDOW, kChipPicture, kIconPicture, kWalkerPicture})) return;
    LoadMapPicture();
    m_rankView.Reset(PLAYKIND_STORY);

    cPlayRecord& rec = PlayRecord();
    rec.Reconcile();
    m_facing = IconFacing(rec) != 0 ? 1 : 0;
    cModeState& modes = ModeState();
    const bool fromPlay = m_manager.nPrevScene == SCENE_PLAY;
    // A save that puts the icon where it cannot stand (an old or damaged
    // one, or a map changed since) would hold it there for good: it starts
    // again from the map's start cell.
    const cWorldMap& map = WorldMap();
    // The icon is only moved when the map's start cell itself can be stood on; otherwise the saved
    // cell is kept.
    if (!CanStandOn(map, rec.nMapX, rec.nMapY, rec) && CanStandOn(map, map.nStartX, map.nStartY, rec)) {
        Report("the world map icon cannot stand on cell (%d, %d): it starts at (%d, %d)", rec.nMapX, rec.nMapY,
               map.nStartX, map.nStartY);
        rec.nMapX = map.nStartX;
        rec.nMapY = map.nStartY;
    }
    // Arrive runs before the give-up check because that check reads the entry it sets for the
    // saved cell.
    Arrive(rec.nMapX, rec.nMapY);
    // A stage given up and not cleared: the icon goes back where it came
    // from, before the story is saved, so the save does not start the
    // stage again by itself.
    if (fromPlay && modes.bGaveUp && IsStage(m_entry) && !StageCleared(rec, m_entry->nMapStageNo) && !StepBack())
        m_dismissed = true;
    // The give-up flag is cleared so that a later return does not step the icon back again.
    modes.bGaveUp = false;
    // The save happens after any step back, so the saved story holds the cell the icon ends up on.
    if (fromPlay && rec.bAutoSave && rec.nSaveSlot >= 0) {
        if (!SaveStory(rec.nSaveSlot)) {
            // A failed save is remembered for SaveFailed and the scene carries on.
            m_saveFailed = true;
            Sounds().PlaySe(SE_REFUSED);
            ReportError("セーブに失敗しました！%s", DiskFullNote().c_str());
        }
    }
}

void cWorldMapScene::Enter()
{
    cMenuScene::Enter();
    // Only the map step starts a stage by itself; coming back from the story menu or a dismissed
    // stage does not.
    if (m_step != WM_MAP || m_manager.nPrevScene == SCENE_STORYMENU || m_dismissed) return;
    if (!StartsByItself(m_entry, PlayRecord())) return;
    if (LoadEntryStage()) StartStage();
    else m_dismissed = true;  // the message was shown once; confirm tries again
}

void cWorldMapScene::Arrive(int x, int y)
{
    cPlayRecord& rec = PlayRecord();
    // The cell is kept in the record as well, so a save or a later Init resumes from it.
    m_x = x;
    m_y = y;
    rec.nMapX = x;
    rec.nMapY = y;
    m_entry = ChooseEntry(WorldMap(), x, y, rec);
    // Best score and ranking are cleared first, so a cell without a stage shows neither.
    m_best = -1;
    m_ranking = cRanking{};
    if (!IsStage(m_entry)) return;
    const std::string key = StoryStageKey(*m_entry);
    m_best = StoryBestScore(rec, key);
    // Without recorded rankings the ranking stays empty.
    if (RankingsRecorded(PLAYKIND_STORY)) m_ranking = LoadRanking(PLAYKIND_STORY, key);
}

bool cWorldMapScene::StepBack()
{
    cModeState& modes = ModeState();
    const cWorldMap& map = WorldMap();
    // A previous cell of -1 means none is known; a known cell that can no longer be stood on is
    // refused too, and callers then set m_dismissed.
    if (modes.nPrevMapX < 0 || modes.nPrevMapY < 0 ||
        !CanStandOn(map, modes.nPrevMapX, modes.nPrevMapY, PlayRecord()))
        return false;
    Arrive(modes.nPrevMapX, modes.nPrevMapY);
    // The previous cell is forgotten so a second step back cannot happen.
    modes.nPrevMapX = modes.nPrevMapY = -1;
    return true;
}

bool cWorldMapScene::LoadEntryStage()
{
    if (!m_entry) return false;
    const std::string built = MapEntryStage(*m_entry);
    // An empty result means no file was found for the built name, which is reported with that
    // name.
    const std::optional<std::string> file = ModeStageFile(built);
    if (!file) {
        ReportError("ステージファイル %s が読み込めません！", Cp932ToUtf8(built).c_str());
        return false;
    }
    return LoadModeStage(*file);
}

void cWorldMapScene::StartStage()
{
    cModeState& modes = ModeState();
    // The mode state keeps its own copy of the entry rather than the pointer into the map.
    modes.mapEntry = *m_entry;
    modes.bMapEntry = true;
    const cEdStage& stage = CurrentStage();
    const int hero = stage.FindHero();
    // With no hero placed in the stage the facing defaults to 1; EnterMapStage reduces any nonzero
    // value to 1.
    const int heroDir = hero >= 0 ? stage.vPutChara[static_cast<size_t>(hero)].nDir : 1;
    EnterMapStage(PlayRecord(), *m_entry, stage.strPath, heroDir);
    m_manager.nNextScene = SCENE_PLAY;
    GoToLeave();
}

void cWorldMapScene::OpenSubMenu()
{
    Sounds().PlaySe(SE_CONFIRM);
    m_subCursor = 0;
    // The stage is loaded as the menu opens; when that fails, choosing the stage is refused with a
    // sound instead of starting it.
    m_stageLoaded = LoadEntryStage();
    GoTo(WM_SUBMENU);
}

void cWorldMapScene::CloseSubMenu()
{
    // A stage that starts by itself would open its menu again at once: the
    // icon steps back off it.
    if (StartsByItself(m_entry, PlayRecord()) && !StepBack()) m_dismissed = true;
    GoTo(WM_MAP);
}

void cWorldMapScene::MapStep()
{
    cInputDevice& dev = Input().Device(0);
    cPlayRecord& rec = PlayRecord();
    // Only buttons newly down since the last call: with 01 held before and 11 now, pressed is 10.
    // The ranking toggle uses this edge, while confirm and cancel below test the held state.
    const uint16_t pressed = static_cast<uint16_t>(dev.wButton & ~m_prevButtons);
    m_prevButtons = dev.wButton;

    // A step is tried on every call while a direction is held.
    const cMapStep step = StepIcon(WorldMap(), rec, m_x, m_y, m_facing, dev.wDir);
    m_facing = step.facing;
    IconFacing(rec) = m_facing;
    if (step.moved) {
        // The cell being left is recorded before Arrive so StepBack can return to it.
        ModeState().nPrevMapX = m_x;
        ModeState().nPrevMapY = m_y;
        Arrive(step.x, step.y);
        // Moving to any cell lifts the dismissal, so the next self-starting stage opens again.
        m_dismissed = false;
    }
    // A self-starting stage takes precedence over confirm and cancel held in the same call.
    if (StartsByItself(m_entry, rec) && !m_dismissed) {
        OpenSubMenu();
        return;
    }
    if ((dev.wButton & kConfirm) && CanEnter(m_entry, rec)) {
        OpenSubMenu();
        return;
    }
    if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_PAUSE);
        m_manager.nNextScene = SCENE_STORYMENU;
        GoToLeave();
        return;
    }
    // The ranking toggle and the drawing run only while the scene stays in the map step.
    m_rankView.Step(pressed, PLAYKIND_STORY);
    Draw();
}

void cWorldMapScene::SubMenu()
{
    cInputDevice& dev = Input().Device(0);
    if (dev.wDir & (kDirUp | kDirDown)) {
        // The cursor flips between the two rows on each call while up or down is held.
        m_subCursor = 1 - m_subCursor;
        Sounds().PlaySe(SE_CURSOR);
    }
    if (dev.wButton & kConfirm) {
        if (m_subCursor == 0) {
            if (m_stageLoaded) {
                StartStage();
                return;
            }
            Sounds().PlaySe(SE_REFUSED);
        } else {
            Sounds().PlaySe(SE_CONFIRM);
            CloseSubMenu();
        }
    } else if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        CloseSubMenu();
    }
    Draw();
    // The choices are skipped once CloseSubMenu has switched back to the map step.
    if (m_step == WM_SUBMENU)
        DrawChoices({MenuText(10, "ステージに挑む"), MenuText(11, "やっぱりやめる")}, m_subCursor, 304, 272);
}

void cWorldMapScene::DrawMap(DDSURFACEDATA* back)
{
    const cWorldMap& map = WorldMap();
    const cPlayRecord& rec = PlayRecord();
    // The map's background color is clamped to a palette index from 0 to 255.
    PalNumToRGB(back, 0, 0, back->width, back->height, static_cast<uint32_t>(std::clamp(map.nBackColor, 0, 255)));
    // The map cell shown at the top-left corner, so the icon's cell lands at the fixed view
    // position.
    const int ox = m_x - kViewLeft, oy = m_y - kViewTop;
    DDSURFACEDATA* chips = SystemSurface(kChipPicture);
    const bool haveChips = chips && chips->HasPixels();
    for (int cy = 0; cy <= 480 / kCell; ++cy) {
        for (int cx = 0; cx < 640 / kCell; ++cx) {
            const int mx = ox + cx, my = oy + cy;
            // Cells outside the map are left in the background color.
            if (mx < 0 || my < 0 || mx >= map.nWidth || my >= map.nHeight) continue;
            const int32_t chip = map.ChipAt(mx, my);
            if (!haveChips || chip < 0 || static_cast<size_t>(chip) >= map.vChip.size()) continue;
            const int n = std::max(map.vChip[static_cast<size_t>(chip)].nChipImage, 0);
            // Chip image n is read at column n mod 5 and row n div 5: image 7 comes from (64, 32).
            DDBlt(back, cx * kCell, cy * kCell, kCell, kCell, chips, n % 5 * kCell, n / 5 * kCell, 0);
        }
    }
    if (m_mapPicture.HasPixels()) {
        // The part of the map picture under the view.
        const int sx = std::max(ox * kCell, 0), sy = std::max(oy * kCell, 0);
        const int dx = sx - ox * kCell, dy = sy - oy * kCell;
        const int w = std::min(640 - dx, m_mapPicture.width - sx), h = std::min(480 - dy, m_mapPicture.height - sy);
        if (w > 0 && h > 0) DDBlt(back, dx, dy, w, h, &m_mapPicture, sx, sy, 1);
    }
    DDSURFACEDATA* icons = SystemSurface(kIconPicture);
    if (icons && icons->HasPixels()) {
        for (const cMapSpot& spot : map.vSpot) {
            const cMapEntry* e = ChooseEntry(map, spot.nX, spot.nY, rec);
            // Only stage entries get an icon, and only for the spot FindSpot returns at that cell,
            // so duplicate spots on one cell draw once.
            if (!IsStage(e) || &spot != map.FindSpot(spot.nX, spot.nY)) continue;
            const int x = (spot.nX - ox) * kCell, y = (spot.nY - oy) * kCell;
            // Cells lying wholly off the screen are skipped.
            if (x <= -kCell || y <= -kCell || x >= 640 || y >= 480) continue;
            // The uncleared icon is in column 0 and the cleared one in column 32; the row comes
            // from the entry's icon number.
            DDBlt(back, x, y, kCell, kCell, icons, StageCleared(rec, e->nMapStageNo) ? kCell : 0,
                  std::max(e->nIcon, 0) * kCell, 1);
        }
    }
    const int ix = kViewLeft * kCell, iy = kViewTop * kCell;
    // Without the walker picture a circle marks the icon's cell.
    if (HasSystemPicture(kWalkerPicture))
        DDBlt(back, ix, iy, kCell, kCell, SystemSurface(kWalkerPicture), (2 + m_facing) * kCell, 0, 1);
    else
        DDCircle(back, ix + 16, iy + 16, 12, 241);
}

void cWorldMapScene::DrawEntryInfo(DDSURFACEDATA* back)
{
    const cSystemData& sys = SystemData();
    const cPlayRecord& rec = PlayRecord();
    cFont& font = SystemFont(1);
    if (sys.bMapShowLives) {
        const bool unlimited = rec.nLives == kUnlimitedLives;
        // A negative lives count is shown as 0.
        const std::string lives = unlimited ? GameText("∞") : std::to_string(std::max(rec.nLives, 0));
        const int digits = TextChars(lives);
        // The box is right-aligned: two digits put it at x 573.
        const int x = 605 - digits * 16;
        // The icon stands where a full-width space keeps its place.
        FontBox(font, back, x, 17, digits * 16 + 24, 22, GameText("　") + lives, 4);
        DDSURFACEDATA* icons = SystemSurface(SS_ICONS);
        if (icons && icons->HasPixels())
            DDBlt(back, x + 4, 20, kSystemIconSize, kSystemIconSize, icons, kLivesIconX, kSystemIconY, 1);
    }
    if (!IsStage(m_entry)) return;
    if (m_rankView.shown) {
        // The ranking kind is clamped to the table count before it indexes the ranking.
        const size_t k = static_cast<size_t>(std::clamp(m_rankView.kind, 0, kRankTables - 1));
        DrawRankTable(back, kRankViewX, kRankViewY, m_ranking.vTable[k], static_cast<int>(k), -1);
    }
    const bool best = sys.bMapShowBest && m_best >= 0;
    const std::string& name = m_entry->strName;
    // Without a best-score line the name box moves down 20 pixels to take its place.
    const int y = best ? 184 : 204;
    // The box is 16 pixels per character plus 16 and centered on x 320.
    if (!name.empty()) FontBox(font, back, 320 - TextChars(name) * 8 - 8, y - 2, TextChars(name) * 16 + 16, 20, name, 8);
    if (best) {
        const std::string line = MenuText(2, "スコア") + " " + std::to_string(m_best);
        FontBox(font, back, 320 - TextChars(line) * 8 - 8, y + 18, TextChars(line) * 16 + 16, 20, line, 8);
    }
}

void cWorldMapScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    // The map is drawn first so the lives, ranking and name boxes lie on top of it.
    DrawMap(back);
    DrawEntryInfo(back);
}

}  // namespace ulv
