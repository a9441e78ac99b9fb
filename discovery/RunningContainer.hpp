#pragma once

#include "discovery/ContainerInfo.hpp"
#include "discovery/PortProcess.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// A running container that publishes TCP ports on the host, as its engine lists it.
struct RunningContainer {
    ContainerInfo info;
    std::vector<int64_t> ports; // published TCP host ports, ascending, each once
    std::string displayName;    // "shop / web" from Compose's labels, else the name
    std::optional<std::string> workingDirectory; // Compose's project folder
    std::optional<SystemTime> startDate;
    bool isDevelopmentProcess = false;

    bool operator==(const RunningContainer&) const = default;
};

// What the stats endpoint tells of a container at one moment.
struct ContainerCounters {
    uint64_t cpuNs = 0; // all the container's CPU time so far
    uint64_t memoryBytes = 0;

    bool operator==(const ContainerCounters&) const = default;
};

// A container for one scan: what the engine listed, and its figures when the engine gave them.
struct ContainerSample {
    RunningContainer container;
    double cpuPercent = 0;
    uint64_t memoryBytes = 0;

    bool operator==(const ContainerSample&) const = default;
};

} // namespace tarnwick
