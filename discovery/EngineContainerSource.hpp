#pragma once

#include "discovery/ContainerEngine.hpp"
#include "discovery/ContainerSource.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The containers of the machine's engines, asked again only when the set of listening ports
// changes, after a stop, or when the last answer is kMaxAge old (an engine that forwards in
// the kernel changes no listener); between those a scan asks only for the figures.
class EngineContainerSource : public ContainerSource {
public:
    using Clock = std::function<uint64_t()>; // monotonic nanoseconds
    static constexpr uint64_t kMaxAgeNs = 10'000'000'000;
    static constexpr std::chrono::milliseconds kStatsTimeout{150};

    explicit EngineContainerSource(std::vector<ContainerEngine> engines, Clock clock = {});

    std::vector<ContainerSample> scan(const std::vector<ListeningPort>& ports) override;
    bool stop(const ContainerInfo& container, bool force) override;

private:
    struct Engine {
        ContainerEngine api;
        std::vector<RunningContainer> containers;
        // Off after a reading fails or is slow, until the next listing.
        bool statsAnswer = true;
    };
    struct Reading {
        uint64_t cpuNs = 0;
        uint64_t wallNs = 0;
    };

    void refresh(uint64_t now);

    std::vector<Engine> engines_;
    Clock clock_;
    std::mutex mutex_; // one scan at a time
    std::optional<std::vector<int64_t>> listenedPorts_;
    uint64_t refreshedNs_ = 0;
    std::atomic<bool> stale_{true};
    std::unordered_map<std::string, SystemTime> startDates_;
    std::unordered_map<std::string, Reading> readings_;
};

// The engines' sockets of engineEndpoints(), through the Unix socket client.
std::shared_ptr<ContainerSource> systemContainerSource();

} // namespace tarnwick
