#include "platform/InstanceLock.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace ulv {
namespace {

TEST(InstanceLock, SecondHolderSeesTheFirstHoldersPidAndGetsTheLockAfterItQuits)
{
    test::TempDir dir;
    std::string path = dir / "instance.lock";
    // A stale lock file with a wrong pid in it must not matter.
    test::WriteText(path, "12345");

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock(path);
        char ok = lock.TryAcquire() == InstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();  // hold the lock until asked to quit
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    InstanceLock second(path);
    EXPECT_EQ(second.TryAcquire(), InstanceLock::Result::HeldByOther);
    EXPECT_EQ(second.HolderPid(), child);

    EXPECT_TRUE(AskProcessToQuit(second.HolderPid()));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(second.TryAcquire(), InstanceLock::Result::Acquired);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace ulv
