/*
 * Runs cSoundTable against a real cMixer at 22050 Hz. Each test writes wave files through the
 * fixture, then builds the table from system and database file lists, creates it and loads it at a
 * volume step. It then plays sounds and checks the first samples of interleaved stereo floats
 * rendered by the mixer. Log and TakeCloseRequest show what the table reported along the way.
 */
#include "AudioFixtures.h"
#include "audio/SoundTable.h"

namespace ulv {
namespace {

using namespace test;

struct SoundTableTest : AudioReportTest {
    cMixer mixer{22050};
    cSoundTable table;
    // Build, Create and LoadAll must run in this order, and the ASSERT returns only from Load, not
    // from the calling test.
    void Load(SoundTableInput in, int step = 10)
    {
        table.Build(in);
        ASSERT_TRUE(table.Create(mixer));
        table.LoadAll(VolumeOfStep(step));
    }
    std::vector<float> Render(int frames)
    {
        // Two floats per frame, left then right, so left sample n is out[2 * n].
        std::vector<float> out(2 * static_cast<size_t>(frames));
        mixer.RenderFloat(out.data(), frames);
        return out;
    }
    void TearDown() override
    {
        table.Release();
        AudioReportTest::TearDown();
    }
};

SoundTableInput SystemSounds(const std::string& file)
{
    SoundTableInput in;
    in.systemFiles.assign(kSystemSounds, file);
    return in;
}

TEST_F(SoundTableTest, TableHasTheSystemSoundsEvenWithoutDatabaseSounds)
{
    struct Case {
        size_t databaseEntries;
        size_t size;
    };
    // Sixteen system slots come first and database entry n sits at 16 + n. At least one database
    // slot is always kept, so 0 and 1 entries both give 17, while 10 entries give 26.
    for (Case c : {Case{0, 17}, Case{1, 17}, Case{2, 18}, Case{10, 26}}) {
        SoundTableInput in;
        in.databaseFiles.assign(c.databaseEntries, "wav\\db.wav");
        table.Build(in);
        EXPECT_EQ(table.Size(), c.size);
        if (c.databaseEntries > 1) {
            EXPECT_EQ(table.Definitions()[17].fileName, "wav\\db.wav");
        }
        EXPECT_EQ(table.Definitions()[16].fileName, "");  // database entry 0 has no sound
    }
}

TEST_F(SoundTableTest, SystemAndDatabaseSoundsLoadAndPlayByIndex)
{
    Write("wav/sys.wav", PcmWave(1, 22050, 8, 100, 0x4000));
    Write("wav/db.wav", PcmWave(2, 44100, 16, 100, -0x4000));
    SoundTableInput in = SystemSounds("wav\\sys.wav");
    in.databaseFiles = {"", "wav\\DB.WAV"};  // found case-insensitively
    Load(in);
    EXPECT_TRUE(table.Loaded(16));
    ASSERT_TRUE(table.Loaded(17));
    table.PlayDatabaseSe(1);  // index 17
    std::vector<float> out = Render(10);
    // The database file is stereo -0x4000 at 44100 Hz; at the 22050 Hz mixer its first rendered
    // sample is -0x4000 / 32768 = -0.5.
    EXPECT_NEAR(out[0], -0.5f, 1e-3);
    table.PlayDatabaseSe(0);  // nothing
    EXPECT_EQ(Log(), "");
}

TEST_F(SoundTableTest, PlayingAgainRestartsTheSound)
{
    // A ramp, so the position shows in the sample value.
    Bytes data;
    for (int i = 0; i < 1000; ++i) Le16(data, static_cast<uint16_t>(i * 16));
    Bytes chunks;
    Chunk(chunks, "fmt ", FmtChunk(1, 1, 22050, 16));
    Chunk(chunks, "data", data);
    Write("ramp.wav", Riff(chunks));
    Load(SystemSounds("ramp.wav"));
    // Each replay must start again at sample 0 and reach 299 * 16 after 299 frames, and it reuses
    // the one voice instead of adding another.
    for (int frame = 0; frame < 3; ++frame) {
        table.PlaySe(SE_HIT);
        std::vector<float> out = Render(300);
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_NEAR(out[2 * 299], 299 * 16 / 32768.0f, 1e-6);
    }
    EXPECT_EQ(table.SoundAt(SE_HIT)->voices.size(), 1u);
}

TEST_F(SoundTableTest, IndexOutsideTheTableIsAnIndexErrorAndPlaysSoundZero)
{
    Write("a.wav", PcmWave(1, 22050, 16, 100, 0x2000));
    SoundTableInput in;
    in.systemFiles = {"a.wav"};
    Load(in);
    table.PlaySe(40);
    // The message gives the bad index, the table size 17 and the size of one Sound. The error also
    // asks to close, and sound zero (0x2000, so 0.25) plays in place of index 40.
    EXPECT_EQ(Log(), "err V[40] ( 17 , " + std::to_string(sizeof(cSoundTable::Sound)) + " )\n");
    EXPECT_TRUE(TakeCloseRequest());
    EXPECT_NEAR(Render(4)[0], 0.25f, 1e-4);
}

TEST_F(SoundTableTest, VolumeStepsAttenuateEverySound)
{
    Write("a.wav", PcmWave(1, 22050, 16, 100, 0x4000));
    struct Case {
        int step;
        float gain;
    };
    // Volume is in hundredths of a decibel: step 5 gives -500, a gain of 10^(-500/2000) ≈ 0.5623,
    // and step 1 gives about 0.0316. Steps 0 and below are silent, and steps past 10 stay at full
    // gain.
    for (Case c : {Case{10, 1.0f}, Case{5, 0.5623413f}, Case{1, 0.0316228f}, Case{0, 0.0f}, Case{-3, 0.0f},
                   Case{14, 1.0f}}) {
        SCOPED_TRACE(c.step);
        Load(SystemSounds("a.wav"), c.step);
        table.PlaySe(SE_CURSOR);
        EXPECT_NEAR(Render(4)[0], 0.5f * c.gain, 1e-5);
        table.Release();
    }
    EXPECT_EQ(VolumeOfStep(0), -10000);
    EXPECT_EQ(VolumeOfStep(7), -150);
}

TEST_F(SoundTableTest, BadSoundsStaySilentWithTheirMessages)
{
    Bytes adpcm;
    Chunk(adpcm, "fmt ", FmtChunk(2, 1, 22050, 4, 32));
    Chunk(adpcm, "data", Bytes(64, 0));
    Write("wav/adpcm.wav", Riff(adpcm));
    SoundTableInput in;
    in.systemFiles = {"wav\\missing.wav", "wav\\adpcm.wav", "..\\..\\etc\\passwd"};
    Load(in);
    EXPECT_FALSE(table.Loaded(0));
    EXPECT_FALSE(table.Loaded(1));
    EXPECT_FALSE(table.Loaded(2));
    std::string log = Log();
    EXPECT_NE(log.find("wav\\missing.wav の読み込みに失敗しました！\n"), std::string::npos) << log;
    EXPECT_NE(log.find("wav\\adpcm.wav の読み込みに失敗しました…\nPCM形式以外の形式です。"), std::string::npos) << log;
    EXPECT_NE(log.find("..\\..\\etc\\passwd : the path leaves the game folder"), std::string::npos) << log;
    // An unloaded but valid index plays nothing and, unlike a bad index, asks for no close.
    table.PlaySe(0);  // silent, and no error
    EXPECT_FALSE(TakeCloseRequest());
}

TEST_F(SoundTableTest, CursorSoundFollowsTheChosenAxes)
{
    Write("a.wav", PcmWave(1, 22050, 16, 100, 0x4000));
    Load(SystemSounds("a.wav"));
    struct Case {
        int word, which;
        bool plays;
    };
    // which 1 answers bits 1 and 2 but not 4, which 2 answers 8 but not 1, and which 3 answers 4
    // but not 0.
    for (Case c : {Case{1, 1, true}, Case{2, 1, true}, Case{4, 1, false}, Case{8, 2, true}, Case{1, 2, false},
                   Case{4, 3, true}, Case{0, 3, false}}) {
        table.MenuCursorSound(c.word, c.which, SE_CURSOR);
        EXPECT_EQ(Render(4)[0] != 0.0f, c.plays) << c.word << " " << c.which;
        mixer.Stop(table.SoundAt(0)->voices[0]);
    }
}

TEST_F(SoundTableTest, VolumeOfOneCopyIsClampedAndMayBeRelative)
{
    Write("a.wav", PcmWave(1, 22050, 16, 100, 0x4000));
    Load(SystemSounds("a.wav"), 5);
    int voice = table.SoundAt(3)->voices[0];
    EXPECT_EQ(mixer.Volume(voice), -500);
    // Relative: -500 + -600 = -1100. Absolute values are clamped into -10000..0.
    table.SetVolume(3, 0, -600, true);
    EXPECT_EQ(mixer.Volume(voice), -1100);
    table.SetVolume(3, 0, -20000, false);
    EXPECT_EQ(mixer.Volume(voice), -10000);
    table.SetVolume(3, 0, 10, false);
    EXPECT_EQ(mixer.Volume(voice), 0);
}

}  // namespace
}  // namespace ulv
