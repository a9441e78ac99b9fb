/*
 * Keeps the engines' container lists and their CPU and memory figures between scans, and stops
 * containers. A scan first refreshes the lists when they are out of date, reads figures for
 * containers that have none, copies the samples, and then posts a full reading to the worker queue
 * for a later scan to show. scanMutex_ covers the lists and start dates; figuresMutex_ covers what
 * scan and the worker share, and is released during stats requests. Where both are held,
 * scanMutex_ is taken first.
 */
#include "discovery/EngineContainerSource.hpp"

#include "base/UnixHttpClient.hpp"
#include "discovery/DevelopmentClassifier.hpp"
#include "discovery/ProcessMetrics.hpp"

#include <algorithm>

namespace tarnwick {

namespace {

// Sorted and without duplicates, so two scans compare equal whatever order the sockets came in and
// however many processes share a port.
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
    // Targets and silentEngines_ hold pointers to these elements' `api`, so engines_ must not grow
    // or shrink after the constructor.
    for (auto& engine : engines)
        engines_.push_back(Engine{std::move(engine), {}});
}

void EngineContainerSource::refresh(uint64_t now) {
    std::unordered_set<std::string> listed;
    for (Engine& engine : engines_) {
        auto containers = engine.api.containers();
        // A failed listing counts as an empty one: the engine's containers leave the scan, and
        // their start dates and figures are dropped below.
        engine.containers = containers ? std::move(*containers) : std::vector<RunningContainer>{};
        for (RunningContainer& container : engine.containers) {
            listed.insert(container.info.id);
            auto known = startDates_.find(container.info.id);
            // The start is asked once per listed id; a failed request stores nothing, so the next
            // refresh asks again.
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
    // The engine requests above run without this lock, so the worker can go on storing figures
    // while the engines are listed.
    std::lock_guard lock(figuresMutex_);
    std::erase_if(figures_, [&](const auto& entry) { return !listed.contains(entry.first); });
    // An engine whose stats were slow is asked again for new containers, not every listing.
    if (listed != listedIds_) silentEngines_.clear();
    listedIds_ = std::move(listed);
    refreshedNs_ = now;
}

void EngineContainerSource::readFigures(const std::vector<Target>& targets) {
    for (const Target& target : targets) {
        {
            std::lock_guard lock(figuresMutex_);
            // Checked for each target because an earlier one may just have silenced the engine:
            // with ten containers, a failing engine costs one wait, not ten.
            if (silentEngines_.contains(target.engine)) continue;
        }
        const auto counters = target.engine->counters(target.id, kStatsTimeout);
        const uint64_t readAt = clock_();
        std::lock_guard lock(figuresMutex_);
        if (!counters) {
            silentEngines_.insert(target.engine);
            figures_.erase(target.id);
            continue;
        }
        Figures& figures = figures_[target.id];
        figures.cpuPercent = 0;
        // A first reading, a clock that did not advance or a counter that went back leaves 0; the
        // last would otherwise wrap the unsigned subtraction. 500 ms of CPU over 1 s gives 50, and
        // 2 s over 1 s gives 200, so work on several cores can exceed 100.
        if (figures.readNs != 0 && readAt > figures.readNs && counters->cpuNs >= figures.cpuNs)
            figures.cpuPercent = static_cast<double>(counters->cpuNs - figures.cpuNs) /
                                 static_cast<double>(readAt - figures.readNs) * 100;
        figures.memoryBytes = counters->memoryBytes;
        figures.cpuNs = counters->cpuNs;
        figures.readNs = readAt;
    }
}

std::vector<ContainerSample> EngineContainerSource::scan(const std::vector<ListeningPort>& ports) {
    std::lock_guard lock(scanMutex_);
    const uint64_t now = clock_();
    auto listening = portSet(ports);
    // The exchange stands first so that each scan clears the flag, and comes before refresh so
    // that a stop during the listing sets it again for the next scan.
    if (stale_.exchange(false) || listening != listenedPorts_ || now - refreshedNs_ >= kMaxAgeNs)
        refresh(now);
    listenedPorts_ = std::move(listening);

    std::vector<Target> targets, unread;
    {
        std::lock_guard figuresLock(figuresMutex_);
        for (const Engine& engine : engines_)
            for (const RunningContainer& container : engine.containers) {
                if (silentEngines_.contains(&engine.api)) continue;
                targets.push_back({&engine.api, container.info.id});
                if (!figures_.contains(container.info.id)) unread.push_back(targets.back());
            }
    }
    // A new container's first figures are worth the wait; a rate needs the next reading.
    readFigures(unread);
    // The samples are taken before the next reading starts, so that what a scan shows never
    // depends on how fast the worker is.
    std::vector<ContainerSample> samples;
    bool start = false;
    {
        std::lock_guard figuresLock(figuresMutex_);
        for (const Engine& engine : engines_)
            for (const RunningContainer& container : engine.containers) {
                // The zeros remain for a container without figures, such as one whose engine has
                // been silenced.
                ContainerSample sample{container, 0, 0};
                if (const auto found = figures_.find(container.info.id); found != figures_.end()) {
                    sample.cpuPercent = found->second.cpuPercent;
                    sample.memoryBytes = found->second.memoryBytes;
                }
                samples.push_back(std::move(sample));
            }
        // At most one full reading is queued or running; a scan that finds one under way posts
        // nothing, so slow stats do not pile up.
        start = !reading_ && !targets.empty();
        if (start) reading_ = true;
    }
    if (start && !statsQueue_.post([this, targets] {
            readFigures(targets);
            std::lock_guard figuresLock(figuresMutex_);
            reading_ = false;
            readingEnded_.notify_all();
        })) {
        // When the queue refuses the work nothing else would clear reading_, and waitForFigures
        // would block for good.
        std::lock_guard figuresLock(figuresMutex_);
        reading_ = false;
        readingEnded_.notify_all();
    }
    return samples;
}

void EngineContainerSource::waitForFigures() {
    std::unique_lock lock(figuresMutex_);
    readingEnded_.wait(lock, [this] { return !reading_; });
}

// Takes no scanMutex_, so a stop does not wait for a running scan; it uses only `api`, not the
// lists that refresh replaces. An engine name that matches none gives false.
bool EngineContainerSource::stop(const ContainerInfo& container, bool force) {
    for (const Engine& engine : engines_) {
        if (engine.api.engine() != container.engine) continue;
        const bool done = force ? engine.api.kill(container.id) : engine.api.stop(container.id);
        // Set even when the engine reports failure, so the next scan lists the containers afresh
        // either way.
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
