// Palette entries (blocks, characters, items), inheritance and the common
// palette file.
#include "data/EntryFixture.h"
#include "data/Database.h"
#include "data/Palette.h"
#include "data/RecordJson.h"
#include "data/Stage.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

using test::FileBytes;

// The database as the entries see it during a test, emptied afterwards.
struct WithDatabase {
    // Sizes the database lists that entry validation checks references against: pictures, sounds,
    // and the same count for anime sets, character effects and effects. It then marks the database
    // loaded.
    WithDatabase(size_t pictures, size_t sounds, size_t others)
    {
        cDatabase& db = Database();
        db.vBmpCharaExc.resize(pictures);
        db.vSound.resize(sounds);
        db.vAnimeSet.resize(others);
        db.vCharaEffect.resize(others);
        db.vEffect.resize(others);
        db.bLoaded = 1;
    }
    // The whole database is reset to a default one, so later tests do not see this test's sizes or
    // the loaded mark.
    ~WithDatabase() { Database() = cDatabase{}; }
};

// Reads one character entry as a file of the given version would store it. The read must succeed
// and consume every byte, which catches any gap between the fixture's column widths and the
// reader's.
cEdChara ReadChara(const FileBytes& f, uint32_t version)
{
    ByteReader r(f.b);
    cReadContext ctx;
    ctx.fileVersion = version;
    cEdChara c;
    EXPECT_TRUE(c.Read(r, ctx));
    EXPECT_EQ(r.Remaining(), 0u);
    return c;
}

// The 53 kCharaColumns widths add up to 82 bytes. Position 3, 4 and carried item -1 come from the
// fixed values test::Chara writes.
TEST(CharaEntry, CurrentLayoutIs82BytesAndWritesBackTheSameBytes)
{
    EXPECT_EQ(cEdChara{}.Fields().FieldBytes(), 82u);
    EXPECT_EQ(cEdChara{}.Fields().Fields().size(), 53u);
    FileBytes f;
    test::Chara(f, 840,
                {{"nInheritNo", 0}, {"nImageNo", 300}, {"nMaxHP", 123456}, {"nOperator", 1}, {"nGroup", 5},
                 {"nGiant", 3}, {"nActMode", 2}, {"nDefence", -7}, {"nInvincibleColor", 9}, {"nBoxMode", 3}},
                std::vector<uint8_t>(37, 0), "敵");
    cEdChara c = ReadChara(f, 840);
    EXPECT_EQ(c.nImageNo, 300);
    EXPECT_EQ(c.nMaxHP, 123456);
    EXPECT_EQ(c.nGroup, 5);
    EXPECT_EQ(c.nGiant, 3);
    EXPECT_EQ(c.nActMode, 2);
    EXPECT_EQ(c.nDefence, -7);
    EXPECT_EQ(c.nInvincibleColor, 9);
    EXPECT_EQ(c.nBoxMode, 3);
    EXPECT_EQ(c.nPosX, 3);
    EXPECT_EQ(c.nPosY, 4);
    EXPECT_EQ(c.nCarryItemNo, -1);
    ByteWriter w;
    c.Write(w);
    // Writing back must reproduce the fixture bytes exactly, including the 37 flags and the name.
    EXPECT_EQ(w.Data(), f.b);
}

// The group-member columns appear in JSON under both their raw names and their nMember names. For
// example, nCharaOpt7A -5 shows as nMemberOffsetX -5 and nCharaOpt8B -32 as nMemberStepY -32.
TEST(CharaEntry, GroupMemberFieldsHaveTheirOwnNamesInJson)
{
    FileBytes f;
    test::Chara(f, 840,
                {{"nOperator", 1}, {"nGiant", 1}, {"nCharaOpt6", 3}, {"nCharaOpt7A", -5}, {"nCharaOpt7B", 40}, {"nCharaOpt7C", 1},
                 {"nCharaOpt8A", 7}, {"nCharaOpt8B", -32}, {"nCharaOpt8C", 0}},
                std::vector<uint8_t>(37, 0), "群");
    cEdChara c = ReadChara(f, 840);
    nlohmann::json j = RecordToJson(c);
    EXPECT_EQ(j["nMemberCount"], 3);
    EXPECT_EQ(j["nMemberOffsetX"], -5);
    EXPECT_EQ(j["nMemberStepX"], 40);
    EXPECT_EQ(j["bMemberMirrorX"], 1);
    EXPECT_EQ(j["nMemberOffsetY"], 7);
    EXPECT_EQ(j["nMemberStepY"], -32);
    EXPECT_EQ(j["bMemberMirrorY"], 0);

    // Back from the JSON: the same bytes; the new names alone are enough.
    std::string error;
    cEdChara back;
    ASSERT_TRUE(RecordFromJson(back, j, error)) << error;
    ByteWriter w;
    back.Write(w);
    EXPECT_EQ(w.Data(), f.b);
    nlohmann::json named = j;
    // With the raw keys removed, the member names alone set the fields: count 5 goes to nCharaOpt6
    // and step -8 to nCharaOpt7B.
    for (const char* raw : {"nCharaOpt6", "nCharaOpt7B"}) named.erase(raw);
    named["nMemberCount"] = 5;
    named["nMemberStepX"] = -8;
    ASSERT_TRUE(RecordFromJson(back, named, error)) << error;
    EXPECT_EQ(back.nCharaOpt6, 5);
    EXPECT_EQ(back.nCharaOpt7B, -8);

    nlohmann::json clash = j;
    // The raw nCharaOpt8B is still -32 while nMemberStepY says 1. Conflicting spellings make
    // RecordFromJson fail with an error containing "disagree".
    clash["nMemberStepY"] = 1;
    EXPECT_FALSE(RecordFromJson(back, clash, error));
    EXPECT_NE(error.find("disagree"), std::string::npos) << error;
    nlohmann::json wide = named;
    wide["nMemberCount"] = 300;
    EXPECT_FALSE(RecordFromJson(back, wide, error)) << "the count is one byte";
}

// Returns the indexes of the non-zero flags, so a test can compare inheritance flags as a set.
std::set<size_t> SetFlags(const std::vector<uint8_t>& flags)
{
    std::set<size_t> out;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) out.insert(i);
    return out;
}

// Three groups are inserted in turn at 27, 24 and 21, each new flag set to 1. Starting from {27,
// 30}: the first insertion gives {27, 28, 31}, the second {24, 28, 29, 32}, the third {21, 25, 29,
// 30, 33}. nDefence, which 168 added, reads 0, and nInvincibleColor, which 285 added, defaults to
// 1.
TEST(CharaEntry, OlderVersionsAreCorrectedInOrder)
{
    // Version 167 stores 34 flags; the three later groups are inserted at
    // 27, 24 and 21 and inherit by default (final groups 29, 25 and 21).
    std::vector<uint8_t> old(34, 0);
    old[27] = old[30] = 1;
    FileBytes f167;
    test::Chara(f167, 167, {{"nGiant", 1}}, old);
    cEdChara c = ReadChara(f167, 167);
    EXPECT_EQ(SetFlags(c.vInherit), (std::set<size_t>{21, 25, 29, 30, 33}));
    EXPECT_EQ(c.nDefence, 0);
    EXPECT_EQ(c.nInvincibleColor, 1);

    struct Case {
        uint32_t version;
        test::Values in;
        int boxMode, scrollSync, invincibleColor, imageNo;
        std::set<size_t> flags;
    } cases[] = {
        {195, {{"nBoxMode", 2}, {"nImageKind", 3}, {"nImageNo", 5}}, 0, 0, 1, 6, {21, 25}},
        {205, {{"nBoxMode", 2}}, 3, 0, 1, 0, {21}},
        {205, {{"nBoxMode", 1}}, 1, 0, 1, 0, {21}},
        {209, {{"nBoxMode", 2}, {"nImageKind", 3}, {"nImageNo", 119}}, 2, 0, 1, 119, {21}},
        {218, {{"bScrollSync", 1}, {"nImageKind", 3}, {"nImageNo", 118}}, 0, 1, 1, 119, {}},
        {284, {{"bScrollSync", 1}, {"nImageKind", 3}, {"nImageNo", 5}}, 0, 1, 1, 5, {}},
    };
    for (const Case& k : cases) {
        // The stored flag count grows with the version: 35 before 201, 36 before 210, then 37.
        // Every case still ends with 37 flags.
        size_t stored = k.version < 201 ? 35 : k.version < 210 ? 36 : 37;
        FileBytes f;
        // test::Chara drops values for columns newer than the version. nBoxMode 2 at 195 is never
        // written and reads 0.
        test::Chara(f, k.version, k.in, std::vector<uint8_t>(stored, 0));
        cEdChara e = ReadChara(f, k.version);
        EXPECT_EQ(e.nBoxMode, k.boxMode) << k.version;
        EXPECT_EQ(e.bScrollSync, k.scrollSync) << k.version;
        EXPECT_EQ(e.nInvincibleColor, k.invincibleColor) << k.version;
        EXPECT_EQ(e.nImageNo, k.imageNo) << k.version;
        // nAppearEffectKind reads 0 in every case: versions before 196 lack the column, and the
        // others set no value for it.
        EXPECT_EQ(e.nAppearEffectKind, 0) << k.version;
        EXPECT_EQ(e.vInherit.size(), 37u) << k.version;
        EXPECT_EQ(SetFlags(e.vInherit), k.flags) << k.version;
    }
}

TEST(CharaEntry, ValidateKeepsValuesInTheirRanges)
{
    // One picture, no sounds, and two entries in each of the other lists, so effect 1 is in range
    // and effects 2 and 5 are not.
    WithDatabase db(1, 0, 2);
    FileBytes f;
    test::Chara(f, 840,
                {{"nOperator", 0}, {"bBlockChara", 1}, {"nCharaOpt6", 4}, {"nGiant", 0}, {"nGroup", 9},
                 {"nImageKind", 4}, {"nImageNo", 3}, {"nAnimeSetNo", -1}, {"nAppearEffectNo", 2},
                 {"nDeathEffectNo", 1}, {"nHitEffectNo", 5}},
                std::vector<uint8_t>(37, 0), "", 2);
    // Reading already validates the entry. Block-character 1 and member count 4 come back 0, giant
    // 0 becomes 1 and group 9 becomes 7. Out-of-range picture, anime set and effects become 0,
    // while death effect 1 stays, and both empty flows are removed.
    cEdChara c = ReadChara(f, 840);
    EXPECT_EQ(c.bBlockChara, 0);
    EXPECT_EQ(c.nCharaOpt6, 0);
    EXPECT_EQ(c.nGiant, 1);
    EXPECT_EQ(c.nGroup, 7);
    EXPECT_EQ(c.nImageNo, 0);  // picture 1 does not exist either
    EXPECT_EQ(c.nAnimeSetNo, 0);
    EXPECT_EQ(c.nAppearEffectNo, 0);
    EXPECT_EQ(c.nDeathEffectNo, 1);
    EXPECT_EQ(c.nHitEffectNo, 0);
    EXPECT_TRUE(c.vFlow.empty());  // empty flows disappear

    c.nGiant = 200;
    c.vFlow.resize(3);
    c.vFlow[1].nTrigger = 4;  // a flow with a trigger stays
    c.vFlow[2].nFlowId = 1;   // and one with an ID
    // Validate can also be called directly with a default context. Giant 200 is capped at 10, and
    // of three flows only the default one is removed, keeping the one with trigger 4 and the one
    // with ID 1.
    c.Validate(cReadContext{});
    EXPECT_EQ(c.nGiant, 10);
    ASSERT_EQ(c.vFlow.size(), 2u);
    EXPECT_EQ(c.vFlow[0].nTrigger, 4);
}

// Which members a group copies: the keys of the JSON form that change.
template <class T>
std::set<std::string> GroupMembers(int group, const T& source)
{
    // Entry 0 of the common list stays default and the source sits at 1. The tested entry inherits
    // from common entry 1 with only the given group flag set.
    std::vector<T> list(2);
    list[1] = source;
    cPaletteView view;
    if constexpr (std::is_same_v<T, cEdBlock>) view.block = &list;
    if constexpr (std::is_same_v<T, cEdChara>) view.chara = &list;
    if constexpr (std::is_same_v<T, cEdItem>) view.item = &list;
    cReadContext ctx;
    ctx.commonPalette = &view;
    T e;
    e.nInheritSrc = PAL_COMMON;
    e.nInheritNo = 1;
    e.vInherit.assign(T::kGroups, 0);
    e.vInherit[static_cast<size_t>(group)] = 1;
    nlohmann::json before = RecordToJson(e);
    e.ApplyInheritance(ctx);
    nlohmann::json after = RecordToJson(e);
    std::set<std::string> changed;
    // Keys whose JSON value changes after ApplyInheritance are the group's members. Only members
    // whose source value differs from the default show up, so each source sets every member to a
    // non-default value.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before[it.key()] != it.value()) changed.insert(it.key());
    return changed;
}

TEST(Inheritance, EachGroupCopiesItsMembers)
{
    cEdBlock b;
    b.strName = "b";
    b.vAppearCond.resize(1);
    b.nAppearMode = b.bAppearOnce = 1;
    b.nImageKind = 3, b.nImageNo = 4, b.nAnimeNo = 5, b.nDrawLayer = 1, b.bHidden = 1, b.bMark = 1, b.nMarkNo = 2;
    b.nHitType = 2, b.nPassGroup = 3, b.nFootAction = 1, b.nFootParam = 9, b.nItemSrc = 1, b.nItemNo = 1, b.bFixed = 1;
    const std::vector<std::set<std::string>> blockGroups = {
        {"strName"}, {"vAppearCond", "nAppearMode", "bAppearOnce"}, {"nImageKind", "nImageNo", "nAnimeNo"},
        {"nDrawLayer"}, {"bHidden"}, {"bMark", "nMarkNo"}, {"nHitType"}, {"nPassGroup"},
        {"nFootAction", "nFootParam"}, {"nItemSrc", "nItemNo"}, {"bFixed"}};
    for (int g = 0; g < cEdBlock::kGroups; ++g) EXPECT_EQ(GroupMembers(g, b), blockGroups[g]) << "block group " << g;

    cEdItem i;
    i.strName = "i";
    i.vAppearCond.resize(1);
    i.nAppearMode = i.bAppearOnce = 1;
    i.nItemProp2 = 2, i.nItemProp3 = 3, i.nImageKind = 0, i.nImageNo = 4, i.nAnimeNo = 5, i.nItemZ = 2;
    i.bItemHidden = 1, i.bItemMark = 1, i.nItemMarkNo = 3, i.nItemScale = 2, i.nTakeMode = 1, i.bTakeEffect = 0;
    i.nSoundNo = 7;
    i.vCmd.resize(1);
    const std::vector<std::set<std::string>> itemGroups = {
        {"strName"}, {"vAppearCond", "nAppearMode", "bAppearOnce"}, {"nItemProp2"}, {"nItemProp3"},
        {"nImageKind", "nImageNo", "nAnimeNo"}, {"nItemZ"}, {"bItemHidden"}, {"bItemMark", "nItemMarkNo"},
        {"nItemScale"}, {"nTakeMode"}, {"bTakeEffect"}, {"nSoundNo"}, {"vCmd"}};
    for (int g = 0; g < cEdItem::kGroups; ++g) EXPECT_EQ(GroupMembers(g, i), itemGroups[g]) << "item group " << g;

    // A character differing from the defaults in every member.
    cEdChara c;
    // Adding 1 to every integer key, member aliases included, makes every member differ from the
    // default. The aliases rise together with their raw fields, so they still agree and
    // RecordFromJson accepts them.
    nlohmann::json j = RecordToJson(c);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_number_integer()) *it = it->get<int>() + 1;
    j["strName"] = "c";
    std::string error;
    ASSERT_TRUE(RecordFromJson(c, j, error)) << error;
    c.vAppearCond.resize(1);
    c.vFlow.resize(1);
    c.vFlow[0].nTrigger = 1;
    const std::vector<std::set<std::string>> charaGroups = {
        {"strName"}, {"nOperator", "nPlayerNo"}, {"nGroup"}, {"nCharaId"},
        {"vAppearCond", "nAppearMode", "bAppearOnce"}, {"nDir"}, {"nCharaOpt6", "nMemberCount"},
        {"nCharaOpt7A", "nCharaOpt7B", "nCharaOpt7C", "nMemberOffsetX", "nMemberStepX", "bMemberMirrorX"},
        {"nCharaOpt8A", "nCharaOpt8B", "nCharaOpt8C", "nMemberOffsetY", "nMemberStepY", "bMemberMirrorY"},
        {"nImageKind", "nImageNo", "nAnimeNo"}, {"nAnimeSetNo"}, {"nZ"}, {"bTransparent"},
        {"nAppearEffectNo", "nAppearEffectKind", "nAppearEffectParam"}, {"nDeathEffectNo", "nDeathEffectKind"},
        {"bMark", "nMarkNo"}, {"bDirFixed"}, {"nFlying"}, {"nInvincible", "nInvincibleColor"}, {"bBlockChara"},
        {"nGiant"}, {"bScrollSync"}, {"nSightShape", "nSight"}, {"nMaxHP"}, {"nMaxSP"}, {"nBoxMode"},
        {"nBodyPower"}, {"nBodyImpact"}, {"nHitEffectNo"}, {"nDefence"}, {"nImpactResist"}, {"nStopEase"},
        {"nActRange", "nActMode"}, {"nActGroup", "bActGroup"}, {"nScore"}, {"nCharaOpt35"}, {"vFlow"}};
    for (int g = 0; g < cEdChara::kGroups; ++g) EXPECT_EQ(GroupMembers(g, c), charaGroups[g]) << "chara group " << g;
}

// A block written by hand: 18 fields, name, position, flags, no conditions.
void Block(FileBytes& f, int inheritSrc, int inheritNo, int imageKind, int imageNo, int hitType,
           std::vector<uint8_t> flags = std::vector<uint8_t>(11, 0), int nameLen = 0)
{
    // Eighteen fields in 26 bytes. The first is the inherit source, then the inherit number,
    // picture number and kind, with the hit type first on the next line.
    f.I32(18).U8(inheritSrc).I16(inheritNo).U8(0).U8(0).I16(imageNo).U8(imageKind).I16(0).U8(0).U8(0).U8(0).I16(0);
    f.U8(hitType).U8(255).U8(0).I32(0).U8(0).I16(0).U8(0);
    // A one-string list holding a name of nameLen 'x' characters, then position 0, 0, the flag
    // count and flags, and an empty condition list.
    f.I32(1).Str(std::string(static_cast<size_t>(nameLen), 'x'));
    f.I16(0).I16(0).I32(static_cast<int64_t>(flags.size()));
    for (uint8_t b : flags) f.U8(b);
    f.I32(0);
}

TEST(CommonPalette, MinimalFileIs578BytesAndShortListsGrowToTwo)
{
    // The default palette file writes to 578 bytes. A second read and write must match the first,
    // so loading settles the default entries in one pass.
    std::vector<uint8_t> bytes = WriteRecordBytes(cPaletteFile{});
    EXPECT_EQ(bytes.size(), 578u);
    cPaletteFile p;
    ASSERT_TRUE(ReadRecordBytes(p, bytes));
    // A loaded palette writes back the bytes it was read from (entry 0 of
    // the blocks is validated into a cell that never hits).
    std::vector<uint8_t> loaded = WriteRecordBytes(p);
    EXPECT_EQ(loaded.size(), 578u);
    ASSERT_TRUE(ReadRecordBytes(p, loaded));
    EXPECT_EQ(WriteRecordBytes(p), loaded);

    FileBytes f;
    f.I32(840).I32(0).I32(0);
    f.I32(1);
    // Entry 0 with picture 5 and a four-character name. The reader resets it to the empty entry,
    // and the missing character and item entries grow to two.
    Block(f, 0, 0, 0, 5, 1, std::vector<uint8_t>(11, 0), 4);  // entry 0 with values: reset to the empty entry
    f.I32(0).I32(0);
    ASSERT_TRUE(ReadRecordBytes(p, f.b));
    ASSERT_EQ(p.vBlock.size(), 2u);
    EXPECT_EQ(p.vBlock[0].nImageNo, 0);
    EXPECT_EQ(p.vBlock[0].strName, "");
    EXPECT_EQ(p.vChara.size(), 2u);
    EXPECT_EQ(p.vItem.size(), 2u);
}

TEST(CommonPalette, EntriesInheritFromEarlierEntriesOfTheFile)
{
    std::vector<uint8_t> flags(11, 0);
    flags[2] = flags[6] = 1;  // picture and hit type
    FileBytes f;
    f.I32(218).I32(0).I32(0);
    f.I32(6);
    Block(f, 0, 0, 0, 0, 1);
    // Version 218 keeps shot image 119 but turns shot image 5 into 6.
    Block(f, 0, 0, 3, 119, 1);         // shot image 119 of version 218 stays 119
    Block(f, 0, 0, 3, 5, 2);           // shot image 5 becomes 6
    // This entry takes picture kind 3, number 6 and hit type 2 from entry 2 after entry 2 has been
    // converted. Each entry is converted before later entries inherit from it.
    Block(f, 1, 2, 0, 9, 1, flags);    // inherits picture and hit type from entry 2
    // Entry 0 is not used as a source: this entry keeps picture 7, and its inherit source stays 1.
    Block(f, 1, 0, 0, 7, 1, flags);    // inherits from entry 0: keeps its own values
    // A reference to entry 40, past the end of the list, resets the inherit source to 0.
    Block(f, 1, 40, 0, 8, 0, flags);   // no entry 40: no inheritance
    f.I32(0).I32(0);
    cPaletteFile p;
    ASSERT_TRUE(ReadRecordBytes(p, f.b));
    EXPECT_EQ(p.vBlock[1].nImageNo, 119);
    EXPECT_EQ(p.vBlock[2].nImageNo, 6);
    EXPECT_EQ(p.vBlock[3].nImageNo, 6);
    EXPECT_EQ(p.vBlock[3].nImageKind, 3);
    EXPECT_EQ(p.vBlock[3].nHitType, 2);
    EXPECT_EQ(p.vBlock[4].nImageNo, 7);
    EXPECT_EQ(p.vBlock[4].nInheritSrc, 1);
    EXPECT_EQ(p.vBlock[5].nInheritSrc, 0);
    // No entry keeps a set flag once the file is read, including entries 3 and 4, which had flags
    // 2 and 6 set.
    for (const cEdBlock& b : p.vBlock) EXPECT_EQ(SetFlags(b.vInherit), std::set<size_t>{});
}

TEST(CommonPalette, ValidateCorrectsReferencesAndEmptyBlocks)
{
    // No pictures, three sounds, so sound 3 is one past the last valid index and picture 1 is out
    // of range.
    WithDatabase db(0, 3, 0);
    cPaletteFile p;
    p.vBlock.resize(3);
    p.vBlock[1].nImageNo = 0;
    p.vBlock[1].nHitType = 2;
    p.vBlock[1].bFixed = 1;
    p.vBlock[2].nImageNo = 1;
    p.vBlock[2].nItemSrc = PAL_COMMON;
    p.vBlock[2].nItemNo = -1;  // negative indexes are outside the list too
    p.vItem.resize(2);
    p.vItem[1].nSoundNo = 3;  // as many sounds as the database holds
    p.vItem[1].nItemScale = 0;
    cPaletteFile q;
    ASSERT_TRUE(ReadRecordBytes(q, WriteRecordBytes(p)));
    // A block with picture 0 counts as empty, and its hit type and fixed flag are cleared.
    EXPECT_EQ(q.vBlock[1].nHitType, 0);
    EXPECT_EQ(q.vBlock[1].bFixed, 0);
    EXPECT_EQ(q.vBlock[2].nItemSrc, 0);
    EXPECT_EQ(q.vBlock[2].nItemNo, 0);
    EXPECT_EQ(q.vItem[1].nSoundNo, 0);
    // Scale 0 is raised to 1.
    EXPECT_EQ(q.vItem[1].nItemScale, 1);
    cPaletteView view = q.View();
    // FindItemEntry returns only entries inside the common list. Index 2 past the end returns
    // null, and so do the stage source without a stage and the unknown source 3.
    EXPECT_EQ(FindItemEntry(&view, nullptr, PAL_COMMON, 1), &q.vItem[1]);
    EXPECT_EQ(FindItemEntry(&view, nullptr, PAL_COMMON, 2), nullptr);
    EXPECT_EQ(FindItemEntry(&view, nullptr, PAL_STAGE, 1), nullptr);
    EXPECT_EQ(FindItemEntry(&view, nullptr, 3, 1), nullptr);
}

TEST(CommonPalette, ABlockKeepsItsItemOfTheSameFileReadAfterIt)
{
    // The items are read after the blocks: the reference is checked once
    // the whole file is read.
    WithDatabase db(0, 3, 0);
    cPaletteFile p;
    p.vBlock.resize(2);
    p.vBlock[1].nImageNo = 1;
    p.vBlock[1].nItemSrc = PAL_COMMON;
    p.vBlock[1].nItemNo = 1;
    p.vItem.resize(2);
    cPaletteFile q;
    // The item list is read after the blocks, yet block 1 keeps its reference to common item 1,
    // because references are checked once the whole file is read.
    ASSERT_TRUE(ReadRecordBytes(q, WriteRecordBytes(p)));
    EXPECT_EQ(q.vBlock[1].nItemSrc, PAL_COMMON);
    EXPECT_EQ(q.vBlock[1].nItemNo, 1);

    cEdStage s;
    s.vPalBlock.resize(2);
    s.vPalBlock[1].nImageNo = 1;
    s.vPalBlock[1].nItemSrc = PAL_STAGE;
    s.vPalBlock[1].nItemNo = 1;
    s.vPalItem.resize(2);
    cEdStage t;
    // A stage's block palette keeps a reference to an item of the same stage in the same way.
    ASSERT_TRUE(ReadRecordBytes(t, WriteRecordBytes(s)));
    EXPECT_EQ(t.vPalBlock[1].nItemSrc, PAL_STAGE) << "the same within a stage's palette";
    EXPECT_EQ(t.vPalBlock[1].nItemNo, 1);
}

TEST(CommonPalette, CorruptCountsFailCleanly)
{
    std::vector<uint8_t> good = WriteRecordBytes(cPaletteFile{});
    // The count words of the block, character and item lists: after the 12-byte header, then past
    // the 122 bytes of the two default blocks, then past the 302 bytes of the two default
    // characters.
    for (size_t at : {12u, 12u + 4 + 122, 12u + 4 + 122 + 4 + 302}) {
        // A negative count, the largest 32-bit count and a count far beyond the remaining bytes
        // must all fail the read.
        for (int32_t n : {-1, 0x7FFFFFFF, 100000}) {
            std::vector<uint8_t> bad = good;
            for (int i = 0; i < 4; ++i) bad[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
            cPaletteFile p;
            EXPECT_FALSE(ReadRecordBytes(p, bad)) << at << " " << n;
        }
    }
    // Cuts from 0 bytes up in steps of 7, each of which must fail the read.
    for (size_t len = 0; len < good.size(); len += 7) {
        cPaletteFile p;
        EXPECT_FALSE(ReadRecordBytes(p, std::span<const uint8_t>(good.data(), len))) << len;
    }
}

TEST(CommonPalette, TestPlayFlowsAreDroppedOutsideATestPlay)
{
    cPaletteFile p;
    p.vChara.resize(2);
    p.vChara[1].vFlow.resize(2);
    p.vChara[1].vFlow[0].bTestPlayOnly = 1;
    p.vChara[1].vFlow[0].nTrigger = 1;
    p.vChara[1].vFlow[1].nTrigger = 2;
    // The copy is prepared for a test play and keeps both flows. The original is prepared for
    // normal play and loses only the test-play flow, leaving the one with trigger 2.
    cPaletteFile test = p;
    test.PrepareForPlay(true);
    EXPECT_EQ(test.vChara[1].vFlow.size(), 2u);
    p.PrepareForPlay(false);
    ASSERT_EQ(p.vChara[1].vFlow.size(), 1u);
    EXPECT_EQ(p.vChara[1].vFlow[0].nTrigger, 2);
}

}  // namespace
}  // namespace ulv
