/*
 * Runs the title screen. Init requests the title music, makes sure the title's pictures are
 * loaded, lists the shown menu items and builds the menu once into its own surface. Each frame,
 * MainMenu moves the cursor and draws the title with the menu over it. Confirm turns the chosen
 * item into scene-manager settings through ChooseTitleItem, then opens a stage or replay chooser,
 * goes to a slot list, or leaves. While a chooser exists, MainMenu hands each frame to it;
 * SlotList starts a new story or loads a saved one before the world map.
 */
#include "modes/TitleScene.h"

#include "core/Process.h"
#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/MenuCursor.h"
#include "input/InputSystem.h"
#include "core/GamePaths.h"
#include "modes/FreePlay.h"
#include "modes/ModeFlow.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "modes/TitleSlots.h"
#include "modes/ChallengeScene.h"
#include "modes/ModeState.h"
#include "data/SystemIni.h"
#include "input/Replay.h"

#include <algorithm>

namespace ulv {

namespace {

// Height of a menu row in dots, in both the picture menu and the text menu.
constexpr int kRow = 32;
constexpr int kSlotRows = 10;
constexpr int kSlotRowHeight = 16;
constexpr int kMenuPicture = 48;  // bmp\GameMode.bmp
constexpr int kCursorPicture = 49;  // bmp\Accessory.bmp, its first 32x32 cell
constexpr uint16_t kConfirm = 1, kCancel = 2;

// Characters of a CP932 text (a lead byte and its trail count as one).
int CharCount(const std::string& s)
{
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i, ++n) {
        auto c = static_cast<uint8_t>(s[i]);
        // These are the CP932 lead-byte ranges. The following trail byte is skipped so that a
        // double-byte character counts once; a lead byte at the end counts alone.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    }
    return n;
}

bool HasPicture(int n)
{
    const DDSURFACEDATA* sd = SystemSurface(n);
    return sd && sd->HasPixels();
}

}  // namespace

cTitleScene::cTitleScene(cSceneManager& manager) : cMenuScene(manager, SCENE_TITLE)
{
    SetSteps({static_cast<StepRoutine>(&cTitleScene::Enter), static_cast<StepRoutine>(&cTitleScene::MainMenu),
              static_cast<StepRoutine>(&cTitleScene::NewStorySlot),
              static_cast<StepRoutine>(&cTitleScene::LoadStorySlot), static_cast<StepRoutine>(&cTitleScene::Leave)});
}

cTitleScene::~cTitleScene()
{
    DDReleaseSurface(&m_menu);
    DDReleaseSurface(&m_standIn);
}

void cTitleScene::Init()
{
    const cSystemData& sys = SystemData();
    // Scene music entry 0 is the title's; with no entry, music 0 is requested. Looping is on
    // unless the first loop entry is zero.
    int musicId = sys.vSceneBgm.empty() ? 0 : sys.vSceneBgm[0];
    bool loop = sys.vSceneBgmLoop.empty() || sys.vSceneBgmLoop[0] != 0;
    m_manager.RequestBgm(musicId, loop, 0);

    // A game with its system pictures loads those of the title that are not
    // in memory (start-up loaded them all); a bare data folder runs on the
    // built-in palette and draws without them.
    if (HasPicture(SS_PALETTE)) {
        // Each missing picture is loaded. The first one that fails closes the game and ends Init,
        // which leaves m_items empty on a new scene, so MainMenu then does nothing.
        for (int n : {int{SS_WINDOW}, int{SS_TITLE}, kMenuPicture, kCursorPicture}) {
            if (HasPicture(n) || LoadSystemSurfaces({n})) continue;
            PostClose();
            return;
        }
    }

    m_cursor = 0;
    m_items.clear();
    for (size_t i = 0; i < sys.vTitleMenu.size() && i < size_t(kTitleItems); ++i)
        if (sys.vTitleMenu[i].bShown) m_items.push_back(static_cast<int>(i));
    // When all items are hidden, item 0 is still listed.
    if (m_items.empty()) m_items.push_back(0);
    // The cursor starts on the last chosen game mode when that item is shown, and otherwise on the
    // first row.
    auto chosen = std::find(m_items.begin(), m_items.end(), m_manager.nGameMode);
    if (chosen != m_items.end()) m_cursor = static_cast<int>(chosen - m_items.begin());

    // The picture menu is used only when the setting asks for it and the picture has pixels;
    // otherwise the menu is text.
    m_pictureMenu = sys.bMenuPicture != 0 && HasPicture(kMenuPicture);
    if (!BuildMenuSurface()) {
        Report("the title menu could not be built");
        PostClose();
    }
}

bool cTitleScene::BuildMenuSurface()
{
    const cSystemData& sys = SystemData();
    int count = static_cast<int>(m_items.size());
    int width;
    if (m_pictureMenu) {
        // The picture menu is the picture's width plus a 32-dot cursor column on its left; the
        // picture part itself is centred on x 320.
        width = SystemSurface(kMenuPicture)->width + 32;
        m_menuX = 288 - SystemSurface(kMenuPicture)->width / 2;
    } else {
        int longest = 0;
        for (int item : m_items)
            if (size_t(item) < sys.vTitleMenu.size())
                longest = std::max(longest, CharCount(sys.vTitleMenu[size_t(item)].strText));
        // The text menu is 32 dots per character of the longest shown label, plus 34 for the
        // cursor column and both borders. For example, 4 characters give 162 dots, placed at 320 -
        // 81 = 239.
        width = 32 * longest + 34;
        m_menuX = 320 - width / 2;
    }
    // Each row is 32 dots, plus 2 in all. The top is at 240 unless that leaves less than 8 dots
    // below the menu; for example, 8 rows (258 high) move it up to 214.
    int height = count * kRow + 2;
    m_menuY = std::min(240, 480 - height - 8);
    DDReleaseSurface(&m_menu);
    // Any old surface is released first. A failed create makes Init report it and close the game.
    if (!DDCreateSurface(&m_menu, width, height, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0)) return false;
    if (m_pictureMenu) {
        for (int row = 0; row < count; ++row)
            DDBlt(&m_menu, 32, row * kRow, width - 32, kRow, SystemSurface(kMenuPicture), 0, m_items[size_t(row)] * kRow, 1);
        return true;
    }
    cFont& font = SystemFont(2);
    FontWindow(font, &m_menu, 1, 1, width - 2, height - 2);
    // A one-dot border in palette entry 241 is drawn on all four edges, over the font's window.
    PalNumToRGB(&m_menu, 0, 0, width, 1, 241);
    PalNumToRGB(&m_menu, 0, height - 1, width, 1, 241);
    PalNumToRGB(&m_menu, 0, 0, 1, height, 241);
    PalNumToRGB(&m_menu, width - 1, 0, 1, height, 241);
    for (int row = 0; row < count; ++row) {
        int item = m_items[size_t(row)];
        if (size_t(item) < sys.vTitleMenu.size()) FontDraw(font, &m_menu, 32, row * kRow + 1, sys.vTitleMenu[size_t(item)].strText);
    }
    return true;
}

void cTitleScene::MakeStandInPicture()
{
    // This is used only while the title picture is missing. If creation fails, m_standIn keeps no
    // pixels, and Draw tries again on its next call.
    if (!DDCreateSurface(&m_standIn, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return;
    // Bands through the colour groups of the palette, and rings.
    for (int y = 0; y < 480; y += 4) PalNumToRGB(&m_standIn, 0, y, 640, 4, 16 + static_cast<uint32_t>(y * 192 / 480));
    // Rings are drawn every 12 dots, from radius 20 to 236, in palette entry 241.
    for (int r = 20; r < 240; r += 12) DDCircle(&m_standIn, 320, 240, r, 241);
}

void cTitleScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    DDSURFACEDATA* title = SystemSurface(SS_TITLE);
    if (title && title->HasPixels()) {
        DDBlt(back, 0, 0, 640, 480, title, 0, 0, 0);
    } else {
        if (!m_standIn.HasPixels()) MakeStandInPicture();
        DDBlt(back, 0, 0, 640, 480, &m_standIn, 0, 0, 0);
    }
    DDBlt(back, m_menuX, m_menuY, m_menu.width, m_menu.height, &m_menu, 0, 0, 1);
}

void cTitleScene::ChooseStage()
{
    cInputDevice& dev = Input().Device(0);
    // The chooser gets this frame's directions and buttons, and reports whether a stage was chosen
    // or the choice was cancelled.
    cStageChooser::State state = m_chooser->Frame(dev.wDir, dev.wButton);
    if (state == cStageChooser::State::Chosen) {
        // The chosen path is converted from UTF-8 to CP932 before StartFree gets it.
        const std::string chosen = Utf8ToCp932(m_chooser->Chosen().string());
        if (StartFree(chosen, false)) {
            // The chooser is dropped so that MainMenu no longer hands frames to it.
            m_chooser.reset();
            m_manager.nNextScene = SCENE_PLAY;
            GoToLeave();
            return;
        }
        // The load error has been shown; the player may choose again.
        Sounds().PlaySe(SE_REFUSED);
        m_chooser->SetMessage(Utf8ToCp932(Format("ステージファイル %s が読み込めません！",
                                                 m_chooser->Chosen().filename().string().c_str())));
        // The chooser stays open with the message, so another stage can be chosen.
        m_chooser->Reopen();
    } else if (state == cStageChooser::State::Cancelled) {
        // Cancel drops the chooser, and from the next frame MainMenu shows the menu again.
        m_chooser.reset();
    }
    Draw();
    // The title is drawn first, then the chooser over it while it still exists.
    if (m_chooser) m_chooser->Draw();
}

void cTitleScene::ChooseReplay()
{
    cInputDevice& dev = Input().Device(0);
    cReplayChooser::State state = m_replayChooser->Frame(dev.wDir, dev.wButton, Input().Backend());
    if (state == cReplayChooser::State::Chosen) {
        // The scene leaves for play only with a replay that loaded for playback.
        if (Replays().LoadForPlayback(m_replayChooser->Chosen().string())) {
            m_replayChooser.reset();
            m_manager.nNextScene = SCENE_PLAY;
            GoToLeave();
            return;
        }
        // The load error has been shown; the player may choose again.
        Sounds().PlaySe(SE_REFUSED);
        const std::string file = m_replayChooser->Chosen().filename().string();
        m_replayChooser->SetMessage(Utf8ToCp932(
            EnglishTexts() ? Format("%s cannot be read", file.c_str()) : Format("%s が読み込めません！", file.c_str())));
        m_replayChooser->Reopen();
    } else if (state == cReplayChooser::State::Cancelled) {
        m_replayChooser.reset();
    }
    Draw();
    if (m_replayChooser) m_replayChooser->Draw();
}

void cTitleScene::MainMenu()
{
    // While a stage or replay chooser is open, it takes the frame in place of the menu.
    if (m_chooser) {
        ChooseStage();
        return;
    }
    if (m_replayChooser) {
        ChooseReplay();
        return;
    }
    cInputDevice& dev = Input().Device(0);
    int count = static_cast<int>(m_items.size());
    if (count == 0) return;  // Init failed and the game is closing
    if (WrapCursor(dev.wDir, count, m_cursor)) Sounds().PlaySe(SE_CURSOR);
    if (dev.wButton & kConfirm) {
        Sounds().PlaySe(SE_CONFIRM);
        Confirm(m_items[size_t(m_cursor)]);
        // Confirm may open a chooser or close the game; the step then stays the menu, and the menu
        // is still drawn this frame. When the step changed, nothing is drawn here.
        if (m_step != TITLE_MENU) return;
    }
    Draw();
    // The cursor goes in the menu's 32-dot left column, and row r is r x 32 dots below the menu's
    // top.
    if (HasPicture(kCursorPicture))
        DDBlt(&Display().backBuffer, m_menuX, m_menuY + m_cursor * kRow, 32, 32, SystemSurface(kCursorPicture), 0, 0, 1);
    else
        FontDraw(SystemFont(2), &Display().backBuffer, m_menuX + 2, m_menuY + m_cursor * kRow + 1, "\x81\xA8");  // "→"
}

void cTitleScene::Confirm(int item)
{
    // The item is kept as the game mode, so Init puts the cursor back on it next time.
    m_manager.nGameMode = item;
    TitleChoice c = ChooseTitleItem(item);
    if (c.quit) {
        PostClose();
        return;
    }
    // A negative playKind leaves the manager's play kind as it was.
    if (c.playKind >= 0) m_manager.nPlayKind = c.playKind;
    // Any other mode may put another game into the play record: the
    // challenge is read from its save again when it is chosen next.
    if (c.playKind >= 0 && !c.startChallenge) ModeState().nRecordKind = -1;
    if (c.startChallenge) StartChallengeGame();
    if (c.takePlayKind) {
        const cSystemData& sys = SystemData();
        size_t k = size_t(m_manager.nPlayKind);
        // The ranking flag comes from the play kind's settings; a kind beyond them gives 0.
        m_manager.bKindFlag = k < sys.vPlayKind.size() ? sys.vPlayKind[k].bRanking : 0;
    }
    if (c.openStage) {
        // Free play leaves only with a stage chosen and loaded.
        m_chooser = std::make_unique<cStageChooser>(ResolvePath(paths::kStageFolder), EnglishTexts());
        return;
    }
    if (c.openReplay) {
        // Likewise a replay: only a replay that loaded leaves.
        m_replayChooser = std::make_unique<cReplayChooser>(cReplayChooser::Mode::Open, ResolvePath(kReplayFolder),
                                                           std::string(), EnglishTexts());
        return;
    }
    if (c.nextScene >= 0) m_manager.nNextScene = c.nextScene;
    // A slot list always opens on slot 01 at the top, and the slots are refreshed only for the two
    // slot steps.
    m_slotCursor = 0;
    m_slotScroll = 0;
    if (c.step == TITLE_NEW_SLOT || c.step == TITLE_LOAD_SLOT) TitleSlots().Refresh();
    GoTo(c.step);
}

void cTitleScene::NewStorySlot()
{
    SlotList(true);
}

void cTitleScene::LoadStorySlot()
{
    SlotList(false);
}

void cTitleScene::SlotList(bool newStory)
{
    cTitleSlots& slots = TitleSlots();
    int count = slots.Count();
    // With no slots, a new story starts with slot -1 and goes straight to the world map, while
    // continuing is refused.
    if (count <= 0) {
        if (newStory) {
            slots.StartNewStory(-1);
            m_manager.nNextScene = SCENE_WORLDMAP;
            GoToLeave();
        } else {
            // Nothing to continue without save slots.
            Sounds().PlaySe(SE_REFUSED);
            GoTo(TITLE_MENU);
        }
        return;
    }
    cInputDevice& dev = Input().Device(0);
    // Up wins over down when both are held.
    const uint16_t upDown = dev.wDir & kDirUp ? kDirUp : dev.wDir & kDirDown;
    if (ListCursor(upDown, count, kSlotRows, false, m_slotCursor, m_slotScroll))
        Sounds().PlaySe(SE_CURSOR);
    if (dev.wButton & kConfirm) {
        // The checks run in order: a damaged slot is reported; then a slot in the wrong state (a
        // used one for a new story, an empty one for loading) is refused; then the story starts or
        // loads.
        bool used = slots.Used(m_slotCursor);
        if (slots.Damaged(m_slotCursor)) {
            // A damaged save is never loaded nor taken over by a new story:
            // the player reads why and chooses again.
            Sounds().PlaySe(SE_REFUSED);
            ReportError("%s", Cp932ToUtf8(Format("%02d: ", m_slotCursor + 1) + slots.Problem(m_slotCursor)).c_str());
        } else if (used == newStory) {
            Sounds().PlaySe(SE_REFUSED);
        } else if (newStory) {
            Sounds().PlaySe(SE_CONFIRM);
            slots.StartNewStory(m_slotCursor);
            m_manager.nNextScene = SCENE_WORLDMAP;
            GoToLeave();
            return;
        } else if (slots.Load(m_slotCursor)) {
            Sounds().PlaySe(SE_CONFIRM);
            m_manager.nNextScene = SCENE_WORLDMAP;
            GoToLeave();
            return;
        } else {
            Sounds().PlaySe(SE_REFUSED);
        }
    } else if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        GoTo(TITLE_MENU);
        return;
    }
    // While the list stays open, it is drawn over the title each frame.
    Draw();
    DrawSlots();
}

void cTitleScene::DrawSlots()
{
    cTitleSlots& slots = TitleSlots();
    cFont& font = SystemFont(1);
    DDSURFACEDATA* back = &Display().backBuffer;
    const int x = 160, y = 140, width = 320;
    FontWindow(font, back, x, y, width, kSlotRows * kSlotRowHeight + 8);
    int count = slots.Count();
    // Rows start at m_slotScroll and stop at the slot count; slot numbers are shown from 01.
    for (int row = 0; row < kSlotRows && m_slotScroll + row < count; ++row) {
        int slot = m_slotScroll + row;
        int ry = y + 4 + row * kSlotRowHeight;
        // The cursor's row is filled with palette entry 149 before its text is drawn.
        if (slot == m_slotCursor) PalNumToRGB(back, x + 2, ry, width - 4, kSlotRowHeight, 149);
        std::string line = slots.Used(slot)      ? slots.Summary(slot)
                           : slots.Damaged(slot) ? slots.Problem(slot)
                                                 : std::string("----");
        FontDrawF(font, back, x + 8, ry, "%02d %s", slot + 1, line.c_str());
    }
}

}  // namespace ulv
