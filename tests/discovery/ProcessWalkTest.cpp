#include "discovery/linux/ProcessWalk.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// The walk reads the same stat lines as the per-process queries, by the same rule.
TEST(ProcessWalk, ReadsStartAndParentFromStatFixtures) {
    const UniqueFd proc(open(TARNWICK_FIXTURES "/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(proc);
    struct Case {
        int32_t pid;
        bool exists;
        int32_t parent;
        uint64_t startTicks;
    };
    const std::vector<Case> cases = {
        {100, true, 1, 12345},
        // Spaces, parentheses and a newline in the name: fields resume after the last ")".
        {200, true, 100, 250},
        {300, false, 0, 0}, // stat without fields
        {400, false, 0, 0}, // no stat at all
        {500, true, 1, 100},
        {999, false, 0, 0},
    };
    for (const auto& c : cases) {
        const ProcessWalk walk = walkProcess(proc.get(), c.pid);
        ASSERT_EQ(walk.exists, c.exists) << c.pid;
        if (!walk.exists) continue;
        EXPECT_EQ(walk.parent, c.parent) << c.pid;
        EXPECT_EQ(walk.startTicks, c.startTicks) << c.pid;
    }
}

} // namespace
