/*
 * The options scene lists the option rows the project marks as shown, lets the player change them,
 * and saves the options when it leaves. Main drives three modes: an open name entry takes the
 * whole frame; otherwise Edit changes the chosen value with left and right; otherwise Choose moves
 * the cursor. Setting maps an item to its field in OptionData along with its range. Applied makes
 * volume and colour changes take effect at once. Leave runs the base fade, and after the switch it
 * restarts music if its switch changed and writes the option file.
 */
#include "modes/OptionScene.h"

#include "core/GamePaths.h"
#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/PlayerSettings.h"
#include "data/Record.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/GfxSettings.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/MenuCursor.h"
#include "input/InputSystem.h"
#include "modes/ModeFlow.h"

#include <algorithm>

namespace ulv {

namespace {

// Bits of wButton read as confirm and cancel.
constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kCursorPicture = 49;
constexpr int kRowsY = 96, kRowHeight = 16;

// Empty until SetMusicSwitchHandler is called; Leave checks it before calling.
std::function<void(bool)>& MusicSwitchHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

// Indexed by option item, and used when the project's label is missing or empty.
const char* const kFallbackLabels[kOptionItems] = {"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる",
                                                   "ウィンドウカラー"};
// Indexed by name mode 0..3; ValueText clamps the mode before using it.
const char* const kModeLabels[4] = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                    "自動登録（登録名固定）"};

void ApplyColorSet(int set)
{
    GfxSettings().nColorSet = set;
    DDSelectColorTheme(set, "bmp\\plt\\Palette.bmp");
}

}  // namespace

void SetMusicSwitchHandler(std::function<void(bool)> handler)
{
    MusicSwitchHandler() = std::move(handler);
}

void ApplySoundVolume(int step)
{
    cSoundTable& sounds = Sounds();
    const int volume = VolumeOfStep(step);
    // A sound that is not loaded (null) is skipped; every voice of a loaded sound gets the same
    // volume.
    for (size_t i = 0; i < sounds.Size(); ++i) {
        const cSoundTable::Sound* snd = sounds.SoundAt(static_cast<int>(i));
        if (!snd) continue;
        // The loudest step plays every sound at its own volume.
        const int v = volume != 0 ? volume : sounds.Definitions()[i].volume;
        for (size_t b = 0; b < snd->voices.size(); ++b) sounds.SetVolume(static_cast<int>(i), static_cast<int>(b), v, false);
    }
}

cOptionScene::cOptionScene(cSceneManager& manager) : cMenuScene(manager, SCENE_OPTION)
{
    SetSteps({static_cast<StepRoutine>(&cOptionScene::Enter), static_cast<StepRoutine>(&cOptionScene::Main),
              static_cast<StepRoutine>(&cOptionScene::Leave)});
}

void cOptionScene::Init()
{
    const cSystemData& sys = SystemData();
    // Scene music entry 3 belongs to the options. A missing entry gives id 0, and looping is on
    // unless the loop entry exists and is 0.
    m_manager.RequestBgm(sys.vSceneBgm.InRange(3) ? sys.vSceneBgm[3] : 0,
                         !sys.vSceneBgmLoop.InRange(3) || sys.vSceneBgmLoop[3] != 0, 3);
    // On a failed load the close has been asked for and m_items is left as it was, which is empty
    // on the first Init, so Choose returns early.
    if (!LoadScenePictures({SS_WINDOW, kCursorPicture})) return;
    m_cursor = 0;
    m_items.clear();
    // Only the first kOptionItems entries count. Hidden rows shift the rest up: with item 1
    // hidden, rows 0, 1 and 2 hold items 0, 2 and 3.
    for (size_t i = 0; i < sys.vOptionMenu.size() && i < size_t(kOptionItems); ++i)
        if (sys.vOptionMenu[i].bShown) m_items.push_back(static_cast<int>(i));
    // An empty list falls back to item 0 so the cursor has a row.
    if (m_items.empty()) m_items.push_back(0);
    // Kept so Leave can tell whether the music switch changed.
    m_musicBefore = OptionData().bMusic != 0 ? 1 : 0;
}

// Returns the field an item edits and its inclusive range, or nullptr for items with no number;
// Choose treats those as actions.
int32_t* cOptionScene::Setting(int item, int& minimum, int& maximum)
{
    cOptionData& o = OptionData();
    minimum = 0;
    switch (item) {
    case OPT_MUSIC: maximum = 1; return &o.bMusic;
    case OPT_VOLUME: maximum = 10; return &o.nSoundVolume;
    case OPT_NAME_MODE: maximum = 3; return &o.nNameMode;
    case OPT_COLOR_SET: maximum = kColorSets - 1; return &o.nColorSet;
    default: maximum = 0; return nullptr;
    }
}

void cOptionScene::Applied(int item)
{
    // The volume and the colours change at once, so the player hears and
    // sees the value being chosen.
    if (item == OPT_VOLUME) ApplySoundVolume(OptionData().nSoundVolume);
    if (item == OPT_COLOR_SET) ApplyColorSet(OptionData().nColorSet);
}

void cOptionScene::Main()
{
    if (m_nameEntry) {
        cInputDevice& dev = Input().Device(0);
        const cNameEntry::State st = m_nameEntry->Frame(dev.wDir, dev.wButton, &Input().Backend());
        // Done stores the name cut to kLength. Any state other than Open closes the entry, so an
        // entry that ends without Done keeps the old name.
        if (st == cNameEntry::State::Done) OptionData().strRankName = CutCp932(m_nameEntry->Name(), cNameEntry::kLength);
        if (st != cNameEntry::State::Open) m_nameEntry.reset();
        Draw();
        // The entry is drawn over the scene.
        if (m_nameEntry) m_nameEntry->Draw(&Display().backBuffer);
        return;
    }
    if (m_editing) Edit();
    else Choose();
    // When Choose has moved to the leave step, that step draws instead.
    if (m_step != 1) return;
    Draw();
}

void cOptionScene::Choose()
{
    cInputDevice& dev = Input().Device(0);
    const int count = static_cast<int>(m_items.size());
    if (count == 0) return;  // Init failed and the game is closing
    // WrapCursor wraps at both ends; the sound plays only when it reports a move.
    if (WrapCursor(dev.wDir, count, m_cursor)) Sounds().PlaySe(SE_CURSOR);
    if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        m_manager.nNextScene = SCENE_TITLE;
        GoToLeave();
        return;
    }
    if (!(dev.wButton & kConfirm)) return;
    Sounds().PlaySe(SE_CONFIRM);
    const int item = m_items[static_cast<size_t>(m_cursor)];
    int minimum = 0, maximum = 0;
    if (int32_t* value = Setting(item, minimum, maximum)) {
        *value = std::clamp(*value, minimum, maximum);
        m_before = *value;
        m_editing = true;
    } else if (item == OPT_RANK_NAME) {
        // The name entry opens holding the current ranking name.
        m_nameEntry = std::make_unique<cNameEntry>(OptionData().strRankName);
    } else {
        // Any other item, the back row, goes to the title the same way cancel does.
        m_manager.nNextScene = SCENE_TITLE;
        GoToLeave();
    }
}

void cOptionScene::Edit()
{
    cInputDevice& dev = Input().Device(0);
    const int item = m_items[static_cast<size_t>(m_cursor)];
    int minimum = 0, maximum = 0;
    int32_t* value = Setting(item, minimum, maximum);
    if (!value) {
        m_editing = false;
        return;
    }
    if (dev.wDir & (kDirLeft | kDirRight)) {
        const int32_t step = (dev.wDir & kDirRight) ? 1 : -1;
        *value = *value + step > maximum ? minimum : *value + step < minimum ? maximum : *value + step;
        Sounds().PlaySe(SE_CURSOR);
        Applied(item);
    }
    if (dev.wButton & kConfirm) {
        Sounds().PlaySe(SE_CONFIRM);
        m_editing = false;
    } else if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        // Cancel restores the value from before editing and re-applies it only if it differed,
        // undoing a live volume or colour change.
        const bool changed = *value != m_before;
        *value = m_before;
        if (changed) Applied(item);
        m_editing = false;
    }
}

void cOptionScene::Leave()
{
    cMenuScene::Leave();
    // The base Leave returns early during the fade, so nScene stays SCENE_OPTION until the fade
    // ends; m_left then lets the rest run only once.
    if (m_manager.nScene == SCENE_OPTION || m_left) return;
    m_left = true;
    cOptionData& options = OptionData();
    const bool musicOn = options.bMusic != 0;
    if (musicOn != (m_musicBefore != 0)) {
        if (auto& handler = MusicSwitchHandler()) handler(musicOn);
        // The title's music starts again (or stays stopped) with the switch.
        m_manager.nBgmId = 0;
        if (musicOn) {
            const cSystemData& sys = SystemData();
            m_manager.RequestBgm(sys.vSceneBgm.InRange(0) ? sys.vSceneBgm[0] : 0,
                                 !sys.vSceneBgmLoop.InRange(0) || sys.vSceneBgmLoop[0] != 0, 0);
        }
    }
    // A failed write sets m_writeFailed, plays the refusal sound and reports the error with the
    // disk-full note; the scene switch has already been made.
    if (!SaveRecordFile(options, paths::kOptionDat)) {
        m_writeFailed = true;
        Sounds().PlaySe(SE_REFUSED);
        ReportError("%s に保存できませんでした！%s", "user_data/Option.dat", DiskFullNote().c_str());
    }
}

std::string cOptionScene::ValueText(int item) const
{
    const cOptionData& o = OptionData();
    const cSystemData& sys = SystemData();
    switch (item) {
    case OPT_MUSIC: return o.bMusic ? std::string("ON") : std::string("OFF");
    case OPT_VOLUME: return std::to_string(o.nSoundVolume);
    case OPT_NAME_MODE: {
        // Clamped so kModeLabels is indexed within 0..3.
        const int mode = std::clamp(o.nNameMode, 0, 3);
        if (sys.vRankModeText.InRange(mode) && !sys.vRankModeText[static_cast<size_t>(mode)].empty())
            return sys.vRankModeText[static_cast<size_t>(mode)];
        return GameText(kModeLabels[mode]);
    }
    case OPT_RANK_NAME: return o.strRankName;
    // Two digits: set 3 shows as "03".
    case OPT_COLOR_SET: return Format("%02d", o.nColorSet);
    default: return {};
    }
}

void cOptionScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    const cSystemData& sys = SystemData();
    cFont& font = SystemFont(1);
    PalNumToRGB(back, 0, 0, back->width, back->height, 16);
    FontWindow(font, back, 1, 1, 638, 478);
    const std::string title =
        sys.vTitleMenu.InRange(MODE_OPTION) ? sys.vTitleMenu[MODE_OPTION].strText : GameText("オプション");
    // Centres the title at 16 dots per character: 6 characters start at x 272.
    FontDraw(font, back, 320 - TextChars(title) * 8, 32, title);
    for (size_t r = 0; r < m_items.size(); ++r) {
        const int item = m_items[r];
        const int y = kRowsY + static_cast<int>(r) * kRowHeight;
        std::string label = static_cast<size_t>(item) < sys.vOptionMenu.size() ? sys.vOptionMenu[size_t(item)].strText
                                                                                : std::string();
        // An empty or missing project label falls back to the built-in one for that item.
        if (label.empty()) label = GameText(kFallbackLabels[item]);
        FontDraw(font, back, 64, y, label);
        FontDraw(font, back, 208, y, ValueText(item), item == OPT_RANK_NAME);
    }
    if (m_items.empty()) return;
    // The row follows m_cursor. The mark at x 48 points at the row, and a second one at x 192
    // points at the value while it is being edited.
    const int y = kRowsY + m_cursor * kRowHeight;
    auto cursor = [&](int x) {
        // The 32×32 cursor picture is drawn at 16×16; without it, a font arrow is drawn instead.
        if (HasSystemPicture(kCursorPicture))
            DDBltStretch(back, x, y, 16, 16, SystemSurface(kCursorPicture), 0, 0, 32, 32, 1);
        else FontDraw(font, back, x, y, GameText("→"));
    };
    cursor(48);
    if (m_editing) cursor(192);
}

}  // namespace ulv
