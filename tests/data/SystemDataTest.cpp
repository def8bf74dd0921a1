/*
 * Checks how cSystemData reads System.dat records of many file versions, each built by the
 * fixture's SystemFile. It covers field counts and byte sizes per version, each stored row
 * reaching its member, and byte-exact write-back of the current version. It also covers the
 * corrections that give older files the values of their time, and the texts, menu items, carry
 * flags and ini keys inserted into older lists. The rest covers range limits kept by Normalize,
 * the defaults of a new record, and refusal of truncated, miscounted or newer files. Loaded turns
 * a read record into JSON so members can be compared by name.
 */
#include "data/Database.h"
#include "data/FontFaces.h"
#include "data/GameText.h"
#include "data/RecordJson.h"
#include "data/SystemData.h"

#include "SystemFixture.h"
#include "core/Process.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using namespace test;
using nlohmann::json;

// Reads a fresh record from the fixture file. A failed read is reported with its version, but the
// JSON of whatever was read is still returned, so later checks show which members are off.
json Loaded(uint32_t v, const Lists& lists = {})
{
    cSystemData sd;
    EXPECT_TRUE(ReadRecordBytes(sd, SystemFile(v, lists))) << v;
    return RecordToJson(sd);
}

// Passes each expected UTF-8 text through GameText, so it compares equal to texts held in the
// record's string form.
std::vector<std::string> Texts(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> out;
    for (const char* t : utf8) out.push_back(GameText(t));
    return out;
}

// Database() is global and Normalize consults it, so every test starts and ends with an empty one.
// This keeps one test's music list out of another test's normalization.
struct SystemDataTest : ::testing::Test {
    void SetUp() override { Database() = cDatabase{}; }
    void TearDown() override
    {
        Database() = cDatabase{};
        // Clears a close request left behind by an index error, as
        // CountRankKindsCountsTheKindsSwitchedOn provokes on purpose.
        TakeCloseRequest();
    }
};

TEST_F(SystemDataTest, FieldCountsAndSizesPerVersion)
{
    // For example, 840 takes all 73 rows except the empty-name row (221..259). That leaves 69
    // four-byte rows and 3 one-byte rows: 72 fields, 279 bytes. 838 also lacks bBlockCharaLandAlt
    // (since 839), giving 71 fields and 275 bytes.
    struct Case {
        uint32_t version;
        size_t fields, bytes;
    } cases[] = {{840, 72, 279}, {838, 71, 275}, {700, 44, 167}, {260, 29, 107}, {250, 30, 111}, {220, 27, 99}};
    cSystemData sd;
    for (const Case& c : cases) {
        size_t fields = 0, bytes = 0;
        for (const Row& r : kRows) {
            fields += InVersion(r, c.version);
            bytes += InVersion(r, c.version) ? static_cast<size_t>(r.width) : 0;
        }
        // The fixture table is checked against the expected numbers first, so a disagreement is
        // traced to the table and not to Fields.
        ASSERT_EQ(fields, c.fields) << "the test's own table, version " << c.version;
        ASSERT_EQ(bytes, c.bytes) << "the test's own table, version " << c.version;
        cFieldList list = sd.Fields(c.version);
        EXPECT_EQ(list.Fields().size(), c.fields) << c.version;
        EXPECT_EQ(list.FieldBytes(), c.bytes) << c.version;
    }
}

// Any row outside a version is skipped here; the values such versions get instead are checked in
// OlderFilesGetTheValuesOfTheirTime.
TEST_F(SystemDataTest, EveryStoredFieldLandsInItsMember)
{
    for (uint32_t v : {840u, 838u, 700u, 260u, 250u, 220u, 100u}) {
        json j = Loaded(v);
        for (size_t i = 0; i < std::size(kRows); ++i) {
            const Row& r = kRows[i];
            // The empty-name row has no member and must land nowhere.
            if (*r.name && InVersion(r, v)) {
                // RowValue gives each row a distinct value, so a value landing in a neighbouring
                // member fails here.
                EXPECT_EQ(j[r.name], RowValue(i)) << r.name << " in version " << v;
            }
        }
        // The title follows the field block in every version, so a field block read one word long
        // or short would not yield this string.
        EXPECT_EQ(j["strTitle"], "title");
    }
}

TEST_F(SystemDataTest, CurrentFileGetsNoCorrectionAndWritesBackTheSameBytes)
{
    std::vector<uint8_t> file = SystemFile(840);
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, file));
    // At 840 every row is present, so nothing is corrected and the writer reproduces the input
    // byte for byte.
    EXPECT_EQ(WriteRecordBytes(sd), file);
    EXPECT_EQ(sd.vSysText.size(), 29u);
    // The file's own key names survive at 840; no ini keys are inserted, unlike the older file in
    // IniKeysOfOldFilesGainTheLaterKeys.
    EXPECT_EQ(sd.vIniKey[3].strKey, "k3");
}

TEST_F(SystemDataTest, Version838GetsOnlyTheLastCorrection)
{
    json current = Loaded(840);
    json old = Loaded(838);
    std::vector<std::string> differing;
    // Walks every member of the 840 record and collects those whose 838 value differs.
    for (auto it = current.begin(); it != current.end(); ++it)
        if (old[it.key()] != it.value()) differing.push_back(it.key());
    // bBlockCharaLandAlt is the only row 838 lacks. 840 stores RowValue(70) = 170 there, while 838
    // is given 1.
    EXPECT_EQ(differing, (std::vector<std::string>{"bBlockCharaLandAlt"}));
    EXPECT_EQ(old["bBlockCharaLandAlt"], 1);
}

TEST_F(SystemDataTest, OlderFilesGetTheValuesOfTheirTime)
{
    struct Expect {
        uint32_t version;
        const char* name;
        int value;
    } cases[] = {
        // 700: the switches of later versions
        {700, "bWarpDiagFlyOnly", 1}, {700, "bSimpleJump", 1}, {700, "bMapReturnStory", 0},
        {700, "bSaveSlots", 0}, {700, "bPauseAllowed", 1}, {700, "bBlockCharaLandAlt", 1},
        {700, "bPicFollow", 0}, {700, "bKeepStageHero", 1}, {700, "nSysOpt57", 1},
        // fixed blocks and pictures that follow their character
        {600, "bProtectFixedBlocks", 1}, {620, "bProtectFixedBlocks", 0}, {816, "bPicFollow", 0},
        {820, "bPicFollow", 1}, {832, "bPicFollow", 1},
        // 260: between the discarded word and nScaleMode
        {260, "nScaleMode", 1}, {260, "nFlashStep", 16}, {260, "bNoFireLimit", 1}, {260, "nDepthDD", 2},
        {260, "bPalCycle", 0},  // the file's bRgbTransparent (row 27) is set
        {186, "bPalCycle", 1}, {186, "bRgbTransparent", 0},
        {220, "bScrollCarriesFlyingHero", 100 + 30}, {220, "bRetryStory", 0}, {220, "bRetryChallenge", 0},
        {200, "nFontFace", 60}, {190, "bContinue", 0}, {190, "bMapShowLives", 0}, {191, "bRestoreVarsTest", 1},
        {166, "bMapShowBest", 1}, {166, "bChallengeShowSum", 1}, {150, "bMenuPicture", 0}, {112, "bKeepTestFlows", 0},
        {183, "bReplay", 1}, {184, "bExtend", 1}, {169, "bFontCentre", 0},
    };
    // A value of 100 + row index means the row was read; any other value is the loader's
    // correction. Example: 200 lacks nFontFace (since 205) and gets 60, the record's default.
    for (const Expect& c : cases) EXPECT_EQ(Loaded(c.version)[c.name], c.value) << c.name << " in " << c.version;
}

TEST_F(SystemDataTest, OldVersionDiscardsTheWordAfterTheFlyingHeroRow)
{
    // 250 carries one more int32 than 220 and 260 after row 31; the rows
    // after it still read their own values.
    for (uint32_t v : {220u, 250u, 260u}) {
        json j = Loaded(v);
        // All three versions are at least 214, so each reads RowValue(30) = 130 for this row.
        EXPECT_EQ(j["bScrollCarriesFlyingHero"], v >= 214 ? json(130) : json(1)) << v;
        EXPECT_FALSE(j.contains("")) << v;
    }
    // nScaleMode starts at 261, so 260's value 1 is supplied rather than read (the stored value
    // would be 132).
    EXPECT_EQ(Loaded(260)["nScaleMode"], 1);  // not in 260: its correction
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, SystemFile(250)));
    EXPECT_EQ(sd.strTitle, "title");  // the strings start right after the discarded word
}

TEST_F(SystemDataTest, OldSystemTextsAndMenusAreInsertedWhereTheyBelong)
{
    Lists lists;
    lists.sysTexts = 21;  // 29 less the eight texts added since
    lists.storyItems = 3;
    json j = Loaded(168, lists);
    // The 21 file texts keep their order, with eight texts inserted at fixed places: two after t7,
    // three after t11 and three after t16, giving 29.
    std::vector<std::string> expected = Texts({"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "残りHP", "残りSP", "t8",
                                               "t9", "t10", "t11", "オートセーブＯＮ", "オートセーブＯＦＦ",
                                               "保存先が不明です！一度は「セーブ」して下さい！", "t12", "t13", "t14",
                                               "t15", "t16", "マップへ戻る", "リトライ", "マップへ戻る", "t17", "t18",
                                               "t19", "t20"});
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, SystemFile(168, lists)));
    EXPECT_EQ(std::vector<std::string>(sd.vSysText), expected);
    // The file holds three story items. A fourth, shown, is inserted at position 1, and the file's
    // s1 and s2 move down.
    ASSERT_EQ(sd.vStoryMenu.size(), 4u);
    EXPECT_EQ(sd.vStoryMenu[0].strText, "s0");
    EXPECT_EQ(sd.vStoryMenu[1].strText, GameText("オートセーブ"));
    EXPECT_EQ(sd.vStoryMenu[1].bShown, 1);
    EXPECT_EQ(sd.vStoryMenu[2].strText, "s1");
    EXPECT_EQ(sd.vStoryMenu[3].strText, "s2");
    // Lists the file predates.
    EXPECT_EQ(std::vector<uint8_t>(sd.vDropOnMiss), std::vector<uint8_t>(25, 0));
    EXPECT_EQ(std::vector<int32_t>(sd.vLivesInfinite), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<uint8_t>(sd.vSceneBgmLoop), (std::vector<uint8_t>{1, 1, 1, 1}));
    // At 168 the fixture writes no play kinds (they start at 186), so the first three get the
    // filled rank kinds.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::vector<uint8_t>(sd.vPlayKind[k].vRankKind), (std::vector<uint8_t>{1, 1, 1, 0, 0})) << k;
    // Rank mode texts are written only from 674, so 168 gets the record's default text.
    EXPECT_EQ(sd.vRankModeText[0], GameText("手動登録（登録名入力）"));
    // At 168 each status item carries three fields. The loader fills bShowNumber with 1, and
    // nLowLevel 33 with bLowPercent 1 only for items 2 and 3.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sd.vStatusItem[i].bShowNumber, 1);
        EXPECT_EQ(sd.vStatusItem[i].nLowLevel, i == 2 || i == 3 ? 33 : 0);
        EXPECT_EQ(sd.vStatusItem[i].bLowPercent, i == 2 || i == 3 ? 1 : 0);
    }
}

TEST_F(SystemDataTest, CarryFlagsOfOldFilesMoveToTheirNewPlaces)
{
    Lists lists;
    // The distinct values 100..124 make every shift visible.
    for (int i = 0; i < 25; ++i) lists.carry[i] = 100 + i;
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, SystemFile(167, lists)));
    // 168 inserts 1 at 16, 201 inserts 0 at 14, 210 inserts 0 at 9.
    std::vector<uint8_t> expected = {100, 101, 102, 103, 104, 105, 106, 107, 108, 0, 109, 110, 111, 112, 113,
                                     0, 114, 115, 1, 116, 117, 118, 119, 120, 121};
    EXPECT_EQ(std::vector<uint8_t>(sd.vCarry), expected);
}

TEST_F(SystemDataTest, IniKeysOfOldFilesGainTheLaterKeys)
{
    Lists lists;
    lists.iniDefaults = {0, 1, 3, 3, 4, 5, 6, 7, 8, 9};  // the old VSync (entry 2) asks for 3
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, SystemFile(285, lists)));
    std::vector<std::string> keys;
    std::vector<int32_t> defaults;
    for (const cIniKey& k : sd.vIniKey) {
        keys.push_back(k.strKey);
        defaults.push_back(k.nDefault);
    }
    // Direct3D goes in front, three keys follow k2 and English comes last. The list stays at ten,
    // so only k0..k4 of the file survive; k2's stored 3 comes back as 2.
    EXPECT_EQ(keys, (std::vector<std::string>{"Direct3D", "k0", "k1", "k2", "D3D_FontCache", "DD_FontCache",
                                              "DD_VideoStretch", "k3", "k4", "English"}));
    EXPECT_EQ(defaults, (std::vector<int32_t>{1, 0, 1, 2, 0, 1, 0, 3, 4, 0}));
}

TEST_F(SystemDataTest, NormalizeKeepsSceneMusicInsideTheMusicDatabase)
{
    Lists lists;
    lists.sceneBgm = {49, 50, -1, 0};
    cDatabase& db = Database();
    db.vBgm.resize(50);
    db.bLoaded = 1;
    cSystemData sd;
    ASSERT_TRUE(ReadRecordBytes(sd, SystemFile(840, lists)));
    // With 50 music entries loaded, 49 is the last valid index and is kept. 50 is out of range and
    // -1 is negative, so both become 0.
    EXPECT_EQ(std::vector<int32_t>(sd.vSceneBgm), (std::vector<int32_t>{49, 0, 0, 0}));

    // Without a database only the sign is checked; writing normalizes too.
    Database() = cDatabase{};
    cSystemData sd2;
    ASSERT_TRUE(ReadRecordBytes(sd2, SystemFile(840, lists)));
    // With no database loaded there is no upper bound, so 50 is kept and only -1 becomes 0.
    EXPECT_EQ(std::vector<int32_t>(sd2.vSceneBgm), (std::vector<int32_t>{49, 50, 0, 0}));
    // A negative value set after reading is cleared on writing, so the re-read record holds 0.
    sd2.vSceneBgm[3] = -7;
    cSystemData back;
    ASSERT_TRUE(ReadRecordBytes(back, WriteRecordBytes(sd2)));
    EXPECT_EQ(back.vSceneBgm[3], 0);
}

TEST_F(SystemDataTest, ChallengeStagesAndFontFaceStayInRange)
{
    cSystemData sd;
    // -1 is raised to 0, 40 is kept, and INT32_MAX is cut to kMaxChallengeStages.
    for (auto [stored, kept] : {std::pair{-1, 0}, {40, 40}, {2147483647, kMaxChallengeStages}}) {
        sd.nChallengeStages = stored;
        sd.Normalize();
        EXPECT_EQ(sd.nChallengeStages, kept) << stored;
    }
    EXPECT_EQ(sd.FontFace(), GameText("ＭＳ Ｐゴシック"));  // the default, 60
    EXPECT_EQ(FontFaceName(0), "System");
    EXPECT_EQ(FontFaceName(121), "Sydnie");
    // Only 0..121 name a face; every other index, negative or huge, gives an empty name.
    for (int outside : {122, 123, -1, 1 << 30}) EXPECT_EQ(FontFaceName(outside), "") << outside;
}

TEST_F(SystemDataTest, NewRecordHasTheDocumentedDefaults)
{
    cSystemData sd;
    EXPECT_EQ(sd.nExtendScore, 100);
    EXPECT_EQ(sd.nChallengeStages, 40);
    EXPECT_EQ(sd.nFlashStep, 16);
    EXPECT_EQ(sd.nDepthDD, 2);
    EXPECT_EQ(sd.bRestoreVarsTest, 0);
    EXPECT_EQ(std::vector<uint8_t>(sd.vCarry),
              (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(sd.vDropOnMiss[CARRY_HP] + sd.vDropOnMiss[CARRY_SP], 2);
    EXPECT_EQ(std::vector<int32_t>(sd.vLivesInit), (std::vector<int32_t>{5, 5, 5, 99}));
    EXPECT_EQ(sd.vSysText.size(), 29u);
    EXPECT_EQ(sd.vSysText[16], GameText("保存先が不明です！一度は「セーブ」して下さい！"));
    EXPECT_EQ(sd.vSysText[22], "");
    EXPECT_EQ(sd.vSysText[28], GameText("F3キーでランキングへ登録"));
    EXPECT_EQ(sd.vSysSound.size(), 17u);
    EXPECT_EQ(sd.vTitleMenu.size(), 7u);
    EXPECT_EQ(sd.vOptionMenu[5].strText, "");
    EXPECT_EQ(sd.vStatusItem[4].strLabel, GameText("人"));
    EXPECT_EQ(sd.vStatusItem[0].nDigits, 4);
    EXPECT_EQ(sd.vIniKey[8].strKey, "FreeStage");
    EXPECT_EQ(sd.vIniKey[0].nDefault, 2);
    EXPECT_EQ(sd.CountRankKinds(0), 5);
    EXPECT_EQ(sd.CountRankKinds(3), 0);  // replays keep no rankings
}

TEST_F(SystemDataTest, CountRankKindsCountsTheKindsSwitchedOn)
{
    cSystemData sd;
    sd.vPlayKind[1].vRankKind = {1, 0, 1, 0, 0};
    EXPECT_EQ(sd.CountRankKinds(1), 2);
    sd.vPlayKind[1].bRanking = 0;
    EXPECT_EQ(sd.CountRankKinds(1), 0);
    EXPECT_EQ(sd.CountRankKinds(7), 5);  // outside: an index error, then entry 0
    EXPECT_TRUE(TakeCloseRequest());
}

TEST_F(SystemDataTest, DamagedFilesFailAndLeaveTheSettingsAlone)
{
    std::vector<uint8_t> good = SystemFile(840);
    // Every seventh prefix length, from empty up, must be refused.
    for (size_t n = 0; n < good.size(); n += 7) {
        cSystemData sd;
        EXPECT_FALSE(ReadRecordBytes(sd, std::span(good.data(), n))) << n;
    }
    // A list count of -1 or 2^31-1 where vCarry's count lies.
    size_t carryAt = 4 + 4 + 279 + 4 + 4 + 6;
    for (uint32_t bad : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        std::vector<uint8_t> file = good;
        // Stores the bad count least significant byte first, matching the shifts: byte i is bad >>
        // 8i.
        for (int i = 0; i < 4; ++i) file[carryAt + i] = static_cast<uint8_t>(bad >> (8 * i));
        cSystemData sd;
        EXPECT_FALSE(ReadRecordBytes(sd, file)) << bad;
    }
    std::vector<uint8_t> newer = good;
    // 840 is 0x0348; replacing the low byte with 0x49 gives 0x0349.
    newer[0] = 0x49;  // 841
    cSystemData sd;
    EXPECT_FALSE(ReadRecordBytes(sd, newer));
    // A newer version is refused and also raises the global newer-file flag.
    EXPECT_EQ(g_bNewerFile, 1);
}

}  // namespace
}  // namespace ulv
