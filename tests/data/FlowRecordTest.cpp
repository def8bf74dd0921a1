/*
 * Tests how flow records (conditions, key conditions, flows, commands and whole flow files) are
 * written, read and brought up to version 840 from older versions. Expected bytes are built by
 * hand with Builder and compared against WriteRecordBytes. Old bytes or fields are fed through
 * ReadRecordBytes or Convert(version), and the corrected values are checked. Other tests
 * round-trip a file holding every command kind through bytes and JSON. The rest check the nesting
 * cap, deep copies of command blocks, out-of-range parameter access and oversized key lists.
 */
#include "data/Flow.h"
#include "data/RecordJson.h"

#include "core/Process.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian byte writer for expected layouts. I16 and I32 take signed values and write their
// two's-complement bytes low byte first, so I16(-1) gives FF FF and I32(840) gives 48 03 00 00.
struct Builder {
    Bytes b;
    Builder& U8(uint8_t v) { b.push_back(v); return *this; }
    Builder& I16(int16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)); }
    Builder& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
};

struct FlowRecords : ::testing::Test {
    // TakeCloseRequest runs after every test in this fixture, including failed ones.
    void TearDown() override { TakeCloseRequest(); }
};

// A version-840 condition is the version word, the field count 17, then 17 fields. In order: one
// byte, three 32-bit words, four bytes, a 16-bit field, four bytes, a 16-bit field and three
// bytes. That is 28 bytes, followed by a final zero word.
TEST_F(FlowRecords, ConditionLayoutOfToday)
{
    cCond c;
    c.nCondKind = 4;
    c.nValue = -2;
    c.nIndex = 0x0102;
    c.nRightIndex = -1;
    c.nShape = 6;
    Builder e;
    // nCondKind is the first byte and nValue the first word. nIndex is the first 16-bit field,
    // nRightIndex the second, and nShape the last byte.
    e.I32(840).I32(17).U8(4).I32(-2).I32(0).I32(0).U8(0).U8(0).U8(0).U8(0).I16(0x0102).U8(0).U8(0).U8(0).U8(0)
        .I16(-1).U8(0).U8(0).U8(6).I32(0);
    EXPECT_EQ(WriteRecordBytes(c), e.b);
}

TEST_F(FlowRecords, ConditionOfTheFirstLayoutIsConverted)
{
    // Version 100: kind, value, two discarded 16-bit values, operator,
    // percentage (from 43), shape. Kind 5 was the distance condition then.
    Builder f;
    // Version 100, seven fields: kind 5, value 3, the two 16-bit values the reader drops, operator
    // 1, percentage flag 1 and shape 6, then the final zero word.
    f.I32(100).I32(7).U8(5).I32(3).I16(0x1111).I16(0x2222).U8(1).U8(1).U8(6).I32(0);
    cCond c;
    ASSERT_TRUE(ReadRecordBytes(c, f.b));
    // The old distance kind 5 is read as kind 7, so the numbering in force today is what the rest
    // of the code sees.
    EXPECT_EQ(c.nCondKind, 7);
    EXPECT_EQ(c.nValue, 3);
    EXPECT_EQ(c.nOp, 1);
    EXPECT_EQ(c.bPercent, 1);
    EXPECT_EQ(c.nShape, 6);
    EXPECT_EQ(c.nWho, 0);
    EXPECT_EQ(c.nRightKind, 1);  // distance conditions before 746 measure from target 1
    EXPECT_EQ(c.nRightWho, 1);
}

TEST_F(FlowRecords, ConditionCorrections)
{
    // Each case gives the source version, the fields before Convert and the fields expected after
    // it. All corrections for versions after the given one apply in sequence.
    struct Case {
        uint32_t version;
        uint8_t kind, who, what, op, rightKind, rightWho, rightWhat;
        uint8_t kindOut, whoOut, whatOut, opOut, rightWhoOut, rightWhatOut;
    } cases[] = {
        {160, 6, 0, 2, 0, 0, 0, 0, /**/ 6, 0, 2, 1, 0, 0},     // standing test flipped before 161
        {167, 4, 0, 10, 0, 2, 1, 12, /**/ 4, 0, 12, 0, 1, 14},  // moved at 10 (168), then at 5 (203)
        {167, 4, 2, 10, 0, 0, 0, 0, /**/ 4, 5, 10, 0, 0, 0},    // ... then who 2 became 5 before 767
        {202, 4, 0, 5, 0, 0, 0, 0, /**/ 4, 0, 6, 0, 0, 0},
        {209, 5, 1, 6, 0, 0, 0, 0, /**/ 5, 1, 7, 0, 0, 0},
        {766, 5, 2, 1, 0, 0, 3, 0, /**/ 5, 5, 1, 0, 6, 0},
        {840, 4, 2, 10, 0, 0, 0, 0, /**/ 4, 2, 10, 0, 0, 0},
    };
    // Each condition starts from defaults apart from the listed fields. Streaming the version into
    // the failure message names the failing row.
    for (const Case& t : cases) {
        cCond c;
        c.nCondKind = t.kind;
        c.nWho = t.who;
        c.nWhat = t.what;
        c.nOp = t.op;
        c.nRightKind = t.rightKind;
        c.nRightWho = t.rightWho;
        c.nRightWhat = t.rightWhat;
        c.Convert(t.version);
        EXPECT_EQ(c.nCondKind, t.kindOut) << t.version;
        EXPECT_EQ(c.nWho, t.whoOut) << t.version;
        EXPECT_EQ(c.nWhat, t.whatOut) << t.version;
        EXPECT_EQ(c.nOp, t.opOut) << t.version;
        EXPECT_EQ(c.nRightWho, t.rightWhoOut) << t.version;
        EXPECT_EQ(c.nRightWhat, t.rightWhatOut) << t.version;
    }
}

// Trigger renumbering depends on the version. Trigger 11 becomes 14 when written by 131 but 13
// when written by 132, so one shift covers only files up to 131. Trigger 18 becomes 21 up to 761
// and is left alone from 762. At 100, trigger 4 loses its group 2, while trigger 16 at 163 keeps
// group 3.
TEST_F(FlowRecords, TriggerCorrections)
{
    struct Case {
        uint32_t version;
        uint8_t trigger, group, triggerOut, groupOut;
    } cases[] = {
        {100, 4, 2, 4, 0},   {100, 5, 0, 7, 0},   {131, 11, 0, 14, 0}, {131, 16, 0, 22, 0},
        {132, 11, 0, 13, 0}, {163, 16, 3, 21, 3}, {163, 0, 3, 0, 3},   {761, 18, 0, 21, 0},
        {762, 18, 0, 18, 0},
    };
    for (const Case& t : cases) {
        cFlow f;
        f.nTrigger = t.trigger;
        f.nGroup = t.group;
        f.Convert(t.version);
        EXPECT_EQ(f.nTrigger, t.triggerOut) << t.version << " " << int(t.trigger);
        EXPECT_EQ(f.nGroup, t.groupOut) << t.version << " " << int(t.trigger);
    }
}

// Convert can renumber the kind, move, rescale, pad or drop parameters, and rewrite the move or
// shot block. For example, kind 37 at 725 becomes 38, and its parameters 9, 14 become 11, 21,
// padded to five. Kind 21 before 767 moves its only parameter to index 1 of sixteen.
TEST_F(FlowRecords, CommandCorrections)
{
    struct Case {
        const char* what;
        uint32_t version;
        uint8_t item;
        int8_t kind;
        std::vector<int32_t> params;
        int8_t kindOut;
        std::vector<int32_t> paramsOut;
    } cases[] = {
        {"stage clear resized", 144, 0, 17, {1, 2}, 17, {1, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"stage clear mode moved", 721, 0, 17, {2}, 17, {3}},
        {"music loops", 165, 0, 35, {7}, 36, {7, 1}},
        {"target before 767", 766, 0, 21, {5}, 21, {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"arrangement of shots", 725, 0, 37, {9, 14}, 38, {11, 21, 0, 0, 0}},
        {"arrangement renumbered", 733, 0, 37, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
        {"item kinds renumbered", 733, 1, 9, {}, 10, {}},
        {"status index shift", 200, 0, 22, {0, 0, 0, 0, 6, 0, 2, 0, 0, 0, 0, 0, 0, 6}, 22,
         {0, 0, 0, 0, 7, 0, 2, 0, 0, 0, 0, 0, 0, 7}},
        {"status targets", 766, 0, 22, {0, 0, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 3, 1}, 22,
         {0, 0, 0, 5, 1, 0, 2, 0, 0, 0, 0, 0, 6, 1}},
        {"status 2", 209, 0, 23, {0, 6}, 23, {0, 7, 0, 0, 0}},
        {"status 2 short list", 100, 0, 23, {}, 23, {0, 0, 0, 0, 0}},
        {"summons lose their parameters", 202, 0, 14, {1, 2, 3}, 14, {}},
        {"turn choices", 766, 0, 9, {4}, 9, {10}},
        {"graphic", 218, 0, 25, {3, 119}, 26, {3, 119}},
        {"today's file unchanged", 840, 0, 22, {0, 0, 0, 2}, 22, {0, 0, 0, 2}},
    };
    // Each case starts with only bItemList, nKind and vParam set, so the expected list shows
    // Convert's padding and trimming exactly.
    for (const auto& t : cases) {
        cFlowCmd c;
        c.bItemList = t.item;
        c.nKind = t.kind;
        c.vParam = t.params;
        c.Convert(t.version);
        EXPECT_EQ(c.nKind, t.kindOut) << t.what;
        EXPECT_EQ(c.vParam, t.paramsOut) << t.what;
    }
    // A shot command's block is corrected too: graphic 5 in a version-219 file becomes 6.
    cFlowCmd shot;
    shot.nKind = 11;
    shot.pShot = std::make_unique<cEdShot>();
    shot.pShot->nGraphic = 5;
    shot.Convert(219);
    EXPECT_EQ(shot.pShot->nGraphic, 6);
    // In a 766 file, a move block's direction mode 2 becomes 5, in line with the who 2 to 5 change
    // for conditions.
    cFlowCmd warp;
    warp.nKind = 20;  // below 24: the same number before the renumbering
    warp.pMove = std::make_unique<cEdMove>();
    warp.pMove->nDirMode = 2;
    warp.Convert(766);
    EXPECT_EQ(warp.pMove->nDirMode, 5);
}

// Version 700: a flow of 8 fields and its memo, one ステータスの操作 command
// of 8 fields and its text, no condition-list flag (it came with 764).
TEST_F(FlowRecords, OldFlowFileIsReadAndConverted)
{
    Builder f;
    // The version word 700, two zero words, then a flow count of one.
    f.I32(700).I32(0).I32(0).I32(1);                                // the file record, one flow
    f.I32(8).U8(2).U8(0).U8(0).U8(0).U8(0).U8(16).U8(3).U8(1);     // trigger 16 (before 762)
    f.I32(1).I32(3).U8('m').U8('o').U8(0);                          // strMemo "mo"
    f.I32(0).I32(0).I32(1);                                         // no conditions, no keys, one command
    f.I32(8).U8(0).U8(16).I16(2).I16(0).U8(1).I16(4).U8(0).I16(0);  // フローの操作, 2 ticks, sound 4
    f.I32(1).I32(1);                                                // empty text
    f.I32(0).I32(0);                                                // no blocks
    f.I32(0);                                                       // no flows of its own
    // The parameter list: count 4, values 1, 0, 3, 7. The last value is cleared because the file
    // predates 760, so 1, 0, 3, 0 is expected.
    f.I32(4).I32(1).I32(0).I32(3).I32(7);
    cFlowFile file;
    uint32_t version = 0;
    // The third argument receives the version read from the file, before any conversion.
    ASSERT_TRUE(ReadRecordBytes(file, f.b, &version));
    EXPECT_EQ(version, 700u);
    ASSERT_EQ(file.vFlow.size(), 1u);
    const cFlow& flow = file.vFlow[0];
    EXPECT_EQ(flow.nTrigger, 16);  // 16 < 18: unchanged
    EXPECT_EQ(flow.nKeyGap, 3);
    EXPECT_EQ(flow.strMemo, "mo");
    ASSERT_EQ(flow.vCmd.size(), 1u);
    const cFlowCmd& cmd = flow.vCmd[0];
    EXPECT_EQ(cmd.nKind, 16);
    EXPECT_EQ(cmd.nTime, 2);
    EXPECT_EQ(cmd.nSound, 4);
    EXPECT_EQ(cmd.vParam, (std::vector<int32_t>{1, 0, 3, 0}));  // parameter 3 cleared before 760
    // Files before 764 have no condition-list flag. The reader still gives each command an empty,
    // disabled condition list, so later code can rely on pCond being present.
    ASSERT_TRUE(cmd.pCond);                                      // an empty, disabled list before 764
    EXPECT_EQ(cmd.pCond->bEnabled, 0);
    EXPECT_TRUE(cmd.pCond->vCond.empty());
    // Written back, it is a file of today.
    cFlowFile again;
    // Once converted, writing is stable: reading the written bytes and writing them again gives
    // the same bytes, all in the version-840 form.
    ASSERT_TRUE(ReadRecordBytes(again, WriteRecordBytes(file)));
    EXPECT_EQ(WriteRecordBytes(again), WriteRecordBytes(file));
}

// Builds a flow file exercising every layout branch. It holds one flow with two conditions, one
// key condition, commands of kinds 0 to 39 and item-list commands 1 to 24, plus a second flow.
// Move blocks go on kinds 2 to 10, shot blocks on kinds 11 to 15, and a condition list and two
// nested flows on kind 16.
cFlowFile EveryKindFile()
{
    cFlowFile file;
    cFlow f;
    f.strMemo = "\x83\x81\x83\x82";  // メモ
    f.nFlowId = 2;
    f.nGroup = 255;
    f.nTrigger = 21;
    f.bSetTarget = 1;
    f.nTargetSlot = 3;
    cCond cond;
    cond.nCondKind = 4;
    cond.nRandMin = -5;
    cond.nRandMax = 9;
    cond.nRightIndex = -3;
    f.vCond = {cond, cond};
    cKeyCond key;
    key.nMinHold = 1;
    key.nMaxHold = 30;
    // Nineteen keys, the number KeyState tests; entries 4 and 11 hold non-zero states.
    key.vKey.assign(19, 0);
    key.vKey[4] = 1;
    key.vKey[11] = 2;
    f.vKeyCond = {key};
    for (int kind = 0; kind <= 39; ++kind) {
        cFlowCmd c;
        c.nKind = static_cast<int8_t>(kind);
        c.nTime = static_cast<int16_t>(kind);
        c.nTimeInc = -1;
        c.nAnim = 7;
        c.strText = kind == 37 ? "v1 = v1 + 1" : "";
        // Kind % 19 parameters, each kind*1000-7. Kind 18 gets eighteen values of 17993, and kinds
        // 0 and 19 get none, so empty and long lists both occur.
        c.vParam.assign(static_cast<size_t>(kind % 19), kind * 1000 - 7);
        if (kind >= 2 && kind <= 10) {
            c.pMove = std::make_unique<cEdMove>();
            c.pMove->nAngle = -90;
            c.pMove->dReverse = 0.25;
            c.pMove->nTargetSlot = 2;
        }
        if (kind >= 11 && kind <= 15) {
            c.pShot = std::make_unique<cEdShot>();
            c.pShot->nForm[2] = -7;
            c.pShot->nImpact = -20;
            c.pShot->nPower = 999999;
            c.pShot->nAttackFlowId = 26;
        }
        if (kind == 16) {
            c.pCond = std::make_unique<cCondList>();
            c.pCond->bEnabled = 1;
            c.pCond->vCond = {cond};
        }
        f.vCmd.push_back(std::move(c));
    }
    for (int kind = 1; kind <= 24; ++kind) {
        cFlowCmd c;
        c.bItemList = 1;
        c.nKind = static_cast<int8_t>(kind);
        c.vParam = {kind};
        f.vCmd.push_back(std::move(c));
    }
    cFlow added;
    added.nTrigger = 22;
    added.vCmd.push_back(f.vCmd[3]);
    // The nested flows each copy command 3, so a move block is written again inside the added
    // flows.
    f.vCmd[16].vAddFlow = {added, added};
    file.vFlow = {f, added};
    return file;
}

TEST_F(FlowRecords, EveryKindAndBlockRoundTripsByteForByte)
{
    // The file is written once, and the read-back copy must write exactly the same bytes, so every
    // field and block survives reading.
    const Bytes bytes = WriteRecordBytes(EveryKindFile());
    cFlowFile read;
    ASSERT_TRUE(ReadRecordBytes(read, bytes));
    EXPECT_EQ(WriteRecordBytes(read), bytes);

    nlohmann::json j = RecordToJson(read);
    EXPECT_EQ(j["vFlow"][0]["strMemo"], "メモ");
    // Command 11 carries a shot block, while command 0 has none and its cEdMove key is null in the
    // JSON.
    EXPECT_EQ(j["vFlow"][0]["vCmd"][11]["cEdShot"]["nImpact"], -20);
    EXPECT_TRUE(j["vFlow"][0]["vCmd"][0]["cEdMove"].is_null());
    cFlowFile built;
    std::string error;
    // The JSON goes through dump and parse, so only what survives text form is used to rebuild the
    // file, which must again match byte for byte.
    ASSERT_TRUE(RecordFromJson(built, nlohmann::json::parse(j.dump()), error)) << error;
    EXPECT_EQ(WriteRecordBytes(built), bytes);

    // Every cut of the file fails cleanly.
    for (size_t n = 4; n < bytes.size(); n += 7) {
        cFlowFile cut;
        // Cuts from 4 bytes up in steps of 7 stop inside many different fields, and each must make
        // the read fail rather than succeed on partial data.
        EXPECT_FALSE(ReadRecordBytes(cut, std::span(bytes.data(), n))) << n;
    }
}

TEST_F(FlowRecords, CommandLayoutOfToday)
{
    cFlowCmd c;
    c.nKind = -1;
    c.nTime = 0x0203;
    c.nAnim = -2;
    c.strText = "a";
    c.pShot = std::make_unique<cEdShot>();
    c.vParam = {5};
    Builder e;
    // A version-840 command: eight fields, with kind -1 as byte FF, time 0x0203 as a 16-bit field
    // and anim -2 as the last 16-bit field.
    e.I32(840).I32(8).U8(0).U8(0xFF).I16(0x0203).I16(0).U8(0).I16(0).U8(0).I16(-2);
    // A one-string list whose string length word is 2, counting the NUL after 'a'.
    e.I32(1).I32(2).U8('a').U8(0);
    e.I32(0).I32(1);  // no cEdMove, a cEdShot:
    const Bytes shot = WriteRecordBytes(*c.pShot);
    // A block's own record starts with its version word. Only the bytes after those first four
    // appear inside the command.
    e.b.insert(e.b.end(), shot.begin() + 4, shot.end());
    e.I32(0).I32(0).I32(1).I32(5);  // no cCondList, no flows, one parameter
    EXPECT_EQ(WriteRecordBytes(c), e.b);
    // The documented widths: 64 fields of 97 bytes in the attack block, 33
    // fields of 53 bytes in the movement block.
    EXPECT_EQ(c.pShot->Fields().Fields().size(), 64u);
    EXPECT_EQ(c.pShot->Fields().FieldBytes(), 97u);
    EXPECT_EQ(cEdMove{}.Fields().Fields().size(), 33u);
    EXPECT_EQ(cEdMove{}.Fields().FieldBytes(), 53u);
}

// nested(levels) wraps the file's single flow in that many layers of command 16, each adding the
// previous layer as its flow. Exactly kMaxRecordDepth layers are accepted and one more is
// rejected, both when reading bytes and when building from JSON.
TEST_F(FlowRecords, NestingIsCappedWhenReadingAndBuilding)
{
    auto nested = [](int levels) {
        cFlowFile file;
        cFlow inner;
        for (int i = 0; i < levels; ++i) {
            cFlowCmd c;
            c.nKind = 16;
            c.vAddFlow = {inner};
            cFlow outer;
            outer.vCmd.push_back(std::move(c));
            inner = std::move(outer);
        }
        file.vFlow = {inner};
        return file;
    };
    cFlowFile ok, deep;
    EXPECT_TRUE(ReadRecordBytes(ok, WriteRecordBytes(nested(kMaxRecordDepth))));
    EXPECT_FALSE(ReadRecordBytes(deep, WriteRecordBytes(nested(kMaxRecordDepth + 1))));
    std::string error;
    EXPECT_TRUE(RecordFromJson(ok, RecordToJson(nested(kMaxRecordDepth)), error)) << error;
    EXPECT_FALSE(RecordFromJson(deep, RecordToJson(nested(kMaxRecordDepth + 1)), error));
}

// Copy construction and copy assignment give the copy its own move and condition blocks. Changing
// the copy's speed leaves the source at 10, and an absent shot block stays absent.
TEST_F(FlowRecords, CopyingACommandCopiesItsBlocks)
{
    cFlowCmd a;
    a.pMove = std::make_unique<cEdMove>();
    a.pMove->nSpeed = 10;
    a.pCond = std::make_unique<cCondList>();
    cFlowCmd b = a;
    ASSERT_TRUE(b.pMove && b.pCond);
    EXPECT_NE(b.pMove.get(), a.pMove.get());
    b.pMove->nSpeed = 20;
    EXPECT_EQ(a.pMove->nSpeed, 10);
    cFlowCmd c;
    c = b;
    EXPECT_EQ(c.pMove->nSpeed, 20);
    EXPECT_FALSE(c.pShot);
}

// Param returns 0 for any index outside the list, negative ones included. SetParam outside the
// list neither grows nor changes it.
TEST_F(FlowRecords, ParametersOutsideTheListReadZeroAndWritesAreDropped)
{
    cFlowCmd c;
    c.vParam = {4};
    EXPECT_EQ(c.Param(0), 4);
    EXPECT_EQ(c.Param(1), 0);
    EXPECT_EQ(c.Param(-1), 0);
    c.SetParam(3, 9);
    EXPECT_EQ(c.vParam, std::vector<int32_t>{4});
}

// All 40 stored keys survive a round trip, but KeyState only answers for indexes 0 to 18. Index 19
// reads 0 even though its stored value is 1.
TEST_F(FlowRecords, KeyConditionWithTooManyKeysKeepsThemButTestsNineteen)
{
    cKeyCond k;
    k.vKey.assign(40, 1);
    cKeyCond back;
    ASSERT_TRUE(ReadRecordBytes(back, WriteRecordBytes(k)));
    EXPECT_EQ(back.vKey.size(), 40u);
    EXPECT_EQ(back.KeyState(18), 1);
    EXPECT_EQ(back.KeyState(19), 0);
}

}  // namespace
}  // namespace ulv
