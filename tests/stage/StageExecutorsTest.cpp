// Every command kind the stage runs has its executor; only the kinds that
// present things (waits, messages, pictures, effects, sounds, music) are
// still without one and only let their time pass.
#include "behaviour/Behaviour.h"
#include "behaviour/FakeStage.h"
#include "stage/StageExecutors.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

TEST(StageExecutors, EveryLogicCommandKindHasAnExecutor)
{
    test::FakeStage stage;
    cVariables vars;
    cFlowSettings settings;
    cBehaviour b(stage, vars, settings);
    RegisterStageExecutors(b);
    // ウエイト only lets its time pass and ループ is unrolled before a list
    // runs; the rest are the presentation kinds.
    const std::set<int> without = {1, 18, 19, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 39};
    for (int kind = 1; kind < kCmdKinds; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(b.ExecutorOf(static_cast<CmdKind>(kind)).run != nullptr, without.count(kind) == 0);
    }
    EXPECT_NE(b.ExecutorOf(CmdKind::ItemFlowChange).run, nullptr) << "item kind 1 フローの変更";
}

}  // namespace
}  // namespace ulv
