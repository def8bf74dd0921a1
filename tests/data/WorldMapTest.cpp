/*
 * Tests the world map reader and the player settings records. Builder writes little-endian
 * integers and length-prefixed strings, so each map test lays out a record body by hand: MapHead
 * writes the header fields and picture names, then the test appends chip, cell and spot lists
 * before ReadRecordBytes parses them into a cWorldMap. The map tests check that values falling off
 * the map are clamped or dropped and that impossible geometry or counts are refused. They also
 * check that writing, rereading and a trip through JSON give back the same bytes. The settings
 * tests round-trip option data and check range limits and window placement.
 */
#include "data/PlayerSettings.h"
#include "data/RecordJson.h"
#include "data/WorldMap.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a record body byte by byte; every integer is four bytes, least significant first.
struct Builder {
    Bytes b;
    Builder& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // A string is its length plus one, then its bytes and a closing zero; an empty string is
    // written as the count 1 alone, with no bytes after it.
    Builder& Str(const std::string& s)
    {
        if (s.empty()) return I32(1);
        I32(static_cast<int32_t>(s.size() + 1));
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
};

// A map record body: width, height, start cell, then lists.
Builder MapHead(uint32_t version, int w, int h, int sx, int sy, int shift)
{
    Builder m;
    // Field order matters because a test patches the shift at byte offset 20. The value after
    // height is 1 << shift, the row length, or 0 when the shift is 31 or more, where the shift
    // would overflow an int.
    m.I32(static_cast<int32_t>(version)).I32(8).I32(w).I32(h).I32(shift < 31 ? 1 << shift : 0).I32(shift).I32(sx).I32(sy).I32(0).I32(0);
    m.I32(2).Str("").Str("map.bmp");
    return m;
}

void Chip(Builder& m, int blocked)
{
    m.I32(3).I32(0).I32(blocked).I32(0).I32(2).Str("c").Str("");
}

TEST(WorldMap, StartCellAndChipsArePulledOntoTheMap)
{
    Builder m = MapHead(840, 30, 20, 40, 3, 5);
    m.I32(2);  // two chips
    Chip(m, 1);
    Chip(m, 0);
    // The cell table runs from row 0 to the last real cell of row 19: 19 * 32 + 30 = 638 entries
    // with rows of 32 (shift 5), not 20 full rows.
    m.I32(30 + 19 * 32).I32(1).I32(7).I32(-1);  // cells: 1, 7 (no such chip), -1, then zeros
    for (int i = 3; i < 30 + 19 * 32; ++i) m.I32(0);
    m.I32(2);                        // spots: one on the map, one outside
    m.I32(2).I32(3).I32(4).I32(1).Str("").I32(0);
    m.I32(2).I32(30).I32(0).I32(1).Str("").I32(0);
    m.I32(0);  // no spare spots
    cWorldMap map;
    ASSERT_TRUE(ReadRecordBytes(map, m.b));
    // Start x 40 lies past width 30 and is pulled back to the last column, 29; y 3 is inside and
    // kept.
    EXPECT_EQ(map.nStartX, 29);
    EXPECT_EQ(map.nStartY, 3);
    // Only two chips exist, so cell values 7 and -1 both become chip 0.
    EXPECT_EQ(std::vector<int32_t>(map.vCell.begin(), map.vCell.begin() + 3), (std::vector<int32_t>{1, 0, 0}));
    ASSERT_EQ(map.vSpot.size(), 1u);
    EXPECT_NE(map.FindSpot(3, 4), nullptr);
    // Column 30 is one past the last column of a 30-wide map, so that spot is dropped on load.
    EXPECT_EQ(map.FindSpot(30, 0), nullptr);
    EXPECT_EQ(map.strMapPicture, "map.bmp");
}

TEST(WorldMap, DamagedGeometryIsRefusedOrCostsNothing)
{
    struct Case {
        int w, h, shift, cells;
        bool loads;
    } cases[] = {
        {30, 20, 5, 30 + 19 * 32 - 1, false},  // one cell short
        {30, 20, 4, 30 + 19 * 16, false},      // rows of 16 for 30 columns
        {4, 4, 17, 16, false},                 // shift beyond 16
        {4, 4, -1, 16, false},
        {-1, 4, 2, 16, false},
        {0, 50000000, 0, 0, true},  // no columns: nothing to walk, however many rows
    };
    for (const Case& c : cases) {
        Builder m = MapHead(840, c.w, c.h, 0, 0, 0);
        // Overwrites the shift at offset 20 directly; the row-length field at offset 16 keeps
        // MapHead's value for shift 0.
        m.b[20] = static_cast<uint8_t>(c.shift);  // nShift as given (MapHead derives it)
        // Sign-extends a negative shift into the upper three bytes so -1 reads back as -1.
        m.b[21] = m.b[22] = m.b[23] = c.shift < 0 ? 0xFF : 0;
        m.I32(0).I32(c.cells);
        for (int i = 0; i < c.cells; ++i) m.I32(0);
        m.I32(0).I32(0);
        cWorldMap map;
        EXPECT_EQ(ReadRecordBytes(map, m.b), c.loads) << c.w << "x" << c.h << " shift " << c.shift;
    }
}

TEST(WorldMap, CellIndexClampsOntoTheMap)
{
    cWorldMap map;
    map.nWidth = 30;
    map.nHeight = 20;
    map.nShift = 5;
    // x and y are clamped separately: (5, 100) goes to row 19, 5 + 19 * 32 = 613; (100, 2) goes to
    // column 29, 29 + 2 * 32 = 93.
    EXPECT_EQ(map.CellIndex(-3, -1), 0);
    EXPECT_EQ(map.CellIndex(5, 100), 5 + 19 * 32);
    EXPECT_EQ(map.CellIndex(100, 2), 29 + 2 * 32);
    EXPECT_EQ(map.ChipAt(5, 5), 0);  // no cell table: chip 0, never a read outside
}

TEST(WorldMap, OldMapsGetTenFixedChipKinds)
{
    // Shift 1 gives rows of 2, so a 2 x 2 map needs 1 + 1 * 2 + 1 = 4 cells.
    Builder m = MapHead(811, 2, 2, 0, 0, 1);
    m.I32(1);
    Chip(m, 0);
    m.I32(4).I32(0).I32(0).I32(0).I32(0);  // the cells of 2 x 2 with rows of 2
    m.I32(0).I32(0);
    cWorldMap map;
    ASSERT_TRUE(ReadRecordBytes(map, m.b));
    // The single chip in the file does not decide the list: version 811 maps load with ten chips.
    ASSERT_EQ(map.vChip.size(), 10u);
    EXPECT_EQ(map.vChip[4].bBlocked, 1);
    EXPECT_EQ(map.vChip[5].bBlocked, 0);
    EXPECT_EQ(map.vChip[7].nChipImage, 7);
    EXPECT_EQ(RecordToJson(map.vChip[0])["strName"], "移動不可");
    EXPECT_EQ(RecordToJson(map.vChip[9])["strName"], "移動可");
}

TEST(WorldMap, EntriesOfOldFilesAndRoundTrip)
{
    // An entry of version 208: ten fields, no score, no start position.
    Builder m = MapHead(208, 4, 4, 0, 0, 2);
    // No chips, then 16 cells: 4 columns with rows of 4 (shift 2) need 3 + 3 * 4 + 1 = 16.
    m.I32(0).I32(16);
    for (int i = 0; i < 16; ++i) m.I32(0);
    m.I32(1).I32(2).I32(1).I32(1).I32(1).Str("");
    m.I32(1).I32(10).I32(0).I32(3).I32(12).I32(1).I32(0).I32(0).I32(2).I32(5).I32(9).I32(4).I32(2).Str("名").Str("s1");
    m.I32(0);
    cWorldMap map;
    ASSERT_TRUE(ReadRecordBytes(map, m.b));
    const cMapEntry& e = map.vSpot.at(0).vEntry.at(0);
    EXPECT_EQ(e.nMapStageNo, 12);
    EXPECT_EQ(e.nNeedCmp, 4);
    // The score is absent in version 208 entries and reads as 0.
    EXPECT_EQ(e.nNeedScore, 0);
    EXPECT_EQ(e.strStageFile, "s1");

    // The written bytes must be stable: rereading and rewriting them, or converting through JSON,
    // gives the same bytes.
    Bytes once = WriteRecordBytes(map);
    cWorldMap again;
    ASSERT_TRUE(ReadRecordBytes(again, once));
    EXPECT_EQ(WriteRecordBytes(again), once);
    cWorldMap fromJson;
    std::string error;
    ASSERT_TRUE(RecordFromJson(fromJson, RecordToJson(map), error)) << error;
    EXPECT_EQ(WriteRecordBytes(fromJson), once);
}

TEST(WorldMap, ImpossibleGeometryIsRefusedWithoutHangingOrOverflowing)
{
    struct Case {
        int w, h, shift;
    } cases[] = {{0x7FFFFFFF, 0x7FFFFFFF, 40}, {INT32_MIN, INT32_MIN, 2}, {0, 50000000, 2}, {5, 5, 2}};
    // Widths near the int limits and a shift of 40 would overflow a row or cell count; {5, 5, 2}
    // gives rows of 4 for 5 columns. Only the zero-width map may load.
    for (const Case& c : cases) {
        Builder m = MapHead(840, c.w, c.h, 3, 3, c.shift);
        m.I32(1);
        Chip(m, 0);
        m.I32(2).I32(3).I32(0).I32(0).I32(0);
        cWorldMap map;
        bool loaded = ReadRecordBytes(map, m.b);
        if (c.w == 0) {
            EXPECT_TRUE(loaded);  // no columns: no cells, whatever the rows
            EXPECT_EQ(map.ChipAt(7, 7), 0);
        } else {
            EXPECT_FALSE(loaded) << c.w << " x " << c.h;
        }
    }
}

TEST(WorldMap, DamagedCountsFailCleanly)
{
    // Each chip count promises chip records that never follow: -1 is negative, the others run past
    // the end of the bytes.
    for (int32_t count : {-1, 0x7FFFFFFF, 1000}) {
        Builder m = MapHead(840, 2, 2, 0, 0, 1);
        m.I32(count);
        cWorldMap map;
        EXPECT_FALSE(ReadRecordBytes(map, m.b)) << count;
    }
}

TEST(PlayerSettings, DefaultFilesHaveTheirSizes)
{
    EXPECT_EQ(WriteRecordBytes(cOptionData{}).size(), 36u);
    EXPECT_EQ(WriteRecordBytes(cBootData{}).size(), 20u);
}

TEST(PlayerSettings, OptionValuesArePulledIntoRange)
{
    cOptionData o;
    o.nSoundVolume = 50;
    o.nColorSet = -4;
    o.strRankName = "\x82\xA0\x82\xA2" "bcd";  // あいbcd
    cOptionData back;
    ASSERT_TRUE(ReadRecordBytes(back, WriteRecordBytes(o)));
    // Volume 50 is pulled to the top of its range, 10; colour set -4 goes to 0; the rank name
    // keeps only its first five bytes.
    EXPECT_EQ(back.nSoundVolume, 10);
    EXPECT_EQ(back.nColorSet, 0);
    EXPECT_EQ(back.strRankName, "\x82\xA0\x82\xA2" "b");
    EXPECT_EQ(SoundVolumeAttenuation(0), -10000);
    EXPECT_EQ(SoundVolumeAttenuation(7), -150);
    EXPECT_EQ(SoundVolumeAttenuation(99), 0);
}

TEST(PlayerSettings, WindowIsPlacedOnScreen)
{
    cWindowData w;
    w.nLeft = -50;
    w.nTop = 5000;
    w.nWidth = 640;
    w.nHeight = 480;
    w.PlaceOnScreen(1920, 1080);
    // Left -50 moves to 0; top 5000 moves so the 480-high window ends at the bottom of a 1080
    // screen: 1080 - 480 = 600.
    EXPECT_EQ(w.nLeft, 0);
    EXPECT_EQ(w.nTop, 600);

    // A size saved by a damaged file never passes the screen.
    for (int side : {2147483647, 40000, -5, 0}) {
        cWindowData big;
        big.nLeft = big.nTop = 100;
        big.nWidth = big.nHeight = side;
        big.PlaceOnScreen(1920, 1080);
        EXPECT_GE(big.nWidth, 64) << side;
        EXPECT_LE(big.nWidth, 1920) << side;
        EXPECT_LE(big.nHeight, 1080) << side;
        // The sums are taken in 64 bits so an oversized side cannot overflow the check itself.
        EXPECT_LE(int64_t{big.nLeft} + big.nWidth, 1920) << side;
        EXPECT_LE(int64_t{big.nTop} + big.nHeight, 1080) << side;
    }
}

}  // namespace
}  // namespace ulv
