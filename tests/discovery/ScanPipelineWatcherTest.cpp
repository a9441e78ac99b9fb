/*
 * Runs repeated scans over a fake process table and scripted sockets, counting watcher lookups per
 * pid, to check that both rows of one process share an answer and that it is cached until the
 * start time under that pid changes.
 */
#include "discovery/ScanPipeline.hpp"

#include "tests/support/FakeProcessTable.hpp"
#include "tests/support/ScopedEnvironment.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::borrowed;
using testing::FakeProcessTable;
using testing::ScopedEnvironment;
using testing::ScriptedSockets;

TEST(ScanPipelineWatcher, EveryRowOfAProcessCarriesItsWatcherLookedUpOncePerProcess) {
    const ScopedEnvironment home("HOME", "/home/dev");
    FakeProcessTable table;
    ScriptedSockets sockets;
    std::map<int32_t, int> lookups;
    table.add(10, "node").cwd = "/home/dev/shop";
    table.add(20, "python3").cwd = "/home/dev/api";
    sockets.ports = {{10, "node", 3000}, {10, "node", 3001}, {20, "python3", 8000}};
    ScanPipeline pipeline(DiscoverySources{
        borrowed(sockets), [&](int32_t pid) { return table.workingDirectory(pid); },
        borrowed(table), [](int32_t) { return TerminalInfo{}; },
        [&](int32_t pid) -> std::optional<WatcherInfo> {
            ++lookups[pid];
            if (pid != 10) return std::nullopt;
            // The start is read from the table at call time, so an answer cached before the bump
            // below differs from a fresh one.
            return WatcherInfo{5, table.processes[10].bsd.startTicks, "nodemon"};
        }});
    auto watchers = [&] {
        std::vector<std::optional<WatcherInfo>> found;
        for (const auto& row : pipeline.scan(false))
            found.push_back(row.watcher);
        return found;
    };
    const WatcherInfo nodemon{5, 0, "nodemon"};

    // Rows come in port order: 3000 and 3001 belong to pid 10, 8000 to pid 20, which has no
    // watcher.
    EXPECT_EQ(watchers(), (std::vector<std::optional<WatcherInfo>>{nodemon, nodemon, {}}));
    EXPECT_EQ(watchers(), (std::vector<std::optional<WatcherInfo>>{nodemon, nodemon, {}}));
    // Two scans of three rows made one call per pid; the empty answer for pid 20 is kept too, not
    // asked for again.
    EXPECT_EQ(lookups, (std::map<int32_t, int>{{10, 1}, {20, 1}})) << "the cache serves rescans";

    // Another process under the same pid is looked up afresh.
    table.processes[10].bsd.startTicks += 1;
    const auto rows = pipeline.scan(false);
    ASSERT_TRUE(rows[0].watcher);
    EXPECT_EQ(rows[0].watcher->startTicks, table.processes[10].bsd.startTicks);
    EXPECT_EQ(lookups[10], 2);
}

} // namespace
} // namespace tarnwick
