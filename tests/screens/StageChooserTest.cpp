// The free-play chooser: which files it offers, and moving through folders.
#include "core/Process.h"
#include "audio/SoundTable.h"
#include "screens/StageChooser.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Before each test the sound table is built from an empty list, and after each test no close
// request may be left pending.
struct Chooser : ::testing::Test {
    void SetUp() override { Sounds().Build({}); }
    void TearDown() override { EXPECT_FALSE(TakeCloseRequest()); }
};

TEST(StageChooser, OffersStageAndReplayExtensionsOnly)
{
    struct Case {
        const char* name;
        bool offered;
    };
    // A name is offered only when a nonempty stem is followed by a dot and a stg4_ or rpl4_
    // suffix, in either case. "a.b.stg4_x" passes because only the last dot counts. "stg4_840" and
    // ".stg4_840" fail because they have no stem, and a trailing ".bak" hides the suffix.
    const Case cases[] = {
        {"meadow.stg4_840", true}, {"OLD.STG4_001", true},   {"run.rpl4_840", true},  {"a.b.stg4_x", true},
        {"stg4_840", false},       {"meadow.stg4", false},   {"notes.txt", false},    {"meadow.stg4_840.bak", false},
        {".stg4_840", false},      {"replay.rpl4", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStageChooserFile(c.name), c.offered) << c.name;
}

TEST_F(Chooser, ListsFoldersThenFilesAndStaysUnderItsRoot)
{
    test::TempDir dir;
    const fs::path root = dir.Path() / "stg4";
    // c.txt is never offered and the dot folder .hidden is left out, so the top level keeps only
    // w, a.rpl4_840 and b.stg4_840.
    for (const char* f : {"b.stg4_840", "a.rpl4_840", "c.txt", "w/x.stg4_001", ".hidden/y.stg4_001"})
        test::WriteText(root / f, "x");
    // Folders come first, then files in name order, so "w" sorts ahead of "a.rpl4_840".
    std::vector<cChooserEntry> top = ListChooserFolder(root, false);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "w");
    EXPECT_TRUE(top[0].folder);
    EXPECT_EQ(top[1].name, "a.rpl4_840");
    EXPECT_EQ(top[2].name, "b.stg4_840");

    cStageChooser chooser(root);
    // The cursor starts at 0, on "w", so confirming opens that folder and the chooser stays Open.
    EXPECT_EQ(chooser.Frame(0, 1), cStageChooser::State::Open);  // into w
    EXPECT_EQ(chooser.Folder(), root / "w");
    // Inside w the list is ".." and then x.stg4_001; one step down and a confirm chooses the file,
    // and Chosen gives its full path.
    ASSERT_EQ(chooser.Entries().size(), 2u);
    EXPECT_EQ(chooser.Entries()[0].name, "..");
    chooser.Frame(8, 0);  // down
    EXPECT_EQ(chooser.Frame(0, 1), cStageChooser::State::Chosen);
    EXPECT_EQ(chooser.Chosen(), root / "w" / "x.stg4_001");

    cStageChooser back(root);
    back.Frame(0, 1);
    // The second confirm takes ".." at cursor 0 and returns to the root. The root itself lists no
    // "..", so its first entry is w again.
    back.Frame(0, 1);  // ".." back to the root, never above it
    EXPECT_EQ(back.Folder(), root);
    EXPECT_EQ(back.Entries().front().name, "w");
    EXPECT_EQ(back.Frame(0, 2), cStageChooser::State::Cancelled);
}

TEST_F(Chooser, AnEmptyOrMissingFolderOffersNothing)
{
    test::TempDir dir;
    cStageChooser chooser(dir.Path() / "missing");
    EXPECT_TRUE(chooser.Entries().empty());
    // With nothing listed, moving down and confirming change nothing: the cursor stays at 0 and
    // the state stays Open.
    EXPECT_EQ(chooser.Frame(8, 1), cStageChooser::State::Open);
    EXPECT_EQ(chooser.Cursor(), 0);
}

TEST(StageChooser, TitlesInBothLanguages)
{
    // A true argument gives the English title.
    EXPECT_EQ(StageChooserTitle(true), "load stage file");
    EXPECT_EQ(StageChooserTitle(false), "\x83\x58\x83\x65\x81\x5B\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD");
}

}  // namespace
}  // namespace ulv
