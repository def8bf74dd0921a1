// The play scene and replays: every attempt of a played stage starts a new
// recording (the last one is kept as the previous attempt) and feeds it the
// frame's input words; F1 and F2 save the current or the previous attempt
// through the in-game save chooser. In replay playback the attempt takes
// its stage, start state and seed from the replay and its input from the
// recording, and starts again when the replay is over.
#include "stage/PlayReplay.h"

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "core/Report.h"
#include "core/SceneManager.h"
#include "audio/SoundTable.h"
#include "data/PlayRecord.h"
#include "data/Record.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/SystemIni.h"
#include "input/InputSystem.h"
#include "input/Replay.h"
#include "screens/ReplayChooser.h"
#include "stage/PlayScene.h"

#include <ctime>
#include <filesystem>

namespace ulv {

namespace {

constexpr int kVkF1 = 0x70, kVkF2 = 0x71;
// The buzzer of a recording too short to save sounds at most this often.
constexpr int32_t kRefusedFrames = 60;

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

bool RecordingOn()
{
    return SystemData().bReplay != 0;
}

}  // namespace

const char* ReplayOutcomeName(int outcome)
{
    switch (outcome) {
    case REPLAY_CLEARED: return "cleared";
    case REPLAY_FAILED: return "failed";
    default: return "ended";
    }
}

std::function<bool(const cPlayScene&, int)>& ReplayEndHook()
{
    static std::function<bool(const cPlayScene&, int)> hook;
    return hook;
}

bool cPlayScene::Replaying() const
{
    return m_manager.nPlayKind == PLAY_REPLAY;
}

bool cPlayScene::BeginAttempt(uint32_t clockSeed)
{
    cReplayStore& store = Replays();
    if (Replaying()) {
        const cReplayFile* replay = store.Playback();
        if (!replay) {
            Report("replay play without a replay: nothing to play");
            PostClose();
            return false;
        }
        // A fresh copy each time: play changes the stage record (scroll
        // speeds) and the play record.
        CurrentStage() = replay->stage;
        if (replay->bSnapshot) PlayRecord() = replay->snapshot;
        else PlayRecord().ResetForNewGame(PLAY_REPLAY);
        store.PlaybackRecording()->Rewind();
        dwSeed = replay->recording.dwSeed;
    } else {
        dwSeed = clockSeed;
        if (RecordingOn()) store.StartAttempt(CurrentStage(), PlayRecord(), dwSeed);
    }
    GameRandom().Seed(dwSeed);
    return true;
}

bool cPlayScene::TakeAttemptInput(cInputDevice& dev)
{
    if (!Replaying()) {
        // After a choice in a menu the buttons stay released until they are.
        if (m_waitRelease) {
            if (dev.wButton == 0) m_waitRelease = false;
            else dev.ClearButtons();
        }
        if (RecordingOn()) Replays().RecordFrame(dev.wDir, dev.wButton);
        return true;
    }
    uint16_t dir = 0, buttons = 0;
    cReplayRecording* rec = Replays().PlaybackRecording();
    if (rec && rec->PlayBackFrame(dir, buttons)) {
        dev.SetWords(dir, buttons);
        return true;
    }
    dev.SetWords(0, 0);
    if (FinishReplay(REPLAY_ENDED)) return false;
    RollBack(true);
    if (SetStage(true, true)) GoToState(PS_CAPTION);
    return false;
}

bool cPlayScene::FinishReplay(int outcome)
{
    auto& hook = ReplayEndHook();
    return hook && hook(*this, outcome);
}

void cPlayScene::StageClearedForReplays()
{
    if (Replaying()) {
        FinishReplay(REPLAY_CLEARED);
        return;
    }
    // A run asked to record the attempt that clears the stage (--record).
    cReplayStore& store = Replays();
    if (store.strRecordTo.empty() || store.bRecordWritten || !RecordingOn()) return;
    store.bRecordWritten = true;
    if (store.Save(0, store.strRecordTo)) {
        Report("replay %s written", store.strRecordTo.c_str());
        return;
    }
    store.bRecordFailed = true;
    Report("replay %s could not be written: %s", store.strRecordTo.c_str(), WriteErrorText(LastWriteError()).c_str());
    ReportError("%s を書き込めません！%s", store.strRecordTo.c_str(), DiskFullNote().c_str());
}

bool cPlayScene::ReplaySaveKeys()
{
    if (m_replayChooser) {
        ReplayChooserFrame();
        return true;
    }
    if (Replaying() || !RecordingOn()) return false;
    if (m_replayCountdown > 0) --m_replayCountdown;
    const InputBackend& keys = Input().Backend();
    const bool f1 = keys.KeyDown(kVkF1), f2 = keys.KeyDown(kVkF2);
    const bool pressed = (f1 || f2) && !m_replayKeyHeld;
    m_replayKeyHeld = f1 || f2;
    if (!pressed) return false;
    // F1 the attempt being played, F2 the one before; F1 wins.
    const int which = f1 ? 0 : 1;
    const cReplayAttempt& attempt = Replays().Attempt(which);
    if (attempt.recording.vDirValue.size() < 2) {
        if (m_replayCountdown <= 0) {
            PlaySound(SE_REFUSED);
            m_replayCountdown = kRefusedFrames;
        }
        return false;
    }
    PlaySound(SE_CONFIRM);
    m_replayWhich = which;
    const cReplayChallenge challenge{m_manager.nChallengeStage, PlayRecord().nStageNo};
    auto exists = [](const std::string& cp932) {
        std::error_code ec;
        return std::filesystem::exists(ResolvePath(cp932), ec);
    };
    const std::string name = DefaultReplayName(attempt.strStagePath,
                                               m_manager.nPlayKind == PLAY_CHALLENGE ? &challenge : nullptr, LocalNow(),
                                               exists);
    m_replayChooser = std::make_unique<cReplayChooser>(cReplayChooser::Mode::Save, ResolvePath(kReplayFolder),
                                                       Cp932ToUtf8(FileNameOnly(RemoveExtension(name))), EnglishTexts());
    DrawStage();
    if (!Process().bHeadless) m_replayChooser->Draw();
    return true;
}

void cPlayScene::ReplayChooserFrame()
{
    cInputDevice& dev = Input().Device(0);
    dev.ApplyRepeat();
    dev.PressOnce(0x03);
    const cReplayChooser::State state = m_replayChooser->Frame(dev.wDir, dev.wButton, Input().Backend());
    if (state == cReplayChooser::State::Chosen) {
        const std::filesystem::path path = m_replayChooser->Chosen();
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (Replays().Save(m_replayWhich, path.string())) {
            Report("replay %s saved", path.string().c_str());
            m_replayChooser.reset();
        } else {
            // The player stays in the chooser: another name or folder may do.
            const std::string file = path.filename().string();
            Report("replay %s could not be written: %s", path.string().c_str(),
                   WriteErrorText(LastWriteError()).c_str());
            ReportError(EnglishTexts() ? "The replay file %s could not be written (%s)." : "リプレイファイル %s を保存できません！%s",
                        path.string().c_str(),
                        EnglishTexts() ? WriteErrorText(LastWriteError()).c_str() : DiskFullNote().c_str());
            PlaySound(SE_REFUSED);
            m_replayChooser->SetMessage(Utf8ToCp932(Format(EnglishTexts() ? "%s could not be written" : "%s を保存できません！",
                                                           file.c_str())));
            m_replayChooser->Reopen();
        }
    } else if (state == cReplayChooser::State::Cancelled) {
        m_replayChooser.reset();
    }
    if (!m_replayChooser) {
        // Back to play: the buttons that chose count only once released.
        m_waitRelease = true;
        m_replayKeyHeld = true;
    }
    DrawStage();
    if (m_replayChooser && !Process().bHeadless) m_replayChooser->Draw();
}

}  // namespace ulv
