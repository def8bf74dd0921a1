/*
 * Runs the challenge mode's stage select. StartChallengeGame() resets the play record for
 * challenge play and loads its saved progress. StartChallengeStage() loads one numbered stage and
 * sets the lives. cChallengeScene lists the selectable stages with cleared marks, best scores and
 * a ranking table. Its steps are Enter, Main and Leave: Init() restores the cursor and scroll from
 * the scene manager and mode state, and Main() reads device 0 each frame, moves the cursor, starts
 * a stage or returns to the title, then redraws.
 */
#include "modes/ChallengeScene.h"

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Report.h"
#include "audio/SoundTable.h"
#include "data/GameText.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "input/InputSystem.h"
#include "screens/RankingView.h"
#include "modes/FreePlay.h"
#include "modes/ModeFlow.h"
#include "modes/ModeState.h"

#include <algorithm>
#include <filesystem>

namespace ulv {

namespace {

// Button bits of device 0: bit 0 confirms and bit 1 cancels.
constexpr uint16_t kConfirm = 1, kCancel = 2;
constexpr int kCursorPicture = 49;  // bmp\Accessory.bmp, its first cell
constexpr int kMarkPicture = 43;    // bmp\Mark.bmp: the cleared mark is its fourth cell
constexpr int kListY = 160, kRowHeight = 32;
constexpr int kChallengeRankX = 352, kChallengeRankY = 104;

int ChallengeStages()
{
    // The system count is kept within 0..kMaxChallengeStages, so a negative value gives an empty
    // list and an oversized one is capped.
    return std::clamp(SystemData().nChallengeStages, 0, kMaxChallengeStages);
}

// The name of the challenge stage files ("cNN-1") without folder and
// extension: its rankings are kept under it.
std::string ChallengeKey(int number)
{
    return FileNameOnly(RemoveExtension(ModeStage(paths::kChallengePrefix, number, "stg4")));
}

void DrawCentred(cFont& font, DDSURFACEDATA* back, int y, const std::string& text)
{
    // Centres on a 640-pixel width with 16-pixel characters, e.g. 10 characters start at x 240.
    FontDraw(font, back, 320 - TextChars(text) * 8, y, text);
}

}  // namespace

void StartChallengeGame()
{
    cModeState& modes = ModeState();
    // In challenge play already, the record and its progress are left as they are.
    if (modes.nRecordKind == PLAYKIND_CHALLENGE) return;
    cPlayRecord& rec = PlayRecord();
    rec.ResetForNewGame(PLAYKIND_CHALLENGE);
    rec.nBestSum = 0;
    // One empty cleared/best pair per challenge stage, before LoadChallenge() may fill them from
    // the save.
    rec.vPair.assign(static_cast<size_t>(ChallengeStages()), cRecPair{});
    // No save yet is the start of the challenge; a damaged one is reported
    // and the challenge starts anew (the file stays until the next save).
    if (!LoadChallenge()) {
        std::error_code ec;
        // The error-code form keeps the check from throwing; an error counts as an absent file, so
        // no report is made.
        if (std::filesystem::exists(ResolvePath(paths::kChallengeDat), ec))
            Report("%s could not be read: the challenge starts anew", "user_data/challenge/Challenge.dat");
    }
    // The mode state is replaced as a whole, dropping every remembered value including
    // nChallengeTop, before the record kind is set.
    modes = cModeState{};
    modes.nRecordKind = PLAYKIND_CHALLENGE;
}

bool StartChallengeStage(int number)
{
    const std::string built = ModeStage(paths::kChallengePrefix, number, "stg4");
    const std::optional<std::string> file = ModeStageFile(built);
    // When no existing file is found for the built name, the stage is reported by that name and
    // refused.
    if (!file) {
        ReportError("ステージファイル %s が読み込めません！", Cp932ToUtf8(built).c_str());
        return false;
    }
    if (!LoadModeStage(*file)) return false;
    cPlayRecord& rec = PlayRecord();
    rec.strStageBase = RemoveExtension(*file);
    rec.nMapStageNo = number;
    // The challenge number goes to nMapStageNo, while nStageNo restarts at 1 within it.
    rec.nStageNo = 1;
    // A challenge stage starts its own run: nothing is carried into it.
    rec.bCarried = 0;
    rec.bStartPos = 0;
    const cSystemData& sys = SystemData();
    // InRange guards a system table shorter than the play kinds: a missing infinite-lives flag
    // counts as off, and a missing initial count as 0.
    if (sys.vLivesInfinite.InRange(PLAYKIND_CHALLENGE) && sys.vLivesInfinite[PLAYKIND_CHALLENGE]) {
        rec.nLivesInit = rec.nLives = kUnlimitedLives;
    } else {
        rec.nLivesInit = sys.vLivesInit.InRange(PLAYKIND_CHALLENGE) ? sys.vLivesInit[PLAYKIND_CHALLENGE] : 0;
        // nLives is set one below nLivesInit, e.g. nLivesInit 3 gives nLives 2.
        rec.nLives = rec.nLivesInit - 1;
    }
    return true;
}

int SelectableChallengeStages()
{
    const int stages = ChallengeStages();
    // With the free flag, every stage is selectable. Otherwise the opened count is clamped to
    // 1..stages: nChallengeOpen 0 of 10 stages still offers stage 1, and 12 offers 10.
    if (SystemData().bChallengeFree || stages == 0) return stages;
    return std::clamp(PlayRecord().nChallengeOpen, 1, stages);
}

cChallengeScene::cChallengeScene(cSceneManager& manager) : cMenuScene(manager, SCENE_CHALLENGE)
{
    SetSteps({static_cast<StepRoutine>(&cChallengeScene::Enter), static_cast<StepRoutine>(&cChallengeScene::Main),
              static_cast<StepRoutine>(&cChallengeScene::Leave)});
}

int cChallengeScene::VisibleRows() const
{
    // Rows from m_top to the last selectable stage, at most kRows, e.g. 12 selectable stages and
    // m_top 8 leave 4 rows when kRows is larger.
    return std::clamp(m_selectable - m_top, 0, kRows);
}

void cChallengeScene::Init()
{
    const cSystemData& sys = SystemData();
    // Entry 2 of the scene BGM tables belongs to this scene; a missing loop flag means the music
    // loops.
    m_manager.RequestBgm(sys.vSceneBgm.InRange(2) ? sys.vSceneBgm[2] : 0,
                         !sys.vSceneBgmLoop.InRange(2) || sys.vSceneBgmLoop[2] != 0, 2);
    // If the pictures fail to load, nothing below runs.
    if (!LoadScenePictures({SS_WINDOW, kCursorPicture, kMarkPicture})) return;
    m_selectable = SelectableChallengeStages();
    // The cursor remembered by the manager is kept inside the selectable stages, and is 0 when
    // there are none.
    m_cursor = std::clamp(m_manager.nChallengeStage, 0, std::max(m_selectable - 1, 0));
    // The saved scroll is clamped so the cursor row is visible: with kRows 5, cursor 9 allows
    // m_top 5..9.
    m_top = std::clamp(ModeState().nChallengeTop, std::max(m_cursor - kRows + 1, 0), m_cursor);
    m_rankView.Reset(PLAYKIND_CHALLENGE);
    PrepareCursorStage();
}

void cChallengeScene::PrepareCursorStage()
{
    // Rankings are keyed by the file name of the cursor's 1-based stage; with none recorded, or no
    // stages, an empty ranking is shown.
    m_ranking = RankingsRecorded(PLAYKIND_CHALLENGE) && m_selectable > 0
                    ? LoadRanking(PLAYKIND_CHALLENGE, ChallengeKey(m_cursor + 1))
                    : cRanking{};
}

void cChallengeScene::Main()
{
    cInputDevice& dev = Input().Device(0);
    // These are the buttons newly down this frame, used by the ranking view; the confirm and
    // cancel tests below use the held word.
    const uint16_t pressed = static_cast<uint16_t>(dev.wButton & ~m_prevButtons);
    m_prevButtons = dev.wButton;
    // One step per frame while up or down is set, with up taking precedence when both are; the
    // cursor stops at the ends instead of wrapping.
    if (m_selectable > 0 && (dev.wDir & (kDirUp | kDirDown))) {
        const int to = std::clamp(m_cursor + ((dev.wDir & kDirUp) ? -1 : 1), 0, m_selectable - 1);
        if (to != m_cursor) {
            m_cursor = to;
            // Same scroll rule as Init(): m_top moves only as far as needed to keep the cursor row
            // visible.
            m_top = std::clamp(m_top, std::max(m_cursor - kRows + 1, 0), m_cursor);
            Sounds().PlaySe(SE_CURSOR);
            PrepareCursorStage();
        }
    }
    if (dev.wButton & kConfirm) {
        // StartChallengeStage() takes the 1-based number, so cursor 0 loads stage 1; no stages or
        // a failed load plays the refusal sound.
        if (m_selectable <= 0 || !StartChallengeStage(m_cursor + 1)) {
            Sounds().PlaySe(SE_REFUSED);
        } else {
            Sounds().PlaySe(SE_CONFIRM);
            // The cursor and scroll are stored before leaving, so Init() restores them on return.
            m_manager.nChallengeStage = m_cursor;
            m_manager.bChallengeSeq = 1;
            ModeState().nChallengeTop = m_top;
            m_manager.nNextScene = SCENE_PLAY;
            GoToLeave();
            return;
        }
    } else if (dev.wButton & kCancel) {
        Sounds().PlaySe(SE_CANCEL);
        m_manager.nChallengeStage = m_cursor;
        ModeState().nChallengeTop = m_top;
        m_manager.nNextScene = SCENE_TITLE;
        GoToLeave();
        return;
    }
    // The ranking view steps only while the scene stays, and it receives the edge-triggered
    // buttons.
    m_rankView.Step(pressed, PLAYKIND_CHALLENGE);
    Draw();
    if (m_selectable > 0) {
        DDSURFACEDATA* back = &Display().backBuffer;
        // The cursor row is relative to the scroll: 32 pixels per row from y 160.
        const int y = kListY + (m_cursor - m_top) * kRowHeight;
        // When the cursor picture is not loaded, a text arrow is drawn instead.
        if (HasSystemPicture(kCursorPicture)) DDBlt(back, 32, y, 32, 32, SystemSurface(kCursorPicture), 0, 0, 1);
        else FontDraw(SystemFont(2), back, 34, y, GameText("→"));
    }
}

void cChallengeScene::Draw()
{
    DDSURFACEDATA* back = &Display().backBuffer;
    const cSystemData& sys = SystemData();
    const cPlayRecord& rec = PlayRecord();
    cFont& font = SystemFont(1);
    PalNumToRGB(back, 0, 0, back->width, back->height, 16);
    FontWindow(font, back, 1, 1, 638, 478);
    const std::string title =
        sys.vTitleMenu.InRange(MODE_CHALLENGE) ? sys.vTitleMenu[MODE_CHALLENGE].strText : GameText("チャレンジ");
    DrawCentred(font, back, 32, title);
    if (sys.bChallengeShowSum && rec.nBestSum > 0)
        DrawCentred(font, back, 88, MenuText(4, "トータルスコア") + " " + std::to_string(rec.nBestSum));
    // The best-score heading and column give way to the ranking table while it is shown.
    if (!m_rankView.shown && sys.bChallengeShowBest) FontDraw(font, back, 32, 128, MenuText(3, "ハイスコア"));
    const std::string label = MenuText(0, "ワールド");
    for (int row = 0; row < VisibleRows(); ++row) {
        const int stage = m_top + row + 1;
        const int y = kListY + row * kRowHeight;
        const std::string text = label + std::to_string(stage);
        FontDraw(font, back, 64, y + 8, text);
        const size_t pair = static_cast<size_t>(stage - 1);
        // A stage without a record pair counts as not cleared and shows no best score.
        const bool cleared = pair < rec.vPair.size() && rec.vPair[pair].nCleared;
        // The mark sits right after the label text, 16 pixels per character from x 64.
        const int markX = 64 + TextChars(text) * 16;
        if (cleared) {
            // Source x 96 is the fourth 32-pixel cell of the mark picture.
            if (HasSystemPicture(kMarkPicture)) DDBlt(back, markX, y, 32, 32, SystemSurface(kMarkPicture), 96, 0, 1);
            else FontDraw(font, back, markX + 8, y + 8, GameText("★"));
        }
        if (sys.bChallengeShowBest && !m_rankView.shown && pair < rec.vPair.size())
            FontDraw(font, back, TextChars(label) * 32 + 192, y + 8, std::to_string(rec.vPair[pair].nBestScore));
    }
    if (m_rankView.shown && m_selectable > 0) {
        // The view's kind is clamped to a valid table index before it indexes vTable.
        const size_t k = static_cast<size_t>(std::clamp(m_rankView.kind, 0, kRankTables - 1));
        DrawRankTable(back, kChallengeRankX, kChallengeRankY, m_ranking.vTable[k], static_cast<int>(k), -1);
    }
}

}  // namespace ulv
