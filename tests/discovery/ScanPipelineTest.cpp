#include "discovery/ScanPipeline.hpp"

#include "tests/support/FakeProcessTable.hpp"
#include "tests/support/RowIds.hpp"
#include "tests/support/ScopedEnvironment.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace tarnwick {
namespace {

using testing::borrowed;
using testing::FakeProcessTable;
using testing::ids;
using testing::ScopedEnvironment;
using testing::ScriptedSockets;

class ScanPipelineTest : public ::testing::Test {
protected:
    ScanPipeline makePipeline() {
        return ScanPipeline(DiscoverySources{
            borrowed(sockets), [this](int32_t pid) { return table.workingDirectory(pid); },
            borrowed(table),
            [this](int32_t pid) {
                ++detections[pid];
                return TerminalInfo{TerminalKind::terminal, "pts/1"};
            }});
    }

    ScopedEnvironment home{"HOME", "/home/dev"};
    FakeProcessTable table;
    ScriptedSockets sockets;
    std::map<int32_t, int> detections;
};

TEST_F(ScanPipelineTest, OneRowPerPortInStablePortOrderWithLookupsOncePerProcess) {
    table.add(10, "node").cwd = "/home/dev/shop";
    table.add(20, "python3").cwd = "/home/dev/api";
    sockets.ports = {
        {20, "python3", 8000}, {10, "node", 3001}, {10, "node", 3000}, {20, "python3", 3000}};
    auto pipeline = makePipeline();

    const auto rows = pipeline.scan(false);

    // Equal ports keep the lister's order.
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"10-3000", "20-3000", "10-3001", "20-8000"}));
    EXPECT_EQ(rows[0].displayName, "shop");
    EXPECT_EQ(rows[0].cwd, "/home/dev/shop");
    EXPECT_TRUE(rows[0].isDevelopmentProcess);
    EXPECT_EQ(rows[0].terminal, (TerminalInfo{TerminalKind::terminal, "pts/1"}));
    EXPECT_EQ(table.directoryLookups[10], 1);
    EXPECT_EQ(detections[10], 1);
    // One sample per process and scan, so every row of a process shows the same figures.
    EXPECT_EQ(table.samples[10], 1);

    pipeline.scan(false);
    EXPECT_EQ(table.directoryLookups[10], 1) << "the name cache serves later scans";
    EXPECT_EQ(detections[10], 1) << "the terminal cache serves later scans";
    EXPECT_EQ(table.samples[10], 2);
}

TEST_F(ScanPipelineTest, ShowAllFilterAndFailedSamples) {
    table.add(30, "Spotify").cwd = "/home/dev/Music";
    table.add(40, "node").cwd = "/home/dev/web";
    sockets.ports = {{30, "Spotify", 5000}, {40, "node", 4000}, {50, "vite", 5173}};
    auto pipeline = makePipeline();

    // The non-development process is never sampled nor detected and its name entry is dropped;
    // pid 50 cannot be read, so it gives no row even with show-all.
    const auto filtered = pipeline.scan(false);
    EXPECT_EQ(ids(filtered), (std::vector<std::string>{"40-4000"}));
    EXPECT_EQ(table.samples.count(30), 0u);
    EXPECT_EQ(detections.count(30), 0u);
    EXPECT_FALSE(pipeline.nameCache.contains(30));
    EXPECT_FALSE(pipeline.nameCache.contains(50));

    const auto all = pipeline.scan(true);
    EXPECT_EQ(ids(all), (std::vector<std::string>{"40-4000", "30-5000"}));
    EXPECT_FALSE(all[1].isDevelopmentProcess);
}

TEST_F(ScanPipelineTest, CachesArePrunedToProcessesThatGaveRows) {
    table.add(10, "node").cwd = "/home/dev/a";
    table.add(11, "node").cwd = "/home/dev/b";
    sockets.ports = {{10, "node", 3000}, {11, "node", 3001}};
    auto pipeline = makePipeline();
    pipeline.scan(false);
    ASSERT_EQ(pipeline.nameCache.size(), 2u);

    sockets.ports = {{11, "node", 3001}};
    pipeline.scan(false);
    EXPECT_FALSE(pipeline.nameCache.contains(10));
    EXPECT_FALSE(pipeline.terminalCache.contains(10));
    EXPECT_FALSE(pipeline.metrics.previous.contains(10));

    sockets.ports.clear();
    EXPECT_TRUE(pipeline.scan(false).empty());
    EXPECT_TRUE(pipeline.nameCache.empty());
    EXPECT_TRUE(pipeline.terminalCache.empty());
    EXPECT_TRUE(pipeline.metrics.previous.empty());
}

TEST_F(ScanPipelineTest, AReusedPidIsLookedUpAfresh) {
    auto& first = table.add(10, "node");
    first.cwd = "/home/dev/old";
    first.counters.cpuTimeNs = 9'000'000'000;
    sockets.ports = {{10, "node", 3000}};
    auto pipeline = makePipeline();
    const auto before = pipeline.scan(false);
    ASSERT_EQ(before.at(0).displayName, "old");
    EXPECT_EQ(before.at(0).startTicks, first.bsd.startTicks) << "the row names its process";

    // Another process now holds pid 10: a later start, a new directory, less CPU time.
    auto& second = table.add(10, "node");
    second.bsd.startTicks += 500;
    second.cwd = "/home/dev/new";
    second.counters.cpuTimeNs = 1'000'000;
    const auto rows = pipeline.scan(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].displayName, "new");
    EXPECT_EQ(rows[0].cwd, "/home/dev/new");
    EXPECT_EQ(rows[0].cpuPercent, 0) << "a first reading of the new process";
    EXPECT_EQ(rows[0].startTicks, second.bsd.startTicks);
    EXPECT_EQ(table.directoryLookups[10], 2);
    EXPECT_EQ(detections[10], 2);

    // The cache serves the new process from then on; a further start time changes it again.
    pipeline.scan(false);
    EXPECT_EQ(table.directoryLookups[10], 2);
    table.processes[10].bsd.startTicks += 1;
    pipeline.scan(false);
    EXPECT_EQ(table.directoryLookups[10], 3);
}

// The fake table behind a lock and offering a scan, so the pipeline reads it from several
// threads as it reads /proc; lone readings are counted apart.
class ParallelTable : public testing::LockedProcessTable {
public:
    std::unique_ptr<Scan> beginScan() const override { return std::make_unique<Scan>(); }
    ProcessCounters instantCounters(int32_t pid) const override {
        return read([&](const FakeProcessTable& t) {
            ++instantReadings[pid];
            const auto p = t.processes.find(pid);
            return p != t.processes.end() ? p->second.counters : ProcessCounters{};
        });
    }

    mutable std::map<int32_t, int> instantReadings;
};

// Enough new processes to spread the per-process work over threads: the rows and every
// lookup come out as the one-threaded scan gives them.
TEST_F(ScanPipelineTest, AParallelReadingGivesWhatAOneThreadedOneGives) {
    ParallelTable parallel;
    auto fill = [](FakeProcessTable& t) {
        for (int32_t pid = 100; pid < 160; ++pid) {
            const bool dev = pid % 3 != 0;
            auto& p = t.add(pid, dev ? "node" : "Spotify", 1, 0);
            p.cwd = "/home/dev/p" + std::to_string(pid % 7);
            p.counters.cpuTimeNs = static_cast<uint64_t>(pid) * 1000;
            p.counters.residentBytes = static_cast<uint64_t>(pid) * 4096;
        }
    };
    fill(table);
    parallel.edit(fill);
    for (int32_t pid = 159; pid >= 100; --pid) // ports shared in pairs, in a scrambled order
        for (int64_t port : {int64_t{3000 + pid % 20}, int64_t{9000 - pid}})
            sockets.ports.push_back({pid, pid % 3 != 0 ? "node" : "Spotify", port});
    std::map<int32_t, int> parallelDetections;
    ScanPipeline spread(DiscoverySources{
        borrowed(sockets), [&](int32_t pid) { return parallel.workingDirectory(pid); },
        borrowed(parallel),
        [&](int32_t pid) {
            ++parallelDetections[pid]; // one thread only: a plain map would show a race
            return TerminalInfo{TerminalKind::terminal, "pts/1"};
        }});
    auto serial = makePipeline();

    for (const bool showAll : {false, true}) {
        const auto expected = serial.scan(showAll);
        const auto rows = spread.scan(showAll);
        ASSERT_EQ(ids(rows), ids(expected)) << "show all: " << showAll;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i], expected[i]) << rows[i].id();
            EXPECT_EQ(rows[i].startTicks, expected[i].startTicks) << rows[i].id();
        }
    }
    auto [samples, lookups] = parallel.read([](const FakeProcessTable& t) {
        return std::pair{t.samples, t.directoryLookups};
    });
    for (int32_t pid = 100; pid < 160; ++pid) {
        EXPECT_EQ(samples[pid], table.samples[pid]) << pid;
        EXPECT_EQ(lookups[pid], table.directoryLookups[pid]) << pid;
        EXPECT_EQ(parallelDetections[pid], detections[pid]) << pid;
    }
    EXPECT_EQ(samples[102], 1) << "filtered out, then shown with all";
    EXPECT_EQ(samples[101], 2);
}

// A lone scan, whose rates are 0 whatever the counters say, asks for the instant counters.
TEST_F(ScanPipelineTest, ALoneScanAsksOnlyForInstantCounters) {
    ParallelTable lone;
    lone.edit([](FakeProcessTable& t) { t.add(10, "node").cwd = "/home/dev/shop"; });
    sockets.ports = {{10, "node", 3000}};
    ScanPipeline pipeline(DiscoverySources{borrowed(sockets),
                                           [&](int32_t pid) { return lone.workingDirectory(pid); },
                                           borrowed(lone),
                                           {}});
    const auto rows = pipeline.scan(false, ScanPipeline::Sampling::once);
    ASSERT_EQ(ids(rows), (std::vector<std::string>{"10-3000"}));
    EXPECT_EQ(rows[0].cpuPercent, 0);
    EXPECT_EQ(lone.instantReadings[10], 1);
    const int samples = lone.read([](const FakeProcessTable& t) {
        const auto it = t.samples.find(10);
        return it == t.samples.end() ? 0 : it->second;
    });
    EXPECT_EQ(samples, 0);
}

} // namespace
} // namespace tarnwick
