/*
 * Tests reading and writing of the database files. FileBytes builds files as older versions stored
 * them: a version word, a record count, then each record as groups of numbers or strings, each
 * group led by its count, with frame lists after. Each case feeds those bytes to ReadDatabaseFile
 * and checks how fields added at a given version are filled, defaulted or cleared; current files
 * must write back byte for byte. The DatabaseLoad fixture runs LoadDatabase on a startable data
 * folder to check whole-database loading, its failure log and its mending of entries.
 */
#include "data/Database.h"
#include "data/GameText.h"
#include "data/RecordJson.h"

#include "FileBytes.h"
#include "TestGameData.h"
#include "core/Process.h"
#include "core/Report.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using test::FileBytes;

// An animation as an old file stores it: the three options from 55 on, the
// name, then its frames (three int32 each).
void Anime(FileBytes& f, uint32_t v, const std::string& name, int frames)
{
    // From version 55 an animation opens with three options of 16, 8 and 16 bits after their
    // count; older files store a count of 0 there.
    if (v >= 55) f.I32(3).I16(-5).U8(7).I16(300);
    else f.I32(0);
    f.I32(1).Str(name);
    f.I32(frames);
    // The second value of each frame, 2, is what the tests read back as nTime.
    for (int i = 0; i < frames; ++i) f.I32(3).I32(i).I32(2).I32(0).I32(0);
}

std::vector<uint8_t> AnimeSetFile(uint32_t v, int animations)
{
    FileBytes f;
    f.I32(v).I32(1);  // one set
    // Version 119 added a third number, read back as nOfsFlying; older files leave it 0.
    f.I32(v >= 119 ? 3 : 2).I32(6).I32(9);
    if (v >= 119) f.I32(2);
    f.I32(1).Str("hero");
    f.I32(animations);
    for (int a = 0; a < animations; ++a) Anime(f, v, "a" + std::to_string(a), 1);
    return f.b;
}

TEST(Database, AnimationSetsOfOldFilesHaveTheFourStandardAnimations)
{
    struct Case {
        uint32_t version;
        size_t animations;
        const char* third;
    } cases[] = {{118, 4, "飛行"}, {127, 4, "飛行"}, {128, 6, "a2"}, {840, 6, "a2"}};
    for (const Case& c : cases) {
        std::vector<cDbAnimeSet> sets;
        // Every case stores six animations; files before 128 keep only the four standard ones,
        // with the third and fourth named from GameText, while from 128 on all six and their
        // stored names stand.
        ASSERT_TRUE(ReadDatabaseFile(AnimeSetFile(c.version, 6), sets)) << c.version;
        ASSERT_EQ(sets.size(), 1u);
        const cDbAnimeSet& s = sets[0];
        EXPECT_EQ(s.nOfsInvincible, 6);
        EXPECT_EQ(s.nOfsBlockChara, 9);
        EXPECT_EQ(s.nOfsFlying, c.version >= 119 ? 2 : 0);
        EXPECT_EQ(s.strName, "hero");
        ASSERT_EQ(s.vAnime.size(), c.animations) << c.version;
        EXPECT_EQ(s.vAnime[2].strName, GameText(c.third)) << c.version;
        if (c.version < 128) {
            EXPECT_EQ(s.vAnime[3].strName, GameText("飛行移動"));
        }
        EXPECT_EQ(s.vAnime[0].nAnimeOptA, -5);
        EXPECT_EQ(s.vAnime[0].nAnimeOptB, 7);
        EXPECT_EQ(s.vAnime[0].nAnimeOptC, 300);
        EXPECT_EQ(s.vAnime[0].vFrame.at(0).nTime, 2);
    }
    // Too few animations in an old file are made up with new ones.
    std::vector<cDbAnimeSet> sets;
    // Only two stored animations: the missing two are added, each with one frame whose time is 1.
    ASSERT_TRUE(ReadDatabaseFile(AnimeSetFile(100, 2), sets));
    ASSERT_EQ(sets[0].vAnime.size(), 4u);
    EXPECT_EQ(sets[0].vAnime[3].vFrame.size(), 1u);
    EXPECT_EQ(sets[0].vAnime[3].vFrame[0].nTime, 1);
}

TEST(Database, AnimationsBeforeVersion55HaveNoOptions)
{
    FileBytes f;
    f.I32(54).I32(1);
    Anime(f, 54, "walk", 2);
    std::vector<cDbAnime> list;
    ASSERT_TRUE(ReadDatabaseFile(f.b, list));
    // Before 55 no options are stored, so nAnimeOptB keeps its default of 1.
    EXPECT_EQ(list[0].nAnimeOptB, 1);  // the default
    EXPECT_EQ(list[0].strName, "walk");
    EXPECT_EQ(list[0].vFrame.size(), 2u);
}

std::vector<uint8_t> SwordFile(uint32_t v, int swords)
{
    FileBytes f;
    f.I32(v).I32(swords);
    for (int s = 0; s < swords; ++s) {
        // From 151 a sword record carries one option word, 77; older records store an option count
        // of 0.
        if (v >= 151) f.I32(1).I32(77);
        else f.I32(0);
        f.I32(3).Str("sword").Str("a.bmp").Str("b.bmp");
        f.I32(1);  // one frame
        // From 138 a frame has ten values instead of eight; the two inserted after the second
        // value are the mirror flags, so nSwPlace (3) and nSwTime (8) read the same in both
        // layouts.
        if (v >= 138) f.I32(10).I32(1).I32(2).I32(1).I32(1).I32(3).I32(4).I32(5).I32(6).I32(7).I32(8).I32(0);
        else f.I32(8).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).I32(7).I32(8).I32(0);
    }
    return f.b;
}

TEST(Database, SwordTypesAtTheirVersionBoundaries)
{
    struct Case {
        uint32_t version;
        int stored;
        size_t loaded;
        int dbOpt;
    } cases[] = {{827, 130, 128, 77}, {828, 130, 130, 77}, {827, 128, 128, 77}, {152, 3, 3, 0}, {137, 1, 1, 0}};
    for (const Case& c : cases) {
        std::vector<cDbSwordType> list;
        // A version-827 file with 130 swords loads only 128, while from 828 all 130 load; the 77
        // written from 151 survives only from 153, so 152 reads 0.
        ASSERT_TRUE(ReadDatabaseFile(SwordFile(c.version, c.stored), list)) << c.version;
        ASSERT_EQ(list.size(), c.loaded) << c.version;
        EXPECT_EQ(list[0].nDbOpt, c.dbOpt) << c.version;
        EXPECT_EQ(list[0].strFile2, "b.bmp");
        const cDbSwordFrame& fr = list[0].vSwordFrame.at(0);
        EXPECT_EQ(fr.nSwOfsY, 2);
        EXPECT_EQ(fr.bSwMirrorX, c.version >= 138 ? 1 : 0) << c.version;
        EXPECT_EQ(fr.nSwPlace, 3);
        EXPECT_EQ(fr.nSwTime, 8);
    }
}

TEST(Database, OptionWordsOfFilesBefore153AreCleared)
{
    struct Case {
        uint32_t version;
        int32_t dbOpt;
    } cases[] = {{150, 0}, {151, 0}, {152, 0}, {153, 42}};
    for (const Case& c : cases) {
        FileBytes f;
        f.I32(c.version).I32(1);
        // Versions 151 and 152 store the option word 42 but read it as 0; only 153 keeps it.
        if (c.version >= 151) f.I32(1).I32(42);
        else f.I32(0);
        f.I32(2).Str("title").Str("title.bmp");
        std::vector<cDbPicture> pictures;
        ASSERT_TRUE(ReadDatabaseFile(f.b, pictures));
        EXPECT_EQ(pictures[0].nDbOpt, c.dbOpt) << c.version;
        EXPECT_EQ(pictures[0].strFile, "title.bmp");
    }
    // Character pictures: the option from 152, the own size from 172.
    for (uint32_t v : {151u, 152u, 153u, 172u}) {
        FileBytes f;
        f.I32(v).I32(1);
        // The option group has three words from 172, one from 152 and none before; 152 stores 5
        // but only 153 and later keep it, and from 172 the third word, 2, becomes nSize.
        f.I32(v >= 172 ? 3 : v >= 152 ? 1 : 0);
        if (v >= 152) f.I32(5);
        if (v >= 172) f.I32(1).I32(2);
        f.I32(2).Str("boss").Str("boss.bmp");
        std::vector<cDbBmpCharaExc> list;
        ASSERT_TRUE(ReadDatabaseFile(f.b, list)) << v;
        EXPECT_EQ(list[0].nDbOpt, v >= 153 ? 5 : 0) << v;
        EXPECT_EQ(list[0].nSize, v >= 172 ? 2 : 0) << v;
        EXPECT_EQ(list[0].strFile, "boss.bmp") << v;
    }
}

TEST(Database, MusicParameterFrom814)
{
    for (uint32_t v : {813u, 814u}) {
        FileBytes f;
        // The number group grows from one to two words at 814; the second, 99, becomes
        // nMusicParam, which stays 0 for 813.
        f.I32(v).I32(1).I32(v >= 814 ? 2 : 1).I32(0);
        if (v >= 814) f.I32(99);
        f.I32(2).Str("bgm").Str("a.ogg");
        std::vector<cDbBgm> list;
        ASSERT_TRUE(ReadDatabaseFile(f.b, list));
        EXPECT_EQ(list[0].nMusicParam, v >= 814 ? 99 : 0);
        EXPECT_EQ(list[0].strFile, "a.ogg");
    }
}

template <class T>
std::vector<T> EffectKinds(uint32_t v, std::initializer_list<int> kinds)
{
    FileBytes f;
    f.I32(v).I32(static_cast<int64_t>(kinds.size()));
    // Records differ only in kind; the parameters 11 to 15 are read back as nParam[0] to nParam[4]
    // unless the version rule replaces one.
    for (int k : kinds) f.I32(2).I32(k).I32(11).I32(12).I32(13).I32(14).I32(15).I32(1).Str("e");
    std::vector<T> list;
    EXPECT_TRUE(ReadDatabaseFile(f.b, list));
    return list;
}

TEST(Database, EffectsOfVersion510AndOlderGetTheLaterParameters)
{
    struct Case {
        int kind;
        int param4, param5;
    };
    // Character effects: the waves' roughness, the circle's roughness.
    for (const Case& c : {Case{4, 14, 2}, Case{5, 14, 2}, Case{10, 2, 15}, Case{6, 14, 15}}) {
        auto list = EffectKinds<cDbCharaEffect>(510, {c.kind});
        EXPECT_EQ(list[0].nParam[3], c.param4) << c.kind;
        EXPECT_EQ(list[0].nParam[4], c.param5) << c.kind;
        EXPECT_EQ(list[0].nParam[0], 11);
    }
    // Screen effects differ: kind 6 gets 8 and kind 7 gets 10 in nParam[4], kind 10 gets 8 in
    // nParam[3], and kind 4 keeps the file's values.
    for (const Case& c : {Case{6, 14, 8}, Case{7, 14, 10}, Case{10, 8, 15}, Case{4, 14, 15}}) {
        auto list = EffectKinds<cDbScrEffect>(510, {c.kind});
        EXPECT_EQ(list[0].nParam[3], c.param4) << c.kind;
        EXPECT_EQ(list[0].nParam[4], c.param5) << c.kind;
    }
    // From 511 on the file's parameters stand.
    EXPECT_EQ(EffectKinds<cDbCharaEffect>(511, {4})[0].nParam[4], 15);
    EXPECT_EQ(EffectKinds<cDbScrEffect>(511, {10})[0].nParam[3], 14);
}

TEST(Database, DamagedListsFailCleanly)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"shorter than the version word", {0x48, 0x03, 0}},
        {"no count", FileBytes().I32(840).b},
        {"count -1", FileBytes().I32(840).I32(-1).b},
        {"count 2^31-1", FileBytes().I32(840).I32(0x7FFFFFFF).b},
        {"more records than bytes", FileBytes().I32(840).I32(3).I32(1).I32(0).I32(0).b},
        {"frame count 2^31-1", FileBytes().I32(840).I32(1).I32(3).I16(0).U8(1).I16(0).I32(0).I32(0x7FFFFFFF).b},
        {"newer file", FileBytes().I32(841).I32(0).b},
    };
    for (const Case& c : cases) {
        std::vector<cDbAnime> list;
        // Every case must be rejected: a short version word, a missing, negative or impossible
        // count, records or frames the bytes cannot hold, and a version above 840.
        EXPECT_FALSE(ReadDatabaseFile(c.file, list)) << c.what;
    }
    // After the loop g_bNewerFile is 1, left by rejecting the version-841 file.
    EXPECT_EQ(g_bNewerFile, 1);
}

// Writes every list of a database with one record that differs from the
// defaults, and checks each file's bytes survive a read and a write.
TEST(Database, CurrentFilesWriteBackTheSameBytes)
{
    cDatabase db;
    db.vAnimeSet.resize(2);
    // Each animation set already holds at least four animations, so vAnime[3] is written without a
    // resize.
    db.vAnimeSet[1].vAnime[3].vFrame.resize(3);
    db.vAnimeSet[1].vAnime[3].vFrame[2].nPattern = -3;
    db.vAnime.resize(1);
    db.vSwordType.resize(1);
    db.vSwordType[0].vSwordFrame.resize(2);
    db.vSwordType[0].vSwordFrame[1].bSwMirrorY = 1;
    db.vEffect.resize(1);
    db.vEffect[0].vEffectFrame.resize(1);
    db.vCharaEffect.resize(2);
    db.vCharaEffect[1].nParam[4] = -9;
    db.vScrEffect.resize(1);
    db.vBgm.resize(1);
    db.vBgm[0].strFile = GameText("曲.ogg");
    // ForEachList hands over each list with its name; the generic lambda declares an empty list of
    // the same type to read the bytes back into.
    db.ForEachList([](const char* name, auto& list) {
        std::vector<uint8_t> bytes = WriteDatabaseFile(list);
        std::remove_reference_t<decltype(list)> back;
        ASSERT_TRUE(ReadDatabaseFile(bytes, back)) << name;
        EXPECT_EQ(WriteDatabaseFile(back), bytes) << name;
    });
}

struct DatabaseLoad : ::testing::Test {
    test::TempDir dir;
    // The working directory becomes the temporary folder, since the data folder is found relative
    // to it.
    test::ScopedCwd cwd{dir.Path()};
    void SetUp() override
    {
        ReportOpen((dir.Path() / "Report_Game.txt").string());
        test::WriteStartableData(dir.Path() / "data");
    }
    void TearDown() override
    {
        ReportOpen("");
        // Database() is shared across tests, so it is reset to keep one test's load out of the
        // next.
        Database() = cDatabase{};
        TakeCloseRequest();
    }
    std::string Log() { return test::ReadText(dir.Path() / "Report_Game.txt"); }
};

TEST_F(DatabaseLoad, EntryZeroOfTheEffectListsIsNone)
{
    std::vector<cDbCharaEffect> effects(2);
    effects[0].nKind = 5;
    effects[1].nKind = 5;
    test::WriteBytes(dir.Path() / "data/database/CharaEffect.dat", WriteDatabaseFile(effects));
    ASSERT_TRUE(LoadDatabase());  // ScrEffect.dat has no entries: nothing to mend there
    // LoadDatabase sets entry 0 of the effect list to kind 0; entry 1 keeps the stored 5.
    EXPECT_EQ(Database().vCharaEffect[0].nKind, 0);
    EXPECT_EQ(Database().vCharaEffect[1].nKind, 5);
    EXPECT_TRUE(Database().vScrEffect.empty());
    EXPECT_EQ(Database().bLoaded, 1);
}

TEST_F(DatabaseLoad, FirstFailingFileIsReportedAndTheDatabaseStaysAsItWas)
{
    std::vector<cDbSound> sounds(3);
    test::WriteBytes(dir.Path() / "data/database/Sound.dat", WriteDatabaseFile(sounds));
    ASSERT_TRUE(LoadDatabase());
    test::WriteText(dir.Path() / "data/database/Effect.dat", std::string("\x49\x03\x00\x00", 4));
    std::filesystem::remove(dir.Path() / "data/database/Picture.dat");
    // Effect.dat now holds only a version word and Picture.dat is gone; loading stops at
    // Effect.dat, which is read before Picture.dat.
    EXPECT_FALSE(LoadDatabase());
    // The failed load leaves the earlier successful load's three sounds in place.
    EXPECT_EQ(Database().vSound.size(), 3u);
    std::string log = Log();
    EXPECT_NE(log.find("data\\database\\Effect.dat の読み込みに失敗しました！\n"
                       "ソフトより上位のバージョンのファイルは使用できません。"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Picture.dat"), std::string::npos) << "the files after the failure are not read";
}

TEST_F(DatabaseLoad, CarriageReturnsLeaveTheNames)
{
    std::vector<cDbPicture> pictures(1);
    pictures[0].strName = "a\r\nb";
    test::WriteBytes(dir.Path() / "data/database/Picture.dat", WriteDatabaseFile(pictures));
    ASSERT_TRUE(LoadDatabase());
    // Loading turns the stored CR LF into a bare LF.
    EXPECT_EQ(Database().vPicture[0].strName, "a\nb");
}

}  // namespace
}  // namespace ulv
