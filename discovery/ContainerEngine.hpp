#pragma once

#include "base/HttpTransport.hpp"
#include "discovery/ContainerEngineKind.hpp"
#include "discovery/RunningContainer.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// Where an engine's API socket is, by its entry's rule.
struct EngineEndpoint {
    std::string engine; // the entry's name
    std::string socketPath;

    bool operator==(const EngineEndpoint&) const = default;
};

// The engines' sockets in the table's order, one entry per socket; `environment` answers for
// getenv in tests.
std::vector<EngineEndpoint> engineEndpoints(const EnvironmentLookup& environment);
std::vector<EngineEndpoint> engineEndpoints();

// One engine's API: every call gives nothing (or false) when the engine cannot be reached,
// refuses, times out or answers what it should not. Safe to call from several threads.
class ContainerEngine {
public:
    static constexpr std::chrono::milliseconds kQueryTimeout{250};
    // A stop gives the container this long before the engine kills it.
    static constexpr int kStopSeconds = 10;

    ContainerEngine(std::string engine, std::shared_ptr<const HttpTransport> transport);

    const std::string& engine() const { return engine_; }

    std::optional<std::vector<RunningContainer>> containers() const;
    std::optional<SystemTime> startDate(const std::string& id) const;
    // A one-shot reading, nothing when it takes longer than `timeout`.
    std::optional<ContainerCounters> counters(const std::string& id,
                                              std::chrono::milliseconds timeout) const;
    // Waits until the engine has stopped (or, past kStopSeconds, killed) the container.
    bool stop(const std::string& id) const;
    bool kill(const std::string& id) const;

private:
    std::optional<std::string> get(const std::string& target,
                                   std::chrono::milliseconds timeout) const;
    bool post(const std::string& target, std::chrono::milliseconds timeout) const;

    std::string engine_;
    std::shared_ptr<const HttpTransport> transport_;
};

} // namespace tarnwick
