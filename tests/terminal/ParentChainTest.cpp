/*
 * Checks the walk from a process up through its parents and the lookup of one process's parent and
 * name. Processes are written as rows, tableOf turns them into a fake process table, and pidsOf
 * reduces the resulting chain to pids so that it can be compared with a plain list. The fake also
 * counts the queries it gets, so the first test checks the cost of a walk as well as its result.
 */
#include "terminal/ParentChain.hpp"

#include "tests/support/FakeProcessTable.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::FakeProcessTable;

// With both flags off the fake does not answer for the process at all, so it acts as one that has
// exited although a child still names it as parent.
struct Proc {
    int32_t pid;
    int32_t parent;
    std::string name = "sh";
    bool answersBsd = true;
    bool answersTable = true;
};

FakeProcessTable tableOf(const std::vector<Proc>& processes) {
    FakeProcessTable table;
    for (const auto& p : processes) {
        // Each process gets its own device, 0x8864 for pid 100, so a link that carried another
        // process's device would show. The entry is taken by reference because the flags below
        // must reach the stored process.
        auto& added = table.add(p.pid, p.name, p.parent, 0x8800u + static_cast<uint64_t>(p.pid));
        added.answersBsd = p.answersBsd;
        added.answersTable = p.answersTable;
    }
    return table;
}

// Processes 100, 101, ... each the child of the next; the last one's parent is init.
std::vector<Proc> line(int32_t length) {
    std::vector<Proc> processes;
    // line(3) gives 100 with parent 101, 101 with parent 102, and 102 with parent 1.
    for (int32_t i = 0; i < length; ++i)
        processes.push_back({100 + i, i + 1 < length ? 101 + i : 1});
    return processes;
}

std::vector<int32_t> pidsOf(const std::vector<ChainLink>& chain) {
    std::vector<int32_t> pids;
    for (const auto& link : chain)
        pids.push_back(link.pid);
    return pids;
}

std::vector<int32_t> range(int32_t first, int32_t count) {
    std::vector<int32_t> pids;
    for (int32_t i = 0; i < count; ++i)
        pids.push_back(first + i);
    return pids;
}

TEST(ParentChain, WalksUpToInitWithinOneBoundAndCutsLoops) {
    struct Case {
        std::string label;
        std::vector<Proc> processes;
        int32_t start;
        std::vector<int32_t> expected;
    };
    // The bound is 40 links: a line of 45 stops at pid 139 although 140 exists. In a loop each pid
    // appears once, so 100, 101, 102 and back to 100 gives three links. A parent that does not
    // answer ends the chain before itself, and pids below 2 give an empty one.
    const std::vector<Case> cases = {
        {"up to init, which is left out", line(3), 100, {100, 101, 102}},
        {"from the middle", line(3), 101, {101, 102}},
        {"forty processes at most", line(45), 100, range(100, 40)},
        {"exactly forty", line(40), 100, range(100, 40)},
        {"a parent of 0 ends it too", {{100, 0}}, 100, {100}},
        {"a loop of three", {{100, 101}, {101, 102}, {102, 100}}, 100, {100, 101, 102}},
        {"its own parent", {{100, 100}}, 100, {100}},
        {"a loop above the start", {{100, 101}, {101, 102}, {102, 101}}, 100, {100, 101, 102}},
        {"a process that has gone",
         {{100, 101}, {101, 102, "sh", false, false}, {102, 1}},
         100,
         {100}},
        {"an unknown start", line(2), 999, {}},
        {"init itself", line(2), 1, {}},
        {"the kernel", line(2), 0, {}},
        {"a negative pid", line(2), -5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto table = tableOf(c.processes);
        EXPECT_EQ(pidsOf(parentChain(table, c.start)), c.expected);
        // Each process is asked about once, and only those on the chain or just above it.
        for (const auto& [pid, queries] : table.bsdQueries)
            EXPECT_EQ(queries, 1) << pid;
        // The one extra query is for the process that ended the walk: with 101 gone, the chain is
        // just 100 but 101 was asked too.
        EXPECT_LE(table.bsdQueries.size(), c.expected.size() + 1);
    }
}

TEST(ParentChain, EachLinkCarriesParentShortNameAndTerminal) {
    // The two-byte character takes bytes 127 and 128, so a cut at 127 bytes would split it. The
    // whole character is dropped and 126 bytes remain.
    const std::string cut(126, 'x');
    const auto table = tableOf({
        {100, 101, "node"},
        {101, 102, "bash", false, true},   // only the process table answers
        {102, 1, cut + "\xC3\xA9" + "rm"}, // a character across the 127-byte cut
    });
    // Process 101 has no terminal here although its row was given a device, because the device is
    // not available when the basic record does not answer.
    const std::vector<ChainLink> expected = {
        {100, 101, "node", 0x8800u + 100},
        {101, 102, "bash", std::nullopt},
        {102, 1, cut, 0x8800u + 102},
    };
    EXPECT_EQ(parentChain(table, 100), expected);

    const auto entry = parentAndName(table, 102);
    // An assertion that stops the test, since the lines below dereference the entry.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->parentPid, 1);
    EXPECT_EQ(entry->name, cut);
    EXPECT_EQ(parentAndName(table, 999), std::nullopt);
}

} // namespace
} // namespace tarnwick
