/*
 * Checks that parallelFor runs each index exactly once and that it still finishes after a fork.
 * Both tests count runs in atomics, since items may run on several threads at once, and read the
 * counts right after the call, so an item still running then would fail them.
 */
#include "discovery/ParallelFor.hpp"

#include "tests/support/Eventually.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

TEST(ParallelFor, RunsEveryItemOnceBeforeItReturns) {
    struct Case {
        size_t count, threads, perThread;
    };
    const std::vector<Case> cases = {
        {0, 4, 1}, {1, 4, 1}, {7, 4, 8}, {1000, 4, 1}, {1000, 1, 1}, {5000, 8, 16}, {3, 0, 0},
    };
    for (const auto& c : cases) {
        // One counter more than items keeps the array non-empty for a count of 0; make_unique
        // value-initializes them, so they start at 0.
        const auto runs = std::make_unique<std::atomic<int>[]>(c.count + 1);
        parallelFor(c.count, c.threads, c.perThread, [&](size_t i) { ++runs[i]; });
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "item " << i << " of " << c.count;
    }
}

// A child forked while helpers of the parent's queue stand idle inherits that queue but not
// its threads: its own calls must still finish, on its one thread.
TEST(ParallelFor, FinishesInAForkedChildWhoseQueueHasNoThreads) {
    std::atomic<int> warm{0};
    parallelFor(1000, 4, 1, [&](size_t) { ++warm; });
    ASSERT_EQ(warm.load(), 1000);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> done{0};
        parallelFor(1000, 4, 1, [&](size_t) { ++done; });
        // _exit skips the exit handlers and the stdio buffers inherited from the parent; the
        // result travels in the exit status alone.
        _exit(done.load() == 1000 ? 0 : 1);
    }
    int status = -1;
    // WNOHANG makes waitpid return 0 while the child still runs, so a stuck child fails the test
    // instead of hanging it.
    const bool ended =
        testing::eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the child's parallelFor never returned";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace tarnwick
