// The shipped demo game uses every command kind somewhere: every flow kind
// 1..39 and every item kind 1..24. A change to the demo's data that drops
// the last use of a kind fails here, naming the kind.
#include "data/Flow.h"
#include "data/Palette.h"
#include "data/Record.h"
#include "data/Stage.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct KindsInUse {
    std::set<int> flow;  // flow numbering, 1..39
    std::set<int> item;  // item numbering, 1..24

    void Add(const std::vector<cFlowCmd>& cmds)
    {
        for (const cFlowCmd& cmd : cmds) {
            (cmd.bItemList ? item : flow).insert(cmd.nKind);
            for (const cFlow& added : cmd.vAddFlow) Add(added.vCmd);
        }
    }
    void Add(const std::vector<cEdChara>& charas)
    {
        for (const cEdChara& c : charas)
            for (const cFlow& f : c.vFlow) Add(f.vCmd);
    }
    void Add(const std::vector<cEdItem>& items)
    {
        for (const cEdItem& it : items) Add(it.vCmd);
    }
};

template <class T>
void ReadShipped(const fs::path& file, T& rec)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(file.string(), bytes)) << file;
    ASSERT_TRUE(ReadRecordBytes(rec, bytes)) << file;
}

std::string Missing(const std::set<int>& used, int last)
{
    std::string out;
    for (int k = 1; k <= last; ++k)
        if (!used.count(k)) out += " " + std::to_string(k);
    return out;
}

TEST(DemoKinds, TheShippedGameUsesEveryFlowKindAndEveryItemKind)
{
    const fs::path data = fs::path(ULVORAN_DEMO_GAME) / "default";
    KindsInUse used;
    cPaletteFile palette;
    ReadShipped(data / "CommonPalette.cplt4", palette);
    used.Add(palette.vChara);
    used.Add(palette.vItem);
    int stages = 0;
    for (const auto& entry : fs::directory_iterator(data / "stg4")) {
        cEdStage stage;
        ReadShipped(entry.path(), stage);
        used.Add(stage.vPalChara);
        used.Add(stage.vPutChara);
        used.Add(stage.vPalItem);
        used.Add(stage.vPutItem);
        ++stages;
    }
    EXPECT_GE(stages, 8);
    EXPECT_EQ(Missing(used.flow, 39), "") << "flow kinds no stage or palette entry uses";
    EXPECT_EQ(Missing(used.item, 24), "") << "item kinds no item uses";
}

}  // namespace
}  // namespace ulv
