/*
 * Tests cMusicManager, which holds a file name and kind per BGM slot and plays a slot on a MIDI or
 * Ogg player for each channel. The fixture builds the manager on its own mixer with a synthesizer
 * factory that counts its calls and returns RecordingSynth, then writes a one-note MIDI file under
 * bgm. Covered here: slot kind from the extension, replaying the current slot, failures that leave
 * silence, Ogg volume and switching to MIDI, stage music ids, and the music on/off switch. Players
 * exist only after Initialise or after ApplyMusicSwitch(true).
 */
#include "AudioFixtures.h"
#include "audio/MusicManager.h"

#include <filesystem>

namespace ulv {
namespace {

using namespace test;

// HaveOgg copies this file into the test folder. Tests that need it skip when it is absent.
const char* const kRealOgg = "/usr/share/sounds/freedesktop/stereo/bell.oga";

struct MusicManagerTest : AudioReportTest {
    cMixer mixer{44100};
    std::unique_ptr<cMusicManager> music;
    int synthsMade = 0;

    void SetUp() override
    {
        AudioReportTest::SetUp();
        // Counting factory calls lets a test check that a single synthesizer serves every piece.
        music = std::make_unique<cMusicManager>(mixer, "", [this](int, std::string&) {
            ++synthsMade;
            return std::make_unique<RecordingSynth>();
        });
        Write("bgm/song.mid", Smf(0, 96, {Track().Ev(0, {0x90, 60, 1}).End(96)}));
    }
    void TearDown() override
    {
        music.reset();
        AudioReportTest::TearDown();
    }
    bool HaveOgg(const std::string& as)
    {
        std::error_code ec;
        std::filesystem::create_directories((dir.Path() / as).parent_path());
        // With an error_code, copy_file reports failure by returning false instead of throwing.
        return std::filesystem::copy_file(kRealOgg, dir.Path() / as, ec);
    }
};

TEST_F(MusicManagerTest, SlotFileKindComesFromTheExtension)
{
    struct Case {
        const char* file;
        int answer, kind;
        const char* midi;
        const char* ogg;
    };
    // Only all-lowercase or all-uppercase .mid and .ogg set a kind, and SetSlotFile returns 1. The
    // other entry then keeps its Stage default. Mixed case, or no extension at all (a dot in the
    // folder name does not count), returns 0, leaves the kind undetermined and puts the name in
    // both entries.
    const Case cases[] = {
        {"bgm\\a.mid", 1, cMusicManager::kMidi, "bgm\\a.mid", "bgm\\Stage.ogg"},
        {"bgm\\a.MID", 1, cMusicManager::kMidi, "bgm\\a.mid", "bgm\\Stage.ogg"},
        {"bgm\\a.ogg", 1, cMusicManager::kOgg, "bgm\\Stage.mid", "bgm\\a.ogg"},
        {"bgm\\a.OGG", 1, cMusicManager::kOgg, "bgm\\Stage.mid", "bgm\\a.OGG"},
        {"bgm\\a.Mid", 0, cMusicManager::kUndetermined, "bgm\\a.Mid", "bgm\\a.Mid"},
        {"bgm.d\\a", 0, cMusicManager::kUndetermined, "bgm.d\\a", "bgm.d\\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cMusicManager m(mixer);
        EXPECT_EQ(m.SetSlotFile(BGM_STAGE, c.file, 40), c.answer);
        EXPECT_EQ(m.SlotKind(BGM_STAGE), c.kind);
        EXPECT_EQ(m.MidiEntry(BGM_STAGE).fileName, c.midi);
        EXPECT_EQ(m.OggEntry(BGM_STAGE).fileName, c.ogg);
    }
}

TEST_F(MusicManagerTest, MidiSlotPlaysOnTheOwnPlayerAndTheSameSlotKeepsPlaying)
{
    music->Initialise();
    music->SetSlotFile(BGM_TITLE, "bgm\\song.mid", 100);
    ASSERT_TRUE(music->PlaySlot(0, BGM_TITLE, true, 0, false));
    EXPECT_EQ(music->State(0), cMusicManager::kPlayingMidi);
    EXPECT_EQ(music->CurrentSlot(), BGM_TITLE);
    cMidiStreamPlayer* first = music->MidiPlayer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State(), cMidiStreamPlayer::kPlaying);
    // Asking again for the slot already playing keeps the same player object.
    EXPECT_TRUE(music->PlaySlot(0, BGM_TITLE, true, 0, false));
    EXPECT_EQ(music->MidiPlayer(0), first);  // not restarted
    EXPECT_TRUE(music->PlaySlot(0, BGM_TITLE, true, 0, true));
    EXPECT_NE(music->MidiPlayer(0), nullptr);
    EXPECT_EQ(synthsMade, 1);  // one synthesizer for every piece
}

TEST_F(MusicManagerTest, UnplayableMusicLeavesSilenceAndTheNextRequestPlaysAgain)
{
    music->Initialise();
    music->SetSlotFile(BGM_WORLDMAP, "bgm\\missing.mid", 100);
    // A missing file fails the request, leaves the channel silent, clears the current slot and is
    // logged.
    EXPECT_FALSE(music->PlaySlot(0, BGM_WORLDMAP, true, 0, false));
    EXPECT_EQ(music->State(0), cMusicManager::kSilent);
    EXPECT_EQ(music->CurrentSlot(), -1);
    EXPECT_NE(Log().find("Midi bgm\\missing.mid Create ファイルが開けません"), std::string::npos);
    // A file without extension is tried as Ogg, then as MIDI, which wants
    // the extension "mid": neither plays.
    Write("bgm/noext", Smf(0, 96, {Track().End()}));
    music->SetSlotFile(BGM_WORLDMAP, "bgm\\noext", 100);
    EXPECT_FALSE(music->PlaySlot(0, BGM_WORLDMAP, true, 0, false));
    EXPECT_EQ(music->CurrentSlot(), -1);
}

TEST_F(MusicManagerTest, OggAndExtensionlessOggPlayAndEveryPieceSetsItsVolume)
{
    if (!HaveOgg("bgm/quiet.ogg") || !HaveOgg("bgm/loud")) GTEST_SKIP() << "sound-theme-freedesktop not installed";
    music->Initialise();
    music->SetSetup({{1, 2, 0, 0}, {true, true, false, false}, {{"", 100}, {"bgm\\quiet.ogg", 10}, {"bgm\\loud", 100}}});
    music->PlayBgm(BGM_TITLE, 0);
    EXPECT_EQ(music->State(0), cMusicManager::kPlayingOgg);
    ASSERT_NE(music->OggPlayer(0), nullptr);
    // The piece volume of 10 reaches the Ogg player as a linear 0.1.
    EXPECT_NEAR(music->OggPlayer(0)->Volume(), 0.1, 1e-6);
    // Slot 1: no extension, found as Ogg first; full volume again.
    music->PlayBgm(BGM_WORLDMAP, 0);
    // The slot stays undetermined even though it played as Ogg. The extension alone sets the kind.
    EXPECT_EQ(music->SlotKind(BGM_WORLDMAP), cMusicManager::kUndetermined);
    EXPECT_EQ(music->State(0), cMusicManager::kPlayingOgg);
    EXPECT_NEAR(music->OggPlayer(0)->Volume(), 1.0, 1e-6);
    EXPECT_TRUE(music->OggPlayer(0)->Playing());
    // A MIDI piece stops the Ogg player.
    music->SetSetup({{3, 0, 0, 0}, {true, false, false, false}, {{"", 100}, {}, {}, {"bgm\\song.mid", 100}}});
    music->PlayBgm(BGM_TITLE, 0);
    EXPECT_EQ(music->State(0), cMusicManager::kPlayingMidi);
    EXPECT_FALSE(music->OggPlayer(0)->Playing());
}

TEST_F(MusicManagerTest, StageMusicIdZeroStopsAndUnknownIdsAreIndexErrors)
{
    music->Initialise();
    music->SetSetup({{}, {}, {{"", 100}, {"bgm\\song.mid", 100}}});
    // The request's loop flag is kept for the stage music and played with.
    music->PlayBgm(BGM_STAGE, 1, false);
    ASSERT_NE(music->MidiPlayer(0), nullptr);
    EXPECT_EQ(music->MidiPlayer(0)->State(), cMidiStreamPlayer::kPlaying);
    EXPECT_FALSE(music->bStageLoop);
    EXPECT_FALSE(music->MidiPlayer(0)->Looping()) << "a jingle stops at its end";
    music->PlayBgm(BGM_STAGE, 1, true);
    EXPECT_TRUE(music->MidiPlayer(0)->Looping());
    music->PlayBgm(BGM_STAGE, 0);
    EXPECT_EQ(music->nStageMusicId, 0);
    EXPECT_EQ(music->MidiPlayer(0)->State(), cMidiStreamPlayer::kStopped);
    // Id 0 only stops the music, with no close request. Id 7 names no entry, so it is logged as an
    // index error and a close is requested.
    EXPECT_FALSE(TakeCloseRequest());
    music->PlayBgm(BGM_STAGE, 7);
    EXPECT_NE(Log().find("err V[7] ( 2 , "), std::string::npos) << Log();
    EXPECT_TRUE(TakeCloseRequest());
}

TEST_F(MusicManagerTest, MusicOffMeansNoPlayersAndTheSwitchFollowsTheOptions)
{
    music->SetSlotFile(BGM_TITLE, "bgm\\song.mid", 100);
    // Before Initialise, PlaySlot reports success yet creates neither player nor synthesizer.
    EXPECT_TRUE(music->PlaySlot(0, BGM_TITLE, true, 0, true));  // not initialised: nothing to do
    EXPECT_EQ(music->MidiPlayer(0), nullptr);
    EXPECT_EQ(synthsMade, 0);
    // ApplyMusicSwitch returns true only when it changes state. Turning music off tears the
    // players down again.
    EXPECT_FALSE(music->ApplyMusicSwitch(false));
    EXPECT_TRUE(music->ApplyMusicSwitch(true));
    EXPECT_TRUE(music->Initialised());
    EXPECT_TRUE(music->PlaySlot(0, BGM_TITLE, true, 0, true));
    EXPECT_NE(music->MidiPlayer(0), nullptr);
    EXPECT_FALSE(music->ApplyMusicSwitch(true));
    EXPECT_TRUE(music->ApplyMusicSwitch(false));
    EXPECT_FALSE(music->Initialised());
    EXPECT_EQ(music->MidiPlayer(0), nullptr);
}

}  // namespace
}  // namespace ulv
