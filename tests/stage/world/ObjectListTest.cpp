#include "stage/world/ObjectList.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

struct Obj {
    int32_t nSerial = 0;
    bool bRemoved = false;
};

TEST(ObjectList, WalkByIndexSurvivesAdditionsAndRemovalsDuringTheWalk)
{
    cObjectList<Obj> list;
    cSerialCounter serial;
    for (int i = 0; i < 3; ++i) list.Add(std::make_unique<Obj>(Obj{serial.Next()}));
    std::vector<int32_t> seen;
    for (size_t i = 0; i < list.Size(); ++i) {
        Obj& o = list[i];
        seen.push_back(o.nSerial);
        if (o.nSerial == 0) list.Add(std::make_unique<Obj>(Obj{serial.Next()}));  // a summon
        if (o.nSerial == 1) list.Remove(*list.Find(2));                          // a kill
    }
    // The object killed during the walk is still walked (marked), summoned
    // objects are walked in the same pass.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(list.Find(2), nullptr);
    list.Sweep();
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list[2].nSerial, 3);
    EXPECT_EQ(list.Find(3), &list[2]);
    EXPECT_EQ(list.Find(99), nullptr);
}

}  // namespace
}  // namespace ulv
