// Stage files: layout, corrections for older files, normalisation, the
// hit levels and loading for play.
#include "TestGameData.h"
#include "data/EntryFixture.h"
#include "core/Process.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::FileBytes;

// The stage's fields as documented: 35 settings (one double), 49 hit
// ranges, the derived values and the knock-back settings.
std::vector<test::Column> StageColumns()
{
    // 20 ints, a double and 14 more ints make the 35 settings, then come 49 hit values, 3 ints, 5
    // doubles and 6 ints: 98 fields in all, taking 34 × 4 + 8 + 49 × 4 + 12 + 40 + 24 = 416 bytes.
    std::vector<test::Column> c;
    const char* ints[] = {"nWidth", "o2", "o3", "nHeight", "bL", "bR", "bT", "bB", "nLimitLeft", "nLR", "nLT", "nLB",
                          "nFps", "bTL", "nTL", "nTW", "sk", "sk", "ss", "ss"};
    for (const char* n : ints) c.push_back({n, 4, 0});
    c.push_back({"dGravity", 8, 0});
    c.push_back({"nHitLevel", 4, 0});
    c.push_back({"nAttackSteps", 4, 0});
    c.push_back({"nBgmNo", 4, 0});
    c.push_back({"nBgmOpt", 4, 166});
    c.push_back({"bBgmKeep", 4, 199});
    c.push_back({"bLayerMode", 4, 0});
    c.push_back({"bCarryIn", 4, 0});
    c.push_back({"bCarryOut", 4, 0});
    c.push_back({"nStageOpt30", 4, 183});
    c.push_back({"bNoResult", 4, 184});
    c.push_back({"bStartCaption", 4, 0});
    c.push_back({"bStartCaption2", 4, 225});
    c.push_back({"bClearCaption", 4, 0});
    c.push_back({"bGameOverCaption", 4, 0});
    // Static so that the c_str() pointers handed to the columns stay valid after this function
    // returns.
    static const std::vector<std::string> hitNames = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 49; ++i) v.push_back("h" + std::to_string(i));
        return v;
    }();
    for (int i = 0; i < 49; ++i) {
        uint32_t since = 0;
        // Hit values 0 to 3, 12, 13, 16, 20, 24 to 27, 34 and 35 are stored from 200, those in the
        // next list from 155, and the rest in every version.
        for (int k : {0, 1, 2, 3, 12, 13, 16, 20, 24, 25, 26, 27, 34, 35}) since = i == k ? 200 : since;
        for (int k : {6, 7, 14, 15, 30, 31, 36, 37}) since = i == k ? 155 : since;
        c.push_back({hitNames[static_cast<size_t>(i)].c_str(), 4, since});
    }
    for (const char* n : {"sox", "soy", "nSubSteps"}) c.push_back({n, 4, 0});
    for (const char* n : {"d1", "d2", "d3", "d4", "d5"}) c.push_back({n, 8, 0});
    for (const char* n : {"air", "judge", "i0", "i1", "i2", "i3"}) c.push_back({n, 4, 0});
    return c;
}

// A stage of `version` written by hand: empty palettes, the given character
// placements (hero first), `names` variable names, a background layer.
std::vector<uint8_t> StageFile(uint32_t version, const test::Values& v, int heroes, int names, bool marker)
{
    FileBytes f;
    f.I32(version);
    // Width 30, height 20, 60 fps and hit level 10 unless the caller overrides them, so every file
    // passes the reader's size checks.
    test::Values all = {{"nWidth", 30}, {"nHeight", 20}, {"nFps", 60}, {"nHitLevel", 10}};
    for (const auto& [k, x] : v) all[k] = x;
    test::Columns(f, StageColumns(), version, all);
    f.I32(1).Str("text");
    // Keep flags for three ranking kinds; the reader pads this list to five.
    f.I32(3).I32(1).I32(1).I32(1);  // ranking flags of three kinds
    for (int r = 0; r < 5; ++r) {
        // Each of the five records has 8 fields from version 125 and 5 before.
        f.I32(version >= 125 ? 8 : 5).I32(1);
        if (version >= 125) f.I32(0).I32(0).I32(0);
        f.I32(2).I32(2).I32(2).I32(2);
        f.I32(0);
    }
    f.I32(0).I32(0).I32(0);  // stage palette
    f.I32(0);                // blocks
    f.I32(heroes);
    // The flag block of each placed character grows at 168, 201 and 210.
    size_t flags = version < 168 ? 34 : version < 201 ? 35 : version < 210 ? 36 : 37;
    for (int i = 0; i < heroes; ++i) {
        f.I32(0);
        test::Chara(f, version, {{"nOperator", 0}, {"nImageNo", 1}, {"nGiant", 1}}, std::vector<uint8_t>(flags, 0));
    }
    f.I32(0);  // items
    f.I32(1);  // one background layer
    const uint32_t bg = version;
    // The background layer has 10 fields from 62, 9 at 61 and 5 before; from 61 its speeds are
    // doubles, each written as two 32-bit words with the low word first.
    f.I32(bg >= 62 ? 10 : bg >= 61 ? 9 : 5);
    if (bg >= 62) f.I32(1);
    f.I32(1).I32(20).I32(1);
    if (bg < 61) f.I32(7).I32(7);
    else f.I32(0).I32(0x40000000).I32(0).I32(0x40080000);  // 2.0 and 3.0
    if (bg >= 61) f.I32(1).I32(0);
    if (bg == 61) f.I32(9).I32(9);
    if (bg >= 62) f.I32(0).I32(0).I32(0).I32(0);
    f.I32(1).Str("back.bmp");
    f.I32(names);
    // Each variable name is a record with no fields and one string; only the first one has a name.
    for (int i = 0; i < names; ++i) f.I32(0).I32(1).Str(i == 0 ? "v0" : "");
    if (marker) f.I32(kStageEndMarker);
    return f.b;
}

// EXPECT rather than ASSERT, so a failed read still returns the stage and the caller's checks run
// on it.
cEdStage Read(const std::vector<uint8_t>& bytes)
{
    cEdStage s;
    EXPECT_TRUE(ReadRecordBytes(s, bytes));
    return s;
}

TEST(Stage, MinimalStageIs13401BytesAndRoundTrips)
{
    EXPECT_EQ(cEdStage{}.Fields().Fields().size(), 98u);
    EXPECT_EQ(cEdStage{}.Fields().FieldBytes(), 416u);
    std::vector<uint8_t> bytes = WriteRecordBytes(test::MinimalStage());
    // The minimal stage writes 13401 bytes, and both round trips below must keep that size and
    // those bytes.
    EXPECT_EQ(bytes.size(), 13401u);
    // A loaded stage writes back the bytes it was read from.
    std::vector<uint8_t> loaded = WriteRecordBytes(Read(bytes));
    EXPECT_EQ(loaded.size(), 13401u);
    EXPECT_EQ(WriteRecordBytes(Read(loaded)), loaded);

    std::vector<uint8_t> hand = StageFile(840, {{"nLimitLeft", 3}}, 1, 1000, true);
    cEdStage s = Read(hand);
    EXPECT_EQ(s.nWidth, 30);
    EXPECT_EQ(s.nLimitLeft, 3);
    EXPECT_EQ(s.vBackground[0].dSpeedX, 2.0);
    EXPECT_EQ(s.vBackground[0].strImage, "back.bmp");
    EXPECT_EQ(s.vVarName[0].strName, "v0");
    EXPECT_EQ(s.FindHero(), 0);
    EXPECT_EQ(s.vRankKeep, (std::vector<int32_t>{1, 1, 1, 0, 0}));  // always one flag per ranking kind
}

TEST(Stage, OlderFilesGetTheDocumentedValues)
{
    test::Values old = {{"h4", 11}, {"h5", 12}, {"h28", 13}, {"h29", 14}, {"nBgmOpt", 5}, {"bBgmKeep", 1},
                        {"bStartCaption2", 1}};
    // Version 154 needs no end marker, since it is older than 174.
    cEdStage s154 = Read(StageFile(154, old, 1, 10, false));
    // Before 155, slots 6, 7, 30 and 31 take the values stored as h4, h5, h28 and h29; slot 14,
    // stored from 155, stays 0.
    EXPECT_EQ(s154.nHitCfg[6], 11);
    EXPECT_EQ(s154.nHitCfg[7], 12);
    EXPECT_EQ(s154.nHitCfg[30], 13);
    EXPECT_EQ(s154.nHitCfg[31], 14);
    EXPECT_EQ(s154.nHitCfg[14], 0);
    // nBgmOpt and nStageOpt30 come after this version, so they read back as 1; the 10 variable
    // names are padded to 1000.
    EXPECT_EQ(s154.nBgmOpt, 1);
    EXPECT_EQ(s154.nStageOpt30, 1);
    EXPECT_EQ(s154.vVarName.size(), 1000u);
    EXPECT_EQ(s154.vBackground[0].bShow, 1);

    cEdStage s199 = Read(StageFile(199, old, 1, 10, true));
    EXPECT_EQ(s199.nBgmOpt, 5);
    EXPECT_EQ(s199.bBgmKeep, 1);
    // At 199 the hit values stored from 200 are absent and take these values instead of zero.
    EXPECT_EQ((std::vector<int32_t>(s199.nHitCfg.begin(), s199.nHitCfg.begin() + 4)),
              (std::vector<int32_t>{16, 24, 16, 16}));
    EXPECT_EQ(s199.nHitCfg[20], 5);
    EXPECT_EQ(s199.nHitCfg[25], 30);
    EXPECT_EQ(s199.nHitCfg[34], 1);

    // bStartCaption2 is stored from 225, so it reads 0 here; hit value 0 is read from the file,
    // which holds 0.
    cEdStage s224 = Read(StageFile(224, old, 1, 10, true));
    EXPECT_EQ(s224.bStartCaption2, 0);
    EXPECT_EQ(s224.nHitCfg[0], 0);  // stored since 200
    cEdStage s225 = Read(StageFile(840, old, 1, 10, true));
    EXPECT_EQ(s225.bStartCaption2, 1);
    // An 840 file keeps its 10 names, while the 753 file below is padded to 1000.
    EXPECT_EQ(s225.vVarName.size(), 10u);
    cEdStage s753 = Read(StageFile(753, old, 1, 10, true));
    EXPECT_EQ(s753.vVarName.size(), 1000u);
    EXPECT_EQ(s753.vVarName[0].strName, "v0");
}

TEST(Stage, BackgroundLayersOfVersions60To62)
{
    for (uint32_t v : {60u, 61u, 62u}) {
        cEdStage s = Read(StageFile(v, {}, 1, 0, false));
        ASSERT_EQ(s.vBackground.size(), 1u) << v;
        const cEdBackground& b = s.vBackground[0];
        EXPECT_EQ(b.bShow, 1) << v;
        EXPECT_EQ(b.nFillColor, 20) << v;
        EXPECT_EQ(b.nLayer, 1) << v;
        // Files before 61 store integer speeds, yet they read back as 0.1 with no automatic
        // scroll.
        EXPECT_EQ(b.dSpeedX, v < 61 ? 0.1 : 2.0) << v;
        EXPECT_EQ(b.dSpeedY, v < 61 ? 0.1 : 3.0) << v;
        EXPECT_EQ(b.bAutoX, v < 61 ? 0 : 1) << v;
    }
}

TEST(Stage, EndMarker)
{
    test::TempDir dir;
    struct Case {
        uint32_t version;
        bool marker;
        bool loads, passes;
    } cases[] = {{173, false, true, true}, {173, true, true, true}, {174, true, true, true}, {174, false, false, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = StageFile(c.version, {}, 1, 0, c.marker);
        cEdStage s;
        EXPECT_EQ(ReadRecordBytes(s, bytes), c.loads) << c.version << c.marker;
        test::WriteBytes(dir.Path() / "s.stg4_000", bytes);
        EXPECT_EQ(CheckStageEndMarker((dir.Path() / "s.stg4_000").string()), c.passes) << c.version << c.marker;
    }
    // Clears any close request that the failed checks may have raised.
    TakeCloseRequest();
}

TEST(Stage, HitLevels)
{
    struct Case {
        int level, subSteps;
        double limit;
    } cases[] = {{12, 2, 60}, {10, 10, 60}, {3, 3, 18}, {1, 1, 6}, {19, 9, 60}, {0, 1, 6}, {25, 9, 60}, {-4, 1, 6}};
    for (const Case& c : cases) {
        cEdStage s;
        s.dGravity = 8;
        s.SetHitLevel(c.level);
        EXPECT_EQ(s.nSubSteps, c.subSteps) << c.level;
        EXPECT_EQ(s.dSpeedLimit, c.limit) << c.level;
        EXPECT_EQ(s.dMaxSpeedStep, c.limit / c.subSteps) << c.level;
        EXPECT_EQ(s.nAirFrames, 8 * c.subSteps) << c.level;
        EXPECT_EQ(s.nMoveTicks, 6 * c.subSteps) << c.level;
        EXPECT_EQ(s.dGravityStep, 8.0 / (c.subSteps * c.subSteps)) << c.level;
    }
}

TEST(Stage, NormalizeKeepsSettingsAndPlacementsInRange)
{
    cEdStage s = test::MinimalStage();
    s.nWidth = 25;
    s.nLimitLeft = 30;
    s.nLimitBottom = 99;
    s.nHitLevel = 0;
    s.nAttackSteps = 9;
    s.nFps = 0;
    s.vRankKeep.resize(2);
    s.vPutBlock.resize(3);
    s.vPutBlock[0].nPosX = 24;
    s.vPutBlock[0].nPosY = 14;
    s.vPutBlock[1].nPosX = 25;  // one column beyond the map
    s.vPutBlock[2].nPosY = -1;
    s.vPutItem.resize(1);
    s.vPutChara.resize(3);
    s.vPutChara[0].nCarryItemNo = 0;
    s.vPutChara[1].nCarryItemNo = 1;
    s.vPutChara[2].nCarryItemNo = -5;
    // Reading the written stage brings every setting back into range.
    cEdStage r = Read(WriteRecordBytes(s));
    // nLimitLeft 30 on a width of 25 comes back as 5, nLimitBottom 99 as 14, hit level 0 as 1, 9
    // attack steps as 0, fps 0 as 60, and the keep list is padded to 5.
    EXPECT_EQ(r.nLimitLeft, 5);
    EXPECT_EQ(r.nLimitBottom, 14);
    EXPECT_EQ(r.nHitLevel, 1);
    EXPECT_EQ(r.nAttackSteps, 0);
    EXPECT_EQ(r.nFps, 60);
    EXPECT_EQ(r.vRankKeep.size(), 5u);
    // The blocks at x 25 and y -1 lie outside the map and are dropped; the one at 24, 14 is kept.
    ASSERT_EQ(r.vPutBlock.size(), 1u);
    EXPECT_EQ(r.vPutBlock[0].nPosX, 24);
    EXPECT_EQ(r.vPutChara[0].nCarryItemNo, 0);
    // With one placed item, only index 0 is a valid carried item; 1 and -5 become -1.
    EXPECT_EQ(r.vPutChara[1].nCarryItemNo, -1);
    EXPECT_EQ(r.vPutChara[2].nCarryItemNo, -1);
}

TEST(Stage, MapsWithoutCellsOrTooManyAreRefused)
{
    // 4194304 x 1 has few enough cells, but its padded map (a row stride of
    // 2^23 cells over 21 rows) would take gigabytes.
    for (auto [w, h] : {std::pair{0, 15}, {20, 0}, {-3, 15}, {100000, 100000}, {5000, 1000}, {4194304, 1},
                        {2048, 2048}}) {
        cEdStage s;
        EXPECT_FALSE(ReadRecordBytes(s, StageFile(840, {{"nWidth", w}, {"nHeight", h}}, 1, 0, true))) << w << "x" << h;
    }
    EXPECT_TRUE(StageSizeFits(4000, 1000)) << "a long stage of 4 million cells fits with its margins";
    EXPECT_EQ(PaddedMapCells(20, 15), 35 * 64);
    std::vector<uint8_t> good = StageFile(840, {}, 1, 3, true);
    // Prefixes taken in steps of 13 bytes, all ending before the end marker, must every one fail.
    for (size_t len = 4; len + 4 < good.size(); len += 13) {
        cEdStage s;
        EXPECT_FALSE(ReadRecordBytes(s, std::span<const uint8_t>(good.data(), len))) << len;
    }
}

// Resets the current stage and the close request, so later tests start clean.
struct LoadStageTest : ::testing::Test {
    test::TempDir dir;
    std::string Path(const char* name) { return (dir.Path() / name).string(); }
    void TearDown() override
    {
        CurrentStage() = cEdStage{};
        TakeCloseRequest();
    }
};

TEST_F(LoadStageTest, FailuresLeaveTheCurrentStageAndSuccessReplacesIt)
{
    CurrentStage().nWidth = 77;
    cEdStage noHero = test::MinimalStage();
    // A hero image of 0 counts as no hero, and the load is refused.
    noHero.vPutChara[0].nImageNo = 0;
    test::WriteBytes(dir.Path() / "nohero.stg4_000", WriteRecordBytes(noHero));
    std::vector<uint8_t> cut = WriteRecordBytes(test::MinimalStage());
    // Removes the middle of the file but keeps its last four bytes.
    cut.erase(cut.begin() + 500, cut.end() - 4);
    test::WriteBytes(dir.Path() / "cut.stg4_000", cut);
    for (const char* bad : {"nohero.stg4_000", "cut.stg4_000", "missing.stg4_000"}) {
        EXPECT_FALSE(LoadStage(Path(bad), false)) << bad;
        EXPECT_EQ(CurrentStage().nWidth, 77) << bad;
    }

    cEdStage good = test::MinimalStage();
    good.nWidth = 40;
    good.vPutChara[0].vFlow.resize(2);
    good.vPutChara[0].vFlow[0].bTestPlayOnly = 1;
    good.vPutChara[0].vFlow[0].nTrigger = 1;
    good.vPutChara[0].vFlow[1].nTrigger = 2;
    test::WriteBytes(dir.Path() / "good.stg4_000", WriteRecordBytes(good));
    cEdStage keep;
    cEdChara hero;
    // The extra outputs receive the stage without its character placements and the hero's
    // character.
    ASSERT_TRUE(LoadStage(Path("good.stg4_000"), false, &keep, &hero));
    EXPECT_EQ(CurrentStage().nWidth, 40);
    EXPECT_EQ(CurrentStage().strPath, Path("good.stg4_000"));
    EXPECT_EQ(CurrentStage().vPutChara[0].vFlow.size(), 1u);  // not a test play: the test-play flow is gone
    EXPECT_EQ(keep.nWidth, 40);
    EXPECT_TRUE(keep.vPutChara.empty());
    EXPECT_EQ(keep.vVarName.size(), 1000u);
    EXPECT_EQ(hero.nOperator, 0);
    // The last argument keeps the test-play flows, so both flows remain.
    ASSERT_TRUE(LoadStage(Path("good.stg4_000"), false, nullptr, nullptr, true));
    EXPECT_EQ(CurrentStage().vPutChara[0].vFlow.size(), 2u);
}

TEST_F(LoadStageTest, RelativePathsStayInsideTheGameFolder)
{
    // Relative paths that climb out of the game folder and absolute paths are refused.
    EXPECT_FALSE(LoadStage("..\\..\\etc\\x.stg4_000", true));
    EXPECT_FALSE(LoadStage("/etc/x.stg4_000", true));
}

TEST(Stage, PlacementsInheritFromTheStagePaletteAndTheCommonPalette)
{
    cPaletteFile common;
    common.vItem.resize(3);
    common.vItem[2].nSoundNo = 0;
    common.vItem[2].nItemZ = 9;
    cEdStage s = test::MinimalStage();
    s.vPalChara[1].nMaxHP = 555;
    s.vPutChara[0].nInheritSrc = PAL_STAGE;
    s.vPutChara[0].nInheritNo = 1;
    // With inherit flag 23 set, the placed character takes nMaxHP 555 from stage palette entry 1;
    // the item takes nItemZ from common palette entry 2 through its flag 5.
    s.vPutChara[0].vInherit[23] = 1;
    s.vPutItem.resize(1);
    s.vPutItem[0].nInheritSrc = PAL_COMMON;
    s.vPutItem[0].nInheritNo = 2;
    s.vPutItem[0].vInherit[5] = 1;
    cPaletteView view = common.View();
    cEdStage r;
    ASSERT_TRUE(ReadStageBytes(WriteRecordBytes(s), r, &view));
    EXPECT_EQ(r.vPutChara[0].nMaxHP, 555);
    EXPECT_EQ(r.vPutItem[0].nItemZ, 9);
    // Unknown common palette (a single file in the tools): left as it is.
    cEdStage alone;
    // With no common palette view, the item keeps its inherit source and its written nItemZ of 6.
    ASSERT_TRUE(ReadStageBytes(WriteRecordBytes(s), alone, nullptr));
    EXPECT_EQ(alone.vPutItem[0].nInheritSrc, PAL_COMMON);
    EXPECT_EQ(alone.vPutItem[0].nItemZ, 6);
}

}  // namespace
}  // namespace ulv
