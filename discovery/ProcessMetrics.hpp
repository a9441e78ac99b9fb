#pragma once

#include "discovery/PortProcess.hpp"
#include "discovery/ProcessInfoSource.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace tarnwick {

// CPU, memory and energy of processes, from the difference between two readings.
class ProcessMetrics {
public:
    struct Snapshot {
        int64_t cpuNs = 0;
        uint64_t idleWakeups = 0;
        uint64_t wallNs = 0;
    };
    struct Metrics {
        double cpuPercent = 0;
        uint64_t memoryBytes = 0;
        std::optional<SystemTime> startDate;
        double energyImpact = 0;
    };
    using Clock = std::function<uint64_t()>; // monotonic nanoseconds

    explicit ProcessMetrics(const ProcessInfoSource& info, Clock clock = monotonicNanoseconds);

    // Nothing when the process cannot be read; then `previous` is left as it was.
    std::optional<Metrics> sample(int32_t pid);
    // The same for counters read already, at the monotonic time `nowNs` of their reading.
    std::optional<Metrics> sample(int32_t pid, const ProcessCounters& counters, uint64_t nowNs);

    static uint64_t monotonicNanoseconds();

    std::unordered_map<int32_t, Snapshot> previous;

private:
    const ProcessInfoSource& info_;
    Clock clock_;
};

} // namespace tarnwick
