/*
 * Runs the story menu as a step machine. Menu moves a wrapping cursor over the shown items, and a
 * confirmed item goes to step item + 2, where Save, AutoSave, BackToMap and ConfirmTitle each
 * handle one choice and then return to the menu or leave the scene. Save lists the title's save
 * slots and asks a yes/no question before it writes. AutoSave and ConfirmTitle ask their own
 * question through Question, which shares m_question with Save. The play record keeps the slot
 * last saved into and the auto-save switch, and Menu sets the cursors from it before each step.
 */
#include "modes/StoryMenuScene.h"

#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/Record.h"
#include "data/SystemData.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/MenuCursor.h"
#include "input/InputSystem.h"
#include "modes/TitleSlots.h"

#include <algorithm>

namespace ulv {

namespace {

// Bits of the device's wButton for confirm and cancel.
constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kStoryItems = 4;

}  // namespace

cStoryMenuScene::cStoryMenuScene(cSceneManager& manager) : cMenuScene(manager, SCENE_STORYMENU)
{
    // The routines are listed in StoryMenuStep order, SM_ENTER through SM_LEAVE, so a step number
    // picks its routine.
    SetSteps({static_cast<StepRoutine>(&cStoryMenuScene::Enter), static_cast<StepRoutine>(&cStoryMenuScene::Menu),
              static_cast<StepRoutine>(&cStoryMenuScene::Save), static_cast<StepRoutine>(&cStoryMenuScene::AutoSave),
              static_cast<StepRoutine>(&cStoryMenuScene::BackToMap),
              static_cast<StepRoutine>(&cStoryMenuScene::ConfirmTitle),
              static_cast<StepRoutine>(&cStoryMenuScene::Leave)});
}

void cStoryMenuScene::Init()
{
    const cSystemData& sys = SystemData();
    // Scene music entry 1 is used here; without that entry, music 0 is requested. Looping is on
    // unless loop entry 1 exists and is zero.
    m_manager.RequestBgm(sys.vSceneBgm.InRange(1) ? sys.vSceneBgm[1] : 0,
                         !sys.vSceneBgmLoop.InRange(1) || sys.vSceneBgmLoop[1] != 0, 1);
    // If the window picture fails to load, m_items stays empty on a new scene, and Menu then does
    // nothing.
    if (!LoadScenePictures({SS_WINDOW})) return;
    m_items.clear();
    for (size_t i = 0; i < sys.vStoryMenu.size() && i < size_t(kStoryItems); ++i)
        if (sys.vStoryMenu[i].bShown) m_items.push_back(static_cast<int>(i));
    // When every item is hidden, item 0 (save) is still offered, so the list is never empty.
    if (m_items.empty()) m_items.push_back(0);
    m_cursor = 0;
}

void cStoryMenuScene::Leave()
{
    cMenuScene::Leave();
    // The step is reset only when the manager's scene has changed; while the scene is still the
    // story menu, the current step is kept.
    if (m_manager.nScene != SCENE_STORYMENU) m_step = -1;
}

int cStoryMenuScene::Question()
{
    cInputDevice& dev = Input().Device(0);
    if (dev.wDir & (kDirUp | kDirDown)) {
        // Up or down toggles between 0 and 1; with two answers the direction does not matter.
        m_question = 1 - m_question;
        Sounds().PlaySe(SE_CURSOR);
    }
    // Confirm returns without a sound; each caller plays the sound that suits the answer.
    if (dev.wButton & kConfirm) return m_question;
    if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        return -1;
    }
    return -2;
}

void cStoryMenuScene::Menu()
{
    cInputDevice& dev = Input().Device(0);
    const int count = static_cast<int>(m_items.size());
    if (count == 0) return;  // Init failed and the game is closing
    if (WrapCursor(dev.wDir, count, m_cursor)) Sounds().PlaySe(SE_CURSOR);
    if (dev.wButton & kConfirm) {
        Sounds().PlaySe(SE_CONFIRM);
        const int item = m_items[static_cast<size_t>(m_cursor)];
        const cPlayRecord& rec = PlayRecord();
        if (item == 0) {
            TitleSlots().Refresh();
            const int slots = TitleSlots().Count();
            // The slot cursor starts on the slot last saved into, clamped into range, so nSaveSlot
            // -1 gives slot 0. The list scrolls so that this slot is the last of the 10 rows when
            // it lies beyond them; for example, slot 14 gives scroll 5.
            m_slotCursor = std::clamp(rec.nSaveSlot, 0, std::max(slots - 1, 0));
            m_slotScroll = std::max(m_slotCursor - kSlotRows + 1, 0);
        } else if (item == 1) {
            // The question opens on the current state: 0 (on) when auto-save is set.
            m_question = rec.bAutoSave ? 0 : 1;
        } else if (item == 3) {
            // Returning to the title opens on 1, the answer that stays in the menu.
            m_question = 1;
        }
        // Items 0 to 3 map to SM_SAVE through SM_TITLE.
        GoTo(item + 2);
        return;
    }
    if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        GoTo(SM_BACK);
        return;
    }
    // Draw runs only on frames where no step change happened.
    Draw();
}

void cStoryMenuScene::SaveInto(int slot)
{
    cPlayRecord& rec = PlayRecord();
    rec.nSaveSlot = slot;
    // The slot is stored in the record before the save, even if the save then fails; AutoSave
    // needs nSaveSlot to be 0 or more.
    if (SaveStory(slot)) {
        Sounds().PlaySe(SE_SAVE);
    } else {
        // The slot keeps what it held; the player hears and reads it.
        Sounds().PlaySe(SE_REFUSED);
        ReportError("セーブに失敗しました！%s", DiskFullNote().c_str());
    }
    // The slot list is refreshed after every attempt, so summaries show what the slots now hold.
    TitleSlots().Refresh();
}

void cStoryMenuScene::Save()
{
    cTitleSlots& slots = TitleSlots();
    const int count = slots.Count();
    // With no slots, the step ends at once with a refusal sound.
    if (count <= 0) {
        // A story without save slots cannot be saved.
        Sounds().PlaySe(SE_REFUSED);
        GoTo(SM_MENU);
        return;
    }
    // Sub-state 1 is the yes/no question over the chosen slot; sub-state 0 is the slot list.
    if (m_subState == 1) {
        const int answer = Question();
        if (answer == 0) {
            SaveInto(m_slotCursor);
            GoTo(SM_MENU);
            return;
        }
        if (answer == 1) Sounds().PlaySe(SE_CONFIRM);
        // Cancel (-1) or "no" (1) go back to the slot list; -2 keeps the question open.
        if (answer != -2) m_subState = 0;
        Draw();
        // The question is drawn over the slot list only while it stays open.
        if (m_subState == 1) DrawChoices({MenuText(12, "セーブする"), MenuText(13, "やっぱりやめる")}, m_question, 320, 160);
        return;
    }
    cInputDevice& dev = Input().Device(0);
    // Up wins over down when both are held.
    const uint16_t upDown = dev.wDir & kDirUp ? kDirUp : dev.wDir & kDirDown;
    if (ListCursor(upDown, count, kSlotRows, false, m_slotCursor, m_slotScroll))
        Sounds().PlaySe(SE_CURSOR);
    if (dev.wButton & kConfirm) {
        Sounds().PlaySe(SE_CONFIRM);
        // The question opens on 0, the save answer.
        m_question = 0;
        m_subState = 1;
    } else if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        GoTo(SM_MENU);
        return;
    }
    Draw();
}

void cStoryMenuScene::AutoSave()
{
    cPlayRecord& rec = PlayRecord();
    // nSaveSlot stays below 0 until a save; until then this step only shows a message and waits
    // for confirm or cancel.
    if (rec.nSaveSlot < 0) {
        // Auto-save needs a slot the story was saved into once.
        cInputDevice& dev = Input().Device(0);
        if (dev.wButton & (kConfirm | kCancel)) {
            Sounds().PlaySe((dev.wButton & kConfirm) ? SE_CONFIRM : SE_CANCEL);
            GoTo(SM_MENU);
            return;
        }
        Draw();
        DrawMessage(MenuText(16, "保存先が不明です！一度は「セーブ」して下さい！"));
        return;
    }
    const int answer = Question();
    if (answer == 0) {
        // Switched on first, so that the slot keeps the choice.
        rec.bAutoSave = 1;
        SaveInto(rec.nSaveSlot);
    } else if (answer == 1) {
        Sounds().PlaySe(SE_CONFIRM);
        // Switching off changes only the record in memory; nothing is written.
        rec.bAutoSave = 0;
    }
    // Cancel also returns to the menu and leaves the switch as it was.
    if (answer != -2) {
        GoTo(SM_MENU);
        return;
    }
    Draw();
    DrawChoices({MenuText(14, "オートセーブＯＮ"), MenuText(15, "オートセーブＯＦＦ")}, m_question, 320, 320);
}

void cStoryMenuScene::BackToMap()
{
    // Going back to the map needs no question: the world map is chosen and leaving starts at once.
    m_manager.nNextScene = SCENE_WORLDMAP;
    GoToLeave();
    Draw();
}

void cStoryMenuScene::ConfirmTitle()
{
    const int answer = Question();
    if (answer == 0) {
        Sounds().PlaySe(SE_CONFIRM);
        // "Yes" goes to the title; "no" or cancel returns to the menu.
        m_manager.nNextScene = SCENE_TITLE;
        GoToLeave();
        return;
    }
    if (answer == 1) Sounds().PlaySe(SE_CONFIRM);
    if (answer != -2) {
        GoTo(SM_MENU);
        return;
    }
    Draw();
    DrawChoices({MenuText(17, "タイトルへ戻る"), MenuText(18, "やっぱりやめる")}, m_question, 320, 320);
}

void cStoryMenuScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    const cSystemData& sys = SystemData();
    const cPlayRecord& rec = PlayRecord();
    cFont& font = SystemFont(1);
    // The whole back buffer is filled with palette entry 16 before the window is drawn.
    PalNumToRGB(back, 0, 0, back->width, back->height, 16);
    FontWindow(font, back, 1, 1, 638, 478);
    // The best total is shown only when the setting allows it and the total is above 0; its left
    // edge is 320 minus 8 dots per character counted by TextChars.
    if (sys.bStoryShowSum && rec.nBestSum > 0) {
        const std::string sum = MenuText(4, "トータルスコア") + " " + std::to_string(rec.nBestSum);
        FontDraw(font, back, 320 - TextChars(sum) * 8, 48, sum);
    }
    std::vector<std::string> texts;
    for (int item : m_items)
        texts.push_back(static_cast<size_t>(item) < sys.vStoryMenu.size() ? sys.vStoryMenu[size_t(item)].strText
                                                                          : std::string());
    // The menu cursor is drawn only on the menu step; -1 draws no cursor during the other steps.
    DrawChoices(texts, m_step == SM_MENU ? m_cursor : -1, 320, 96);
    if (m_step == SM_SAVE) DrawSlots();
}

void cStoryMenuScene::DrawSlots()
{
    cTitleSlots& slots = TitleSlots();
    cFont& font = SystemFont(1);
    DDSURFACEDATA* back = &Display().backBuffer;
    const int x = 140, y = 256, width = 360, row = 16;
    FontWindow(font, back, x, y, width, kSlotRows * row + 8);
    const int count = slots.Count();
    // Rows start at m_slotScroll and stop at the slot count; slot numbers are shown from 01.
    for (int r = 0; r < kSlotRows && m_slotScroll + r < count; ++r) {
        const int slot = m_slotScroll + r;
        const int ry = y + 4 + r * row;
        // The cursor's row is filled with palette entry 149 before its text is drawn.
        if (slot == m_slotCursor) PalNumToRGB(back, x + 2, ry, width - 4, row, 149);
        // A used slot shows its summary; otherwise a damaged slot shows its problem, and any other
        // slot shows dashes.
        const std::string line = slots.Used(slot)      ? slots.Summary(slot)
                                 : slots.Damaged(slot) ? slots.Problem(slot)
                                                       : std::string("----");
        FontDrawF(font, back, x + 8, ry, "%02d %s", slot + 1, line.c_str());
    }
}

}  // namespace ulv
