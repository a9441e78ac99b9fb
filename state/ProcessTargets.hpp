#pragma once

#include "discovery/PortProcess.hpp"

#include <cstdint>
#include <vector>

namespace tarnwick {

// One process to signal: its first row (which carries its start time) and every port it
// listens on among the rows.
struct ProcessTarget {
    PortProcess row;
    std::vector<int64_t> ports;
};

// The processes behind `rows`, each once however many ports it holds, in pid order.
std::vector<ProcessTarget> eachProcessOnce(const std::vector<PortProcess>& rows);

// The watchers of `rows`, each once, in pid order. A kill that stops them too signals them
// before their servers, so that none starts its server again in between.
std::vector<WatcherInfo> eachWatcherOnce(const std::vector<PortProcess>& rows);

} // namespace tarnwick
