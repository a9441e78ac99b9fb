#pragma once

#include "discovery/PortProcess.hpp"

#include <optional>
#include <vector>

namespace tarnwick::cli {

struct ScanOptions {
    bool showAll = false;
    bool useLsof = false;
    // Seconds between the two metrics samples; 0 takes one sample (CPU and energy 0).
    double interval = 0.5;
};

// The rows of one scan of the machine, in port order.
std::vector<PortProcess> scanRows(const ScanOptions& options);

// The first row on `port` among every listening process, as a user naming a port means it.
std::optional<PortProcess> rowForPort(int64_t port);

} // namespace tarnwick::cli
