// The media tools of ulvoran-data, run as a program; what they write is read
// back with the player's own decoders.
#include "TestGameData.h"
#include "audio/MidiFile.h"
#include "audio/WaveFile.h"
#include "gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace ulv {
namespace {

// Each test gets its own temporary directory in which to run the tool. err holds the stderr of the
// last Run.
struct MediaTools : ::testing::Test {
    test::TempDir dir;
    std::string err;

    int Run(const std::string& args)
    {
        // The shell moves into the directory first, so relative file names in args resolve there.
        // stdout goes to out.txt and stderr to err.txt.
        std::string cmd = "cd '" + dir.Path().string() + "' && '" ULVORAN_DATA_TOOL "' " + args + " > out.txt 2> err.txt";
        int status = std::system(cmd.c_str());
        err = test::ReadText(dir.Path() / "err.txt");
        // The exit code when the tool ended normally, and -1 when it ended some other way, such as
        // by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        test::WriteBytes(dir.Path() / name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> Bytes(const std::string& name)
    {
        // Reads the file back as raw bytes, through the same text reader.
        std::string s = test::ReadText(dir.Path() / name);
        return {s.begin(), s.end()};
    }
    std::string Path(const std::string& name) { return (dir.Path() / name).string(); }
};

TEST_F(MediaTools, ThePalettePictureHoldsEveryEntryWhereScreensReadIt)
{
    ASSERT_EQ(Run("palette Palette.bmp"), 0) << err;
    cBitmap bm;
    std::string error;
    ASSERT_TRUE(LoadBmpFile(Path("Palette.bmp"), bm, error)) << error;
    EXPECT_EQ(bm.bitCount, 8);
    ASSERT_EQ(bm.colors.size(), 256u);
    EXPECT_EQ(bm.index[0], 0);  // the transparent colour, top left
    EXPECT_EQ(bm.colors[0], (PalEntry{255, 0, 255, 0}));
    // Entry k sits at row 8 + k / 16, column k % 16. For example, k 17 is at row 9, column 1.
    for (int k : {0, 17, 200, 255}) EXPECT_EQ(bm.index[size_t((8 + k / 16) * bm.width + k % 16)], k);
}

TEST_F(MediaTools, TextArtDrawsOnThePaletteWithOddWidthsPadded)
{
    ASSERT_EQ(Run("palette Palette.bmp"), 0) << err;
    // The rect covers (1..2, 1..2). The '#' after "key" is the keyed character, not a comment, and
    // the art block starts at (4, 0).
    WriteText("a.art", "size 7 5   # odd width: rows are padded\n"
                       "fill 3\n"
                       "rect 1 1 2 2 200\n"
                       "key # 241\n"
                       "art 4 0\n"
                       ".#\n"
                       "##\n"
                       "end\n");
    ASSERT_EQ(Run("art a.art Palette.bmp a.bmp"), 0) << err;
    cBitmap bm;
    std::string error;
    ASSERT_TRUE(LoadBmpFile(Path("a.bmp"), bm, error)) << error;
    ASSERT_EQ(bm.width, 7);
    ASSERT_EQ(bm.height, 5);
    // Indexes rows at the picture's width of 7, so the test expects the decoder to drop the file's
    // row padding.
    auto at = [&](int x, int y) { return bm.index[size_t(y * 7 + x)]; };
    EXPECT_EQ(at(0, 0), 3);
    EXPECT_EQ(at(1, 1), 200);
    EXPECT_EQ(at(2, 2), 200);
    EXPECT_EQ(at(3, 3), 3);
    EXPECT_EQ(at(4, 0), 3);  // '.' leaves the canvas
    EXPECT_EQ(at(5, 0), 241);
    EXPECT_EQ(at(4, 1), 241);
}

TEST_F(MediaTools, BadScriptsNameTheLineAndWriteNothing)
{
    struct Case {
        const char* tool;
        const char* script;
        const char* message;
    };
    // Each failing script must exit with status 1, put the message on stderr and leave no output
    // file.
    const Case cases[] = {
        {"art", "fill 3\n", "line 1: the first command must be size"},
        {"art", "size 4 4\nrect 0 0 2 x 1\n", "line 2: 'x' is not a number"},
        {"art", "size 4 4\nrect 0 0 2 2 256\n", "line 2: colour 256"},
        {"art", "size 4 4\nart 0 0\nab\n", "no key for 'a'"},
        {"art", "size 4 4\nart 0 0\n", "art block without end"},
        {"art", "size 99999 4\n", "line 1: size out of range"},
        {"sound", "tone sine 440 440 20000 0.5\n", "line 1: length"},
        {"sound", "tone organ 440 440 100 0.5\n", "line 1: the wave must be"},
        {"sound", "rest 100\n", "the script makes no sound"},
        {"notes", "track a\nc4/3\n", "line 2: 'c4/3': the length must be"},
        {"notes", "track a\nh4/4\n", "line 2: 'h4' is not a pitch"},
        {"notes", "c4/4\n", "line 1: notes and settings belong to a track"},
        {"notes", "track a\nrepeat 2\nc4/4\n", "line 2: repeat without endrepeat"},
        {"notes", "track a\nrepeat 999\nrepeat 999\nrepeat 999\nc4/1\nendrepeat\nendrepeat\nendrepeat\n",
         "longer than 2000 bars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WriteText("in.txt", c.script);
        std::string tool = c.tool;
        // The art tool alone takes the palette picture as an extra argument, so a palette is
        // written before each art case.
        std::string args = tool == "art" ? "art in.txt Palette.bmp out.bin" : tool + " in.txt out.bin";
        if (tool == "art") {
            ASSERT_EQ(Run("palette Palette.bmp"), 0);
        }
        EXPECT_EQ(Run(args), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.bin"));
    }
}

TEST_F(MediaTools, TheWorkOfAScriptIsBoundedByWhatItMakes)
{
    auto repeated = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string tool, script, message;  // an empty message: the script is made, and quickly
    };
    // The dots case fails after 42 lines of 100000 dots each, because 4200000 exceeds the 4195328
    // pixels that a 4 x 4 canvas allows.
    const Case cases[] = {
        // Shapes far larger than the canvas are clipped to it.
        {"art", "size 64 64\nellipse 32 32 100000 100000 1\nring 0 0 100000 2 50000\nline -100000 0 100000 63 3 9\n", ""},
        {"art", "size 4 4\nnoise 1 0 0 100000 100000 1 2\n", "line 2: the script draws more than 64 times the canvas"},
        {"art", "size 4 4\ndots 1 100000 0 0 4 4 1 2\n" + repeated("dots 1 100000 0 0 4 4 1 2\n", 60),
         "the script draws more than 64 times the canvas"},
        {"sound", "rate 8000\n" + repeated("tone sine 440 440 10000 0.5\nat 0\n", 10),
         "line 18: the voices render more than 8 times ten seconds of sound"},
        {"notes", "track a\n" + repeated("repeat 999\n", 8) + repeated("endrepeat\n", 8),
         "the repeats run more than 2000000 lines"},
        {"notes", "track a\nrepeat 999\nrepeat 999\nprogram 1\nvolume 1\npan 1\nendrepeat\nendrepeat\n",
         "the song has more than 1000000 events"},
        {"notes", "repeat 300\ntrack a\nendrepeat\n", "line 2: more than 256 tracks"},
    };
    ASSERT_EQ(Run("palette Palette.bmp"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 80));
        WriteText("in.txt", c.script);
        // A case that succeeds writes out.bin, so it is removed before the next case checks that
        // nothing was written.
        std::filesystem::remove(dir.Path() / "out.bin");
        const std::string args = c.tool == "art" ? "art in.txt Palette.bmp out.bin" : c.tool + " in.txt out.bin";
        EXPECT_EQ(Run(args), c.message.empty() ? 0 : 1) << err;
        if (!c.message.empty()) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.bin"));
        }
    }
}

TEST_F(MediaTools, SoundsAre16BitPcmOfTheScriptedLength)
{
    // The noise begins at 50 ms and ends at 150 ms, which sets the total length.
    WriteText("s.snd", "rate 22050\ntone square 880 880 100 0.5\nat 50\nnoise 100 0.5\n");
    ASSERT_EQ(Run("sound s.snd s.wav"), 0) << err;
    PcmSound pcm;
    std::vector<uint8_t> bytes = Bytes("s.wav");
    ASSERT_TRUE(ReadWave(bytes, "s.wav", pcm).ok);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.channels, 1);
    // 22050 * 150 / 1000 = 3307 samples.
    EXPECT_EQ(pcm.samples.size(), 22050u * 150 / 1000);
    int16_t peak = 0;
    for (int16_t s : pcm.samples) peak = std::max<int16_t>(peak, s);
    // A peak well above zero shows that sound was written and not silence.
    EXPECT_GT(peak, 3000);
}

TEST_F(MediaTools, NotesBecomeAMidiFileWithTheirTimesAndTheSongsFullLength)
{
    WriteText("m.notes", "tempo 120\n"
                         "track lead\nprogram 73\n"
                         "repeat 2\nc4/4 e4/8 g4/8 |\nendrepeat\n"
                         "track bass\nc2+g2/2 r/1\n");
    ASSERT_EQ(Run("notes m.notes m.mid"), 0) << err;
    MidiSong song;
    std::vector<uint8_t> bytes = Bytes("m.mid");
    MidiLoadResult r = ParseMidi(bytes, "m.mid", song);
    ASSERT_TRUE(r.ok) << r.message;
    // One track more than the two that the script names.
    EXPECT_EQ(song.tracks, 3);
    EXPECT_EQ(song.division, 480);
    // The bass ends in a whole rest: the song lasts 2 + 4 beats at 120.
    EXPECT_EQ(song.endTime, 6u * 480);
    EXPECT_NEAR(song.lengthSeconds, 3.0, 0.01);
    std::vector<std::pair<uint64_t, int>> ons;
    // Only real note-ons are collected. A note-on with velocity 0 acts as a note-off in MIDI.
    for (const MidiEvent& e : song.events)
        if ((e.status & 0xF0) == 0x90 && song.Data(e).size() == 2 && song.Data(e)[1] > 0)
            ons.emplace_back(e.time, song.Data(e)[0]);
    // At division 480, a /4 note lasts 480 ticks and a /8 note 240. The repeat starts the second
    // bar at 960, and the bass chord c2+g2 gives 36 and 43 at time 0.
    std::vector<std::pair<uint64_t, int>> expected = {{0, 60},   {0, 36},   {0, 43},   {480, 64},
                                                      {720, 67}, {960, 60}, {1440, 64}, {1680, 67}};
    // The order of events across tracks is not fixed, so both lists are sorted before they are
    // compared.
    std::sort(ons.begin(), ons.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ons, expected);
}

TEST_F(MediaTools, BlendTablesMixTwoColoursToTheNearestEntry)
{
    ASSERT_EQ(Run("palette Palette.bmp"), 0) << err;
    ASSERT_EQ(Run("blendtables Palette.bmp ."), 0) << err;
    // Each table is 256 x 256 and is indexed as first * 256 + second.
    for (const char* name : {"hbt00.dat", "hbt11.dat", "hbt22.dat"}) EXPECT_EQ(Bytes(name).size(), 65536u) << name;
    std::vector<uint8_t> t = Bytes("hbt00.dat");
    // Black and white mix to 127: entry 7 of the grey ramp (119) is the
    // nearest; a colour with itself stays itself.
    EXPECT_EQ(t[242 * 256 + 240], 7);
    EXPECT_EQ(t[240 * 256 + 242], 7);
    // A colour mixed with itself, entry 0 included, gives the same entry back.
    EXPECT_EQ(t[100 * 256 + 100], 100);
    EXPECT_EQ(t[0], 0);
}

}  // namespace
}  // namespace ulv
