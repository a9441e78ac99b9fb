/*
 * Drives ProcessMetrics with a fake counter source and a fake clock, so that each rate can be
 * worked out by hand. A sample is measured against the reading stored for its pid in previous and
 * then replaces it; the first one has nothing to compare with and gives 0. The tests therefore
 * check both the returned metrics and the stored reading. A sample that cannot be read returns
 * nullopt and must leave the stored reading alone.
 */
#include "discovery/ProcessMetrics.hpp"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tarnwick;

namespace {

// Hands out whatever counters the test last set for a pid.
class FakeCounters final : public ProcessInfoSource {
public:
    std::map<int32_t, ProcessCounters> counters_;

    std::optional<std::string> executablePath(int32_t) const override { return std::nullopt; }
    std::optional<std::string> workingDirectory(int32_t) const override { return std::nullopt; }
    ProcessCounters counters(int32_t pid) const override {
        const auto it = counters_.find(pid);
        // An unknown pid gets default counters, which the tests use as the reading of a process
        // that is gone.
        return it == counters_.end() ? ProcessCounters{} : it->second;
    }
    std::optional<BsdInfo> bsdInfo(int32_t) const override { return std::nullopt; }
    std::optional<ParentAndName> processTable(int32_t) const override { return std::nullopt; }
    std::optional<std::string> deviceName(uint64_t) const override { return std::nullopt; }
};

// One second in nanoseconds, the unit of the clock and of the CPU time.
constexpr uint64_t kSecond = 1'000'000'000;
// A start time in seconds since the epoch, unlike the nanoseconds above.
constexpr uint64_t kStart = 1'700'000'000;

struct Reading {
    uint64_t wallNs;
    ProcessCounters counters;
};

struct Case {
    const char* what;
    std::vector<Reading> readings; // all of pid 7, in order; the last one is checked
    double cpuPercent;
    double energyImpact;
};

TEST(ProcessMetrics, ComputesRatesFromTwoReadings) {
    // The values are CPU time, resident bytes, start time and idle wakeups, in that order.
    const ProcessCounters first{1 * kSecond, 4096, kStart, 1000};
    // CPU percent is the CPU time gained over the wall time passed: half a second in one second is
    // 50, and 4 seconds in one is 400. Energy impact adds a share for wakeups per second: 100 of
    // them add 4 to 50, and in the three-reading row 50 over two seconds, or 25 per second, add 1
    // to 5.
    const std::vector<Case> cases = {
        {"first reading", {{10 * kSecond, first}}, 0, 0},
        {"half a core and 100 wakeups in one second",
         {{10 * kSecond, first}, {11 * kSecond, {kSecond + kSecond / 2, 4096, kStart, 1100}}},
         50,
         54},
        {"four cores busy are not capped",
         {{10 * kSecond, first}, {11 * kSecond, {5 * kSecond, 4096, kStart, 1000}}},
         400,
         400},
        {"less CPU time (a reused pid) clamps to 0, fewer wakeups add nothing",
         {{10 * kSecond, first}, {11 * kSecond, {kSecond / 2, 4096, kStart, 10}}},
         0,
         0},
        {"fewer wakeups still leave the CPU share",
         {{10 * kSecond, first}, {12 * kSecond, {2 * kSecond, 4096, kStart, 999}}},
         50,
         50},
        {"a clock that did not move gives 0",
         {{10 * kSecond, first}, {10 * kSecond, {3 * kSecond, 4096, kStart, 5000}}},
         0,
         0},
        {"a clock that went back gives 0",
         {{10 * kSecond, first}, {9 * kSecond, {3 * kSecond, 4096, kStart, 5000}}},
         0,
         0},
        {"the third reading measures from the second",
         {{10 * kSecond, first},
          {11 * kSecond, {2 * kSecond, 4096, kStart, 1000}},
          {13 * kSecond, {2 * kSecond + kSecond / 10, 4096, kStart, 1050}}},
         5,
         6},
        {"failed task and wakeup queries count as zero",
         {{10 * kSecond, first}, {11 * kSecond, {0, 0, kStart, 0}}},
         0,
         0},
    };
    for (const auto& c : cases) {
        FakeCounters info;
        uint64_t now = 0;
        // The clock lambda reads now by reference, so setting now moves the time. A new
        // ProcessMetrics per case starts without stored readings.
        ProcessMetrics metrics(info, [&] { return now; });
        std::optional<ProcessMetrics::Metrics> result;
        for (const auto& reading : c.readings) {
            now = reading.wallNs;
            info.counters_[7] = reading.counters;
            // Earlier results are overwritten on purpose: those samples only build up the stored
            // reading that the last one is measured from.
            result = metrics.sample(7);
        }
        ASSERT_TRUE(result) << c.what;
        const auto& last = c.readings.back();
        EXPECT_DOUBLE_EQ(result->cpuPercent, c.cpuPercent) << c.what;
        EXPECT_DOUBLE_EQ(result->energyImpact, c.energyImpact) << c.what;
        EXPECT_EQ(result->memoryBytes, last.counters.residentBytes) << c.what;
        EXPECT_EQ(result->startDate, SystemTime(std::chrono::seconds(kStart))) << c.what;
        // The last reading is stored even where the rates came out as 0, as after a clock that
        // went back, so the next sample measures from it.
        ASSERT_TRUE(metrics.previous.contains(7)) << c.what;
        const auto& kept = metrics.previous.at(7);
        EXPECT_EQ(kept.cpuNs, static_cast<int64_t>(last.counters.cpuTimeNs)) << c.what;
        EXPECT_EQ(kept.idleWakeups, last.counters.idleWakeups) << c.what;
        EXPECT_EQ(kept.wallNs, last.wallNs) << c.what;
    }
}

TEST(ProcessMetrics, UnreadableProcessLeavesItsReading) {
    FakeCounters info;
    uint64_t now = 10 * kSecond;
    ProcessMetrics metrics(info, [&] { return now; });
    info.counters_[7] = {kSecond, 4096, kStart, 1000};
    ASSERT_TRUE(metrics.sample(7));
    // A copy, so that a later sample that wrongly replaced the entry would differ from it.
    const auto kept = metrics.previous.at(7);

    // The clock moves on first; otherwise a wrongly stored reading would carry the same wall time
    // and go unnoticed there.
    now = 11 * kSecond;
    // Gone, started at the epoch second 0, or with a start beyond any date.
    for (const ProcessCounters& unreadable :
         {ProcessCounters{}, ProcessCounters{2 * kSecond, 4096, 0, 1200},
          ProcessCounters{2 * kSecond, 4096, UINT64_MAX, 1200}}) {
        info.counters_[7] = unreadable;
        EXPECT_EQ(metrics.sample(7), std::nullopt);
        EXPECT_EQ(metrics.previous.at(7).cpuNs, kept.cpuNs);
        EXPECT_EQ(metrics.previous.at(7).wallNs, kept.wallNs);
    }
    EXPECT_EQ(metrics.sample(8), std::nullopt);
    // A failed first sample must not create an entry either.
    EXPECT_FALSE(metrics.previous.contains(8));

    // The next readable sample still measures from the kept reading.
    info.counters_[7] = {kSecond + kSecond / 4, 4096, kStart, 1000};
    // A quarter second of CPU time since the kept reading, over one second, is 25. Had a refused
    // reading with its 2 seconds been stored, the CPU time would seem to shrink and the result
    // would be 0.
    const auto result = metrics.sample(7);
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->cpuPercent, 25);
}

} // namespace
