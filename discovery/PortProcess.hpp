#pragma once

#include "discovery/ContainerInfo.hpp"
#include "discovery/TerminalInfo.hpp"
#include "discovery/WatcherInfo.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

using SystemTime = std::chrono::system_clock::time_point;

// One row: one process listening on one port.
struct PortProcess {
    int32_t pid = 0;
    int64_t port = 0;
    std::string command;
    bool isDevelopmentProcess = false;
    std::string displayName;
    std::optional<std::string> cwd;
    TerminalInfo terminal;
    std::optional<SystemTime> startDate;
    double cpuPercent = 0;
    uint64_t memoryBytes = 0;
    double energyImpact = 0;
    // Start in clock ticks since boot, 0 when unknown. With the pid it names one process, even
    // where a pid is reused within the second that startDate shows; signals are checked
    // against it. Internal to the program: not shown, not printed, not compared.
    uint64_t startTicks = 0;
    // Set when the port is published by a container: the row stands for the container, and
    // pid is the forwarding host process (0 when none can be seen).
    std::optional<ContainerInfo> container{};
    // The nearest known watcher or launcher above the process, which restarts it after a kill.
    std::optional<WatcherInfo> watcher{};
    // The local addresses it listens on for this port, sorted ("0.0.0.0:3000", "[::1]:3000");
    // empty where no socket of it can be seen (a container without a visible forwarder).
    std::vector<std::string> addresses{};

    // "pid-port": rows are selected and confirmed by it.
    std::string id() const;
    // Seconds since startDate at `now`, never negative.
    std::optional<double> uptime(SystemTime now = std::chrono::system_clock::now()) const;
    // Reachable from other machines: bound to a wildcard or to an address other than loopback.
    bool isExposed() const;
    // The first address that other machines reach it on, or nothing.
    std::optional<std::string> exposedAddress() const;

    // All fields but startTicks; doubles compare by value, so 0.0 equals -0.0.
    bool operator==(const PortProcess& other) const;
};

} // namespace tarnwick

template <> struct std::hash<tarnwick::PortProcess> {
    size_t operator()(const tarnwick::PortProcess& p) const noexcept;
};
