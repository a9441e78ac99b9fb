#pragma once

#include "discovery/ProcessInfoSource.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace tarnwick {

// One process, named by its pid and its start, so that a reused pid is not taken for it.
struct ProcessStart {
    int32_t pid = 0;
    uint64_t startTicks = 0;
};

// Waits until every process has ended or `timeout` has passed, through pidfds, which wake
// when a process ends (a zombie has ended). Returns, in order, whether each still runs.
std::vector<bool> waitForProcessesToEnd(const ProcessInfoSource& info,
                                        const std::vector<ProcessStart>& processes,
                                        std::chrono::milliseconds timeout);

} // namespace tarnwick
