#pragma once

#include "base/WorkQueue.hpp"
#include "discovery/ContainerEngine.hpp"
#include "discovery/ContainerSource.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// The containers of the machine's engines, asked again only when the set of listening ports
// changes, after a stop, or when the last answer is kMaxAgeNs old (an engine that forwards
// in the kernel changes no listener). Their figures are read on a worker of their own, so
// an engine's slow stats never hold up a scan: a scan shows the latest reading finished
// before it, then starts the next one; only a container without any reading yet is read
// during the scan.
class EngineContainerSource : public ContainerSource {
public:
    using Clock = std::function<uint64_t()>; // monotonic nanoseconds
    static constexpr uint64_t kMaxAgeNs = 10'000'000'000;
    static constexpr std::chrono::milliseconds kStatsTimeout{150};

    explicit EngineContainerSource(std::vector<ContainerEngine> engines, Clock clock = {});

    std::vector<ContainerSample> scan(const std::vector<ListeningPort>& ports) override;
    bool stop(const ContainerInfo& container, bool force) override;

    // Returns once the figures being read have been kept.
    void waitForFigures();

private:
    struct Engine {
        ContainerEngine api;
        std::vector<RunningContainer> containers;
    };
    struct Figures {
        double cpuPercent = 0;
        uint64_t memoryBytes = 0;
        uint64_t cpuNs = 0;
        uint64_t readNs = 0;
    };
    struct Target {
        const ContainerEngine* engine;
        std::string id;
    };

    void refresh(uint64_t now);
    void readFigures(const std::vector<Target>& targets);

    std::vector<Engine> engines_; // their APIs fixed from construction on
    Clock clock_;

    std::mutex scanMutex_; // one scan at a time
    std::optional<std::vector<int64_t>> listenedPorts_;
    uint64_t refreshedNs_ = 0;
    std::atomic<bool> stale_{true};
    std::unordered_map<std::string, SystemTime> startDates_;
    std::unordered_set<std::string> listedIds_;

    std::mutex figuresMutex_;
    std::unordered_map<std::string, Figures> figures_; // by container id
    // Engines whose stats failed or were slow: not asked again until the containers change.
    std::unordered_set<const ContainerEngine*> silentEngines_;
    bool reading_ = false;
    std::condition_variable readingEnded_;

    // Declared last: it is drained before what its work uses goes away.
    WorkQueue statsQueue_{"container stats"};
};

// The engines' sockets of engineEndpoints(), through the Unix socket client.
std::shared_ptr<ContainerSource> systemContainerSource();

} // namespace tarnwick
