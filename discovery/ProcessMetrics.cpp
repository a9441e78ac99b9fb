/*
 * Turns a process's cumulative counters into CPU and energy rates by comparing them with the
 * snapshot kept for its pid in `previous`. The one-argument sample() reads the counters and the
 * clock, then hands both to the other overload, which computes the rates and stores the new
 * snapshot. Nothing here locks or prunes that map, so the owner must keep calls from overlapping
 * and erase pids it no longer follows.
 */
#include "discovery/ProcessMetrics.hpp"

#include <ctime>

namespace tarnwick {

ProcessMetrics::ProcessMetrics(const ProcessInfoSource& info, Clock clock)
    : info_(info), clock_(std::move(clock)) {}

// A monotonic clock keeps the intervals right when the system's date is changed.
uint64_t ProcessMetrics::monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
}

namespace {

bool readable(const ProcessCounters& counters) {
    // Beyond the clock's range (year 2262) a start time is garbage, not a date.
    constexpr auto kMaxSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count();
    // A missing start time means the process could not be read, usually because it exited.
    return counters.startSeconds != 0 &&
           counters.startSeconds <= static_cast<uint64_t>(kMaxSeconds);
}

} // namespace

std::optional<ProcessMetrics::Metrics> ProcessMetrics::sample(int32_t pid) {
    const ProcessCounters counters = info_.counters(pid);
    if (!readable(counters)) return std::nullopt;
    return sample(pid, counters, clock_());
}

std::optional<ProcessMetrics::Metrics>
ProcessMetrics::sample(int32_t pid, const ProcessCounters& counters, uint64_t now) {
    if (!readable(counters)) return std::nullopt;

    double cpuPercent = 0;
    double energyImpact = 0;
    // A first reading has no baseline and reports both rates as 0. The strict comparison also
    // prevents a division by zero and an unsigned difference that wraps.
    if (const auto kept = previous.find(pid); kept != previous.end() && now > kept->second.wallNs) {
        const Snapshot& before = kept->second;
        const auto interval = static_cast<double>(now - before.wallNs);
        // Signed, and computed with wrap-around: a reused pid may show less CPU time.
        const auto cpuDelta =
            static_cast<int64_t>(counters.cpuTimeNs - static_cast<uint64_t>(before.cpuNs));
        // 500 ms of CPU time over 2 s gives 25. Several busy threads can exceed 100, and that is
        // not capped.
        cpuPercent = static_cast<double>(cpuDelta) / interval * 100;
        if (cpuPercent < 0) cpuPercent = 0;
        const uint64_t wakeups = counters.idleWakeups >= before.idleWakeups
                                     ? counters.idleWakeups - before.idleWakeups
                                     : 0;
        const double wakeupRate = static_cast<double>(wakeups) / (interval / 1e9);
        // 100 wakeups in 2 s are 50 per second, which adds 2 to the CPU percentage.
        energyImpact = cpuPercent + wakeupRate * 0.04;
    }
    previous[pid] = Snapshot{static_cast<int64_t>(counters.cpuTimeNs), counters.idleWakeups, now};

    Metrics metrics;
    metrics.cpuPercent = cpuPercent;
    metrics.memoryBytes = counters.residentBytes;
    metrics.startDate =
        SystemTime(std::chrono::seconds(static_cast<int64_t>(counters.startSeconds)));
    metrics.energyImpact = energyImpact;
    return metrics;
}

} // namespace tarnwick
