// The title's story slots on the play record, and the new-story reset.
#include "TestUtil.h"
#include "core/Report.h"
#include "data/PlayRecord.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "modes/TitleSlots.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

// Each test runs in its own temporary game folder, which has user_data/story and is made the
// working directory, so saves land there; the global SystemData, WorldMap, PlayRecord and
// StorySlots are reset at both ends so one test does not see another's state.
struct RecordSlots : ::testing::Test {
    test::TempDir game;
    // Held in an optional so the working directory is entered only after SetUp has made the
    // folders, and left first in TearDown while the temporary folder still exists.
    std::optional<test::ScopedCwd> cwd;
    cPlayRecordSlots slots;

    void SetUp() override
    {
        fs::create_directories(game.Path() / "user_data" / "story");
        cwd.emplace(game.Path());
        SystemData() = cSystemData{};
        SystemData().SetDefaults();
        WorldMap() = cWorldMap{};
        PlayRecord() = cPlayRecord{};
        StorySlots() = cStorySlots{};
    }
    void TearDown() override
    {
        cwd.reset();
        SystemData() = cSystemData{};
        WorldMap() = cWorldMap{};
        PlayRecord() = cPlayRecord{};
        StorySlots() = cStorySlots{};
    }
};

TEST_F(RecordSlots, TheProjectsSwitchGivesNinetyNineSlotsOrNone)
{
    // The switch picks between 99 slots, numbered 0 to 98, and none; with none, indexes such as -1
    // and 99 are not used.
    SystemData().bSaveSlots = 1;
    EXPECT_EQ(slots.Count(), 99);
    SystemData().bSaveSlots = 0;
    EXPECT_EQ(slots.Count(), 0);
    EXPECT_FALSE(slots.Used(-1));
    EXPECT_FALSE(slots.Used(99));
}

TEST_F(RecordSlots, SavedStoriesShowAsUsedWithTheirDateAndLoadBack)
{
    SystemData().bSaveSlots = 1;
    PlayRecord().nTotalScore = 4321;
    // The in-memory slots and record are cleared after saving slot 2, so Refresh and Load must
    // read the file back from disk.
    ASSERT_TRUE(SaveStory(2));
    StorySlots() = cStorySlots{};
    PlayRecord() = cPlayRecord{};

    slots.Refresh();
    EXPECT_FALSE(slots.Used(0));
    EXPECT_TRUE(slots.Used(2));
    // "yyyy/mm/dd hh:mm" without the line feed of the slot list's format.
    EXPECT_EQ(slots.Summary(2).size(), 16u);
    EXPECT_EQ(slots.Summary(0), "");
    ASSERT_TRUE(slots.Load(2));
    EXPECT_EQ(PlayRecord().nTotalScore, 4321);
    EXPECT_FALSE(slots.Load(0));
}

TEST_F(RecordSlots, ADamagedSlotIsShownAsDamagedAndNeverLoaded)
{
    SystemData().bSaveSlots = 1;
    ASSERT_TRUE(SaveStory(3));
    // Slot n is stored as Story(n+1): slot 3 is Story04.dat, so half of its bytes become slot 4's
    // file (Story05.dat) and four zero bytes become slot 6's (Story07.dat).
    const std::string good = test::ReadText(game.Path() / "user_data/story/Story04.dat");
    // Cut short, and a file of version 0 that holds nothing else.
    test::WriteText(game.Path() / "user_data/story/Story05.dat", good.substr(0, good.size() / 2));
    test::WriteText(game.Path() / "user_data/story/Story07.dat", std::string(4, '\0'));
    slots.Refresh();
    EXPECT_TRUE(slots.Used(3));
    for (int slot : {4, 6}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(slots.Used(slot));
        EXPECT_TRUE(slots.Damaged(slot));
        EXPECT_FALSE(slots.Problem(slot).empty());
    }
    EXPECT_FALSE(slots.Damaged(5)) << "no file is a free slot";
    // A failed load must leave the current record as it was, here a score of 5.
    PlayRecord().nTotalScore = 5;
    EXPECT_FALSE(slots.Load(4));
    EXPECT_EQ(PlayRecord().nTotalScore, 5);
}

TEST_F(RecordSlots, AStoryFolderThatCannotBeLookedIntoOffersNoSlotAsFree)
{
    // The folder is a link that loops: nothing in it can be looked at.
    SystemData().bSaveSlots = 1;
    // The report goes to a separate folder so it can still be read after the story folder is
    // broken; ReportOpen("") closes it before the read.
    test::TempDir logs;
    ASSERT_TRUE(ReportOpen(logs / "Report_Game.txt"));
    fs::remove_all(game.Path() / "user_data" / "story");
    fs::create_symlink("story", game.Path() / "user_data" / "story");
    slots.Refresh();
    ReportOpen("");
    for (int slot : {0, 50, 98}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(slots.Used(slot));
        EXPECT_TRUE(slots.Damaged(slot)) << "it may hold a story: never offered for a new one";
        EXPECT_FALSE(slots.Problem(slot).empty());
    }
    const std::string report = test::ReadText(logs.Path() / "Report_Game.txt");
    EXPECT_NE(report.find("cannot be looked at"), std::string::npos) << report;
    // The first and last match falling in the same place means the phrase was written once for the
    // whole folder.
    EXPECT_EQ(report.find("cannot be looked at"), report.rfind("cannot be looked at")) << "one line, not 99";
}

TEST_F(RecordSlots, ANewStoryResetsTheRecordAndRemembersItsSlot)
{
    // Every field set here is one that StartNewStory must clear, resize, keep or fill from
    // SystemData and WorldMap.
    WorldMap().nStartX = 4;
    WorldMap().nStartY = 6;
    SystemData().vLivesInfinite.assign(4, 0);
    SystemData().vLivesInit.assign(4, 3);
    cPlayRecord& rec = PlayRecord();
    rec.vCarryMark.assign(25, 1);
    rec.bCarried = 1;
    rec.vHero.resize(1);
    rec.vStageResult.resize(2);
    rec.vStageCleared.assign(10, 1);
    rec.vCommonVar[7] = 99;
    rec.nChallengeOpen = 5;
    rec.strRankName = "bob";
    rec.nMapX = 1;

    slots.StartNewStory(5);
    EXPECT_EQ(rec.vCarryMark, std::vector<int32_t>(25, 0));
    EXPECT_EQ(rec.bCarried, 0);
    EXPECT_TRUE(rec.vHero.empty());
    EXPECT_TRUE(rec.vStageResult.empty());
    // Only flag 0 keeps its 1 after the flags grow to 1000; flag 9, set before, is cleared.
    ASSERT_EQ(rec.vStageCleared.size(), 1000u);
    EXPECT_EQ(rec.vStageCleared[0], 1);
    EXPECT_EQ(rec.vStageCleared[9], 0);
    EXPECT_EQ(rec.vCommonVar, std::vector<int32_t>(1001, 0));
    EXPECT_EQ(rec.nChallengeOpen, 1);
    EXPECT_EQ(rec.strRankName, "aaa");
    // The map position comes from the world map's start cell (4, 6), and the lives from the
    // story's initial 3.
    EXPECT_EQ(rec.nMapX, 4);
    EXPECT_EQ(rec.nMapY, 6);
    EXPECT_EQ(rec.nLivesInit, 3);
    EXPECT_EQ(rec.nLives, 2);  // one life is in play
    EXPECT_EQ(rec.nSaveSlot, 5);
    EXPECT_EQ(rec.bAutoSave, 1);

    // Without a slot nothing is saved; unlimited lives are 999999 twice.
    SystemData().vLivesInfinite[PLAYKIND_STORY] = 1;
    slots.StartNewStory(-1);
    EXPECT_EQ(rec.nSaveSlot, -1);
    EXPECT_EQ(rec.bAutoSave, 0);
    EXPECT_EQ(rec.nLivesInit, kUnlimitedLives);
    EXPECT_EQ(rec.nLives, kUnlimitedLives);
}

TEST(TitleSlotsChoice, ThePlayRecordsSlotsComeBackAfterATestsOwn)
{
    // A stub with no slots stands in for the play-record slots, to check that SetTitleSlots
    // installs it and that nullptr puts the default back.
    struct NoSlots : cTitleSlots {
        int Count() const override { return 0; }
        bool Used(int) const override { return false; }
        std::string Summary(int) const override { return {}; }
        void StartNewStory(int) override {}
        bool Load(int) override { return false; }
    } none;
    SetTitleSlots(&none);
    EXPECT_EQ(&TitleSlots(), &none);
    SetTitleSlots(nullptr);
    EXPECT_NE(dynamic_cast<cPlayRecordSlots*>(&TitleSlots()), nullptr);
}

}  // namespace
}  // namespace ulv
