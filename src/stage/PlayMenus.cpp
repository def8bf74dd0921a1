// The play scene's menus and captions: the pause menu, the stage result,
// the retry menu and the game-over caption.
#include "stage/PlayScene.h"

#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/PixelTransforms.h"
#include "gfx/Surfaces.h"
#include "input/InputSystem.h"
#include "input/MenuCursor.h"
#include "screens/ResultScreen.h"

#include <algorithm>

namespace ulv {

namespace {

// The two button bits the menus test; MenuInput's press-once mask 0x03 covers exactly these two.
constexpr uint16_t kConfirm = 1, kCancel = 2;
// Spacing between menu rows; DrawMenu also uses it to size the window, at rows times 32 plus 16.
constexpr int kRowHeight = 32;
enum SoundNo : int { SE_CONFIRM = 1, SE_CANCEL = 2, SE_CURSOR = 0 };

// The project's system text number n when it exists and is non-empty, otherwise the game text of
// the fallback.
std::string SysText(size_t n, const char* fallback)
{
    const cSystemData& sys = SystemData();
    if (n < sys.vSysText.size() && !sys.vSysText[n].empty()) return sys.vSysText[n];
    return GameText(fallback);
}

// The menu input of a frame: key repeat on the directions and press-once on
// the two buttons (only in menus; the play state's input stays as polled).
cInputDevice& MenuInput()
{
    cInputDevice& dev = Input().Device(0);
    dev.ApplyRepeat();
    dev.PressOnce(0x03);
    return dev;
}


// The clear caption fading in as its counter runs to 96: under Direct3D
// with the counter's share of full opacity; DirectDraw blends only half
// and half, so it shows nothing below 32 and half until 96.
void DrawClearCaption(DDSURFACEDATA* word, int32_t counter)
{
    if (!ComposesFrame() || !word || !word->HasPixels()) return;
    constexpr int kFull = 96, kX = 256, kY = 192, kW = 128, kH = 32;
    DDSURFACEDATA* back = &Display().backBuffer;
    // Example: counter 48 under Direct3D passes 255 - 48*255/96 = 128 to the alpha blit. Without
    // Direct3D it draws the half blend from 32 (kFull/3) on and nothing at 20.
    const int shown = std::clamp(counter, 0, kFull);
    if (shown >= kFull) {
        DDBlt(back, kX, kY, kW, kH, word, 0, WORD_CLEAR, 1);
    } else if (Display().IsD3D()) {
        DDAlphaBlt(back, kX, kY, kW, kH, word, 0, WORD_CLEAR, 1, 255 - shown * 255 / kFull);
    } else if (shown >= kFull / 3) {
        DDHalfBlt(back, kX, kY, kW, kH, word, 0, WORD_CLEAR, 1);
    }
}

bool StageClearedBefore()
{
    const cPlayRecord& rec = PlayRecord();
    const int32_t n = rec.nStageNo;
    // A negative stage number, or one past the cleared list, counts as not cleared.
    return n >= 0 && static_cast<size_t>(n) < rec.vStageCleared.size() && rec.vStageCleared[static_cast<size_t>(n)];
}

}  // namespace

int GetCmdNum(const std::array<cPauseEntry, 4>& entries, int line)
{
    int seen = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].bEnabled) continue;
        if (seen++ == line) return static_cast<int>(i);
    }
    ReportError("cCmd::GetCmdNum 番号が不正です！");
    return 0;
}

// Retry needs a story or challenge stage cleared before and the project's switch. Every other play
// kind always gets retry. The map entry appears only in story play, never in a test play. Entries
// 0 and 1 are always enabled.
void cPlayScene::BuildPauseEntries()
{
    const cSystemData& sys = SystemData();
    const bool cleared = StageClearedBefore();
    bool retry = true, map = false;
    switch (m_manager.nPlayKind) {
    case PLAY_STORY:
        retry = sys.bRetryStory && cleared;
        map = sys.bMapReturnStory && cleared;
        break;
    case PLAY_CHALLENGE: retry = sys.bRetryChallenge && cleared; break;
    default: break;
    }
    if (IsTestPlay()) map = false;
    vPauseEntry[0] = {SysText(19, "しゅうりょう"), 1};
    vPauseEntry[1] = {SysText(20, "つづける"), 1};
    vPauseEntry[2] = {SysText(21, "リトライ"), retry ? 1 : 0};
    vPauseEntry[3] = {SysText(22, ""), map ? 1 : 0};
}

void cPlayScene::OpenPause()
{
    // Saved before GoToState overwrites the state, so closing the menu resumes exactly where play
    // was.
    nPauseRetState = nState;
    nPauseRetSub = nSubState;
    BuildPauseEntries();
    GoToState(PS_PAUSE);
    m_cursor = 1;
}

void cPlayScene::PauseMenu()
{
    cInputDevice& dev = MenuInput();
    std::vector<std::string> lines;
    for (const cPauseEntry& e : vPauseEntry)
        if (e.bEnabled) lines.push_back(e.strText);
    if (WrapCursor(dev.wDir, static_cast<int>(lines.size()), m_cursor)) PlaySound(SE_CURSOR);
    DrawStage();
    DrawMenu(lines, m_cursor);
    if (dev.wButton & kCancel) {
        PlaySound(SE_CANCEL);
        // TakeAttemptInput clears the buttons while this is set, so the closing press does not
        // reach play.
        m_waitRelease = true;
        nState = nPauseRetState;
        nSubState = nPauseRetSub;
        return;
    }
    if (!(dev.wButton & kConfirm)) return;
    PlaySound(SE_CONFIRM);
    m_waitRelease = true;
    // Entry index: 0 quits, 1 continues, 2 retries after a full roll-back, and any other entry
    // gives up and returns to the world map.
    switch (GetCmdNum(vPauseEntry, m_cursor)) {
    case 0:
        if (IsTestPlay()) {
            PostClose();
            nState = nPauseRetState;
            nSubState = nPauseRetSub;
            return;
        }
        m_nextScene = SCENE_TITLE;
        GoToState(PS_FADE_OUT);
        break;
    case 1:
        nState = nPauseRetState;
        nSubState = nPauseRetSub;
        break;
    case 2:
        RollBack(true);
        if (SetStage(true, false)) GoToState(PS_CAPTION);
        break;
    default:
        // A partial roll-back keeps the lives and puts the common variables back only as the play
        // kind's setting says.
        RollBack(false);
        GiveUp();
        m_nextScene = SCENE_WORLDMAP;
        GoToState(PS_FADE_OUT);
        break;
    }
}

void cPlayScene::EnterClear()
{
    GoToState(PS_CLEAR);
    // Without a clear caption the counter starts at its end, so the result panel comes at once.
    m_clearCounter = CurrentStage().bClearCaption ? 0 : 200;
    m_result->Open();
    StageClearedForReplays();
}

void cPlayScene::StageClear()
{
    cInputDevice& dev = MenuInput();
    present.StepScreenEffect();
    DrawStage();
    const cEdStage& stage = CurrentStage();
    if (stage.bClearCaption) DrawClearCaption(draw.Pictures().word, m_clearCounter);
    if (m_clearCounter < 200) {
        // At 4 a frame the caption is fully shown after 24 frames, and the panel comes after 50.
        m_clearCounter = std::min(m_clearCounter + 4, 200);
        return;
    }
    // The result panel with its ranking registration; a stage without a
    // result screen leaves at once.
    if (stage.bNoResult || m_result->Frame(dev, Input().Backend())) {
        m_waitRelease = true;
        TakeStageClearedRoute();
        GoToState(PS_FADE_OUT);
        return;
    }
    if (ComposesFrame()) m_result->Draw(&Display().backBuffer);
    // Key 0x20 opens the pause menu only while the panel is plain and the project allows pausing.
    if (m_result->Plain() && SystemData().bPauseAllowed && Input().Backend().KeyDown(0x20)) OpenPause();
}

void cPlayScene::RetryMenu()
{
    cInputDevice& dev = MenuInput();
    const std::vector<std::string> lines = {SysText(23, "リトライ"), SysText(24, "マップへ戻る")};
    if (WrapCursor(dev.wDir, 2, m_cursor)) PlaySound(SE_CURSOR);
    DrawStage();
    DrawMenu(lines, m_cursor);
    if (!(dev.wButton & kConfirm)) return;
    PlaySound(SE_CONFIRM);
    m_waitRelease = true;
    if (m_cursor == 0) {
        if (SetStage(true, false)) GoToState(PS_CAPTION);
        return;
    }
    GiveUp();
    m_nextScene = SCENE_WORLDMAP;
    GoToState(PS_FADE_OUT);
}

void cPlayScene::GameOver()
{
    cInputDevice& dev = MenuInput();
    DrawStage();
    DrawWord(WORD_GAME_OVER, 160, 240, 224);
    if (!(dev.wButton & kConfirm)) return;
    m_waitRelease = true;
    // Any confirm press leaves the game over for the title.
    m_nextScene = SCENE_TITLE;
    GoToState(PS_FADE_OUT);
}

void cPlayScene::DrawMenu(const std::vector<std::string>& lines, int cursor)
{
    if (!ComposesFrame() || lines.empty()) return;
    DDSURFACEDATA* back = &Display().backBuffer;
    cFont& font = SystemFont(2);
    // Example: with a widest line of 100 pixels and two lines, the window is 164 by 80 at (238,
    // 200), centred on (320, 240).
    int width = 64;
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        FontMeasure(font, l, w, h);
        width = std::max(width, w + 64);
    }
    const int height = static_cast<int>(lines.size()) * kRowHeight + 16;
    const int x = 320 - width / 2;
    const int y = 240 - height / 2;
    FontWindow(font, back, x, y, width, height);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int rowY = y + 8 + static_cast<int>(i) * kRowHeight;
        // The cursor mark sits 8 pixels in, and every line's text sits 40 pixels in.
        if (static_cast<int>(i) == cursor) FontDraw(font, back, x + 8, rowY, GameText("▶"));
        FontDraw(font, back, x + 40, rowY, lines[i]);
    }
}

}  // namespace ulv
