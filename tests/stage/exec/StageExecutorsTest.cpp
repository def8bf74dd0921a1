// Every command kind the stage runs has its executor.
#include "behaviour/Behaviour.h"
#include "behaviour/FakeStage.h"
#include "stage/exec/StageExecutors.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

TEST(StageExecutors, EveryCommandKindHasAnExecutor)
{
    test::FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b(stage, vars, settings);
    RegisterStageExecutors(b);
    // ウエイト only lets its time pass and ループ is unrolled before a list
    // runs.
    const std::set<int> without = {1, 39};
    for (int kind = 1; kind < kCmdKinds; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(b.ExecutorOf(static_cast<CmdKind>(kind)).run != nullptr, without.count(kind) == 0);
    }
    EXPECT_NE(b.ExecutorOf(CmdKind::ItemFlowChange).run, nullptr) << "item kind 1 フローの変更";
}

}  // namespace
}  // namespace ulv
