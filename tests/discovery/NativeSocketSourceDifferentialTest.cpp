#include "discovery/linux/NativeSocketSource.hpp"
#include "tests/discovery/MachineWideComparison.hpp"
#include "tests/support/ListeningLoad.hpp"
#include "tests/support/TestListener.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

namespace tarnwick {
namespace {

using testing::TestProcess;
using Record = std::tuple<int32_t, std::string, int64_t>; // pid, command, port

std::vector<Record> records(const std::vector<ListeningPort>& ports) {
    std::vector<Record> all;
    for (const ListeningPort& p : ports)
        all.emplace_back(p.pid, p.command, p.port);
    return all;
}

std::string describe(const Record& r) {
    return std::to_string(std::get<0>(r)) + " " + std::get<1>(r) + " " +
           std::to_string(std::get<2>(r));
}

std::vector<ListeningPort> ofPids(const std::vector<ListeningPort>& ports,
                                  const std::set<int32_t>& pids) {
    std::vector<ListeningPort> mine;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(mine),
                 [&](const ListeningPort& p) { return pids.contains(p.pid); });
    return mine;
}

// Churn processes open, close, duplicate, inherit and pass listening sockets, fork helpers,
// rename and exit, one step at a time; after each step, once every churn process has
// settled, a long-lived source must give exactly what a new one gives. TARNWICK_TEST_LOAD
// runs it beside a load of listeners of the benchmarks' shapes, whose records must agree too.
TEST(NativeSocketSourceDifferential, IncrementalScanEqualsFreshScanUnderChurn) {
    const auto load = testing::ListeningLoad::fromEnvironment();
    if (load) {
        ASSERT_TRUE(load->ready()) << load->describe();
    }
    std::vector<std::unique_ptr<TestProcess>> agents;
    for (unsigned seed : {7U, 1234U, 99991U})
        agents.push_back(std::make_unique<TestProcess>(
            std::vector<std::string>{testing::listenerPath(), "--churn", std::to_string(seed)},
            testing::piped()));

    NativeSocketSource incremental;
    incremental.scan();
    for (int step = 0; step < 200; ++step) {
        for (const auto& agent : agents)
            ASSERT_TRUE(agent->writeLine("step"));
        // Each agent answers with its own pid and its helpers' once they all hold still.
        std::set<int32_t> own = load ? load->pids() : std::set<int32_t>{};
        for (const auto& agent : agents) {
            auto done = agent->readLine();
            ASSERT_TRUE(done && done->starts_with("ok ")) << "step " << step;
            for (long long pid : testing::numbersAfter(*done, "ok"))
                own.insert(static_cast<int32_t>(pid));
        }

        std::vector<ListeningPort> kept;
        std::vector<ListeningPort> fresh;
        auto comparison = testing::compareMachineWide<Record>(
            [&] {
                kept = incremental.scan();
                fresh = NativeSocketSource().scan();
                return std::pair(records(kept), records(fresh));
            },
            [&](const Record& r) { return own.contains(std::get<0>(r)); });
        ASSERT_TRUE(comparison.agrees)
            << "step " << step << ", reading " << comparison.readings << "\nonly in one of them:\n"
            << testing::describeRecords(comparison.differing, describe) << "incremental:\n"
            << testing::describeRecords(comparison.first, describe) << "fresh:\n"
            << testing::describeRecords(comparison.second, describe);
        // Both give their records in the same order (by pid, then descriptor).
        ASSERT_EQ(ofPids(kept, own), ofPids(fresh, own)) << "step " << step;
    }
}

} // namespace
} // namespace tarnwick
