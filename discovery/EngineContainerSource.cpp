#include "discovery/EngineContainerSource.hpp"

#include "base/UnixHttpClient.hpp"
#include "discovery/DevelopmentClassifier.hpp"
#include "discovery/ProcessMetrics.hpp"

#include <algorithm>
#include <unordered_set>

namespace tarnwick {

namespace {

std::vector<int64_t> portSet(const std::vector<ListeningPort>& ports) {
    std::vector<int64_t> numbers;
    numbers.reserve(ports.size());
    for (const auto& port : ports)
        numbers.push_back(port.port);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

EngineContainerSource::EngineContainerSource(std::vector<ContainerEngine> engines, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(ProcessMetrics::monotonicNanoseconds)) {
    for (auto& engine : engines)
        engines_.push_back(Engine{std::move(engine), {}, true});
}

void EngineContainerSource::refresh(uint64_t now) {
    std::unordered_set<std::string> listed;
    for (Engine& engine : engines_) {
        engine.statsAnswer = true;
        auto containers = engine.api.containers();
        engine.containers = containers ? std::move(*containers) : std::vector<RunningContainer>{};
        for (RunningContainer& container : engine.containers) {
            listed.insert(container.info.id);
            auto known = startDates_.find(container.info.id);
            if (known == startDates_.end())
                if (const auto start = engine.api.startDate(container.info.id))
                    known = startDates_.emplace(container.info.id, *start).first;
            if (known != startDates_.end()) container.startDate = known->second;
            container.isDevelopmentProcess =
                container.workingDirectory && isUserProjectDirectory(*container.workingDirectory);
        }
    }
    // A container restarted under the same id starts again: forget what was learned of it
    // when it leaves the list.
    std::erase_if(startDates_, [&](const auto& entry) { return !listed.contains(entry.first); });
    std::erase_if(readings_, [&](const auto& entry) { return !listed.contains(entry.first); });
    refreshedNs_ = now;
}

std::vector<ContainerSample> EngineContainerSource::scan(const std::vector<ListeningPort>& ports) {
    std::lock_guard lock(mutex_);
    const uint64_t now = clock_();
    auto listening = portSet(ports);
    if (stale_.exchange(false) || listening != listenedPorts_ || now - refreshedNs_ >= kMaxAgeNs)
        refresh(now);
    listenedPorts_ = std::move(listening);

    std::vector<ContainerSample> samples;
    for (Engine& engine : engines_)
        for (const RunningContainer& container : engine.containers) {
            ContainerSample sample{container, 0, 0};
            const auto counters = engine.statsAnswer
                                      ? engine.api.counters(container.info.id, kStatsTimeout)
                                      : std::nullopt;
            if (!counters) {
                engine.statsAnswer = false;
                readings_.erase(container.info.id);
            } else {
                const uint64_t readAt = clock_();
                sample.memoryBytes = counters->memoryBytes;
                auto& reading = readings_[container.info.id];
                if (reading.wallNs != 0 && readAt > reading.wallNs &&
                    counters->cpuNs >= reading.cpuNs)
                    sample.cpuPercent = static_cast<double>(counters->cpuNs - reading.cpuNs) /
                                        static_cast<double>(readAt - reading.wallNs) * 100;
                reading = Reading{counters->cpuNs, readAt};
            }
            samples.push_back(std::move(sample));
        }
    return samples;
}

bool EngineContainerSource::stop(const ContainerInfo& container, bool force) {
    for (const Engine& engine : engines_) {
        if (engine.api.engine() != container.engine) continue;
        const bool done = force ? engine.api.kill(container.id) : engine.api.stop(container.id);
        stale_ = true;
        return done;
    }
    return false;
}

std::shared_ptr<ContainerSource> systemContainerSource() {
    std::vector<ContainerEngine> engines;
    for (const auto& endpoint : engineEndpoints())
        engines.emplace_back(endpoint.engine,
                             std::make_shared<UnixHttpClient>(endpoint.socketPath));
    return std::make_shared<EngineContainerSource>(std::move(engines));
}

} // namespace tarnwick
