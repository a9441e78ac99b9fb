#include "discovery/ScanPipeline.hpp"

#include "discovery/ContainerRows.hpp"
#include "discovery/DevelopmentClassifier.hpp"
#include "discovery/ParallelFor.hpp"
#include "discovery/ProjectName.hpp"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_set>

namespace tarnwick {

namespace {

// The threads of a scan's per-process work, and how many processes make one worth it.
constexpr size_t kThreads = 4;
constexpr size_t kProcessesPerThread = 16;

// Answers of pure functions that many processes of one scan share (servers started in one
// folder, workers of one server), each computed once. Safe to use from several threads.
template <typename Value> class SharedAnswers {
public:
    template <typename Compute> Value get(const std::string& key, Compute&& compute) {
        {
            std::lock_guard lock(mutex_);
            if (const auto known = answers_.find(key); known != answers_.end())
                return known->second;
        }
        Value value = compute();
        std::lock_guard lock(mutex_);
        return answers_.try_emplace(key, std::move(value)).first->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, Value> answers_;
};

std::string keyOf(std::initializer_list<const std::optional<std::string>*> parts) {
    std::string key;
    for (const auto* part : parts) {
        // A marker for presence keeps an absent text apart from an empty one.
        key += *part ? '+' : '-';
        if (*part) key += **part;
        key += '\0';
    }
    return key;
}

} // namespace

ScanPipeline::ScanPipeline(DiscoverySources sources)
    : metrics(sources.info), sources_(std::move(sources)) {}

ScanPipeline::CacheKeys ScanPipeline::cacheKeys() const {
    CacheKeys keys;
    keys.reserve(nameCache.size());
    for (const auto& [pid, entry] : nameCache) {
        const auto terminal = terminalCache.find(pid);
        keys.emplace(pid, CachedProcess{entry.startTicks, entry.cwd,
                                        terminal != terminalCache.end() &&
                                            terminal->second.startTicks == entry.startTicks});
    }
    return keys;
}

ScanPipeline::Listing ScanPipeline::list(const DiscoverySources& sources, const CacheKeys& cached,
                                         bool showAll, Sampling sampling) {
    Listing listing;
    // One reading of each process for the sockets and everything after them.
    const auto reading = sources.info.beginScan();
    listing.ports = sources.sockets.scan();
    if (sources.containers) listing.containers = sources.containers->scan(listing.ports);

    struct Work {
        int32_t pid;
        const std::string* command;
        Listing::Process* process;
        const CachedProcess* cache;
    };
    std::vector<Work> work;
    for (const auto& port : listing.ports) {
        auto [it, inserted] = listing.processes.try_emplace(port.pid);
        if (inserted) work.push_back({port.pid, &port.command, &it->second, nullptr});
    }
    // The start times, and the working directories the name cache cannot serve, one
    // process after another: an lsof lookup must not run several at once.
    for (Work& item : work) {
        Listing::Process& process = *item.process;
        const auto bsd = sources.info.bsdInfo(item.pid);
        process.startTicks = bsd ? bsd->startTicks : 0;
        const auto known = cached.find(item.pid);
        if (known != cached.end() && known->second.startTicks == process.startTicks) {
            item.cache = &known->second;
            continue;
        }
        process.directoryLooked = true;
        process.directory = sources.workingDirectory(item.pid);
    }

    // Names, verdicts and counters: per process, in parallel where the source allows it.
    SharedAnswers<std::string> names;
    SharedAnswers<bool> verdicts;
    auto inspect = [&](size_t i) {
        const Work& item = work[i];
        Listing::Process& process = *item.process;
        const std::string& command = *item.command;
        const std::optional<std::string> commandText = command;
        if (process.directoryLooked)
            process.displayName = names.get(keyOf({&process.directory, &commandText}), [&] {
                return resolveDisplayName(process.directory, command);
            });
        process.classifiedCwd = item.cache ? item.cache->cwd : process.directory;
        bool verdict = false;
        if (!isGoogleDriveProcess(command)) {
            const auto path = processPath(sources.info, item.pid);
            verdict = verdicts.get(keyOf({&commandText, &process.classifiedCwd, &path}), [&] {
                return classifyDevelopmentProcess(command, process.classifiedCwd, path);
            });
        }
        process.verdict = verdict;
        if (!showAll && !verdict) return;
        process.counters = sampling == Sampling::once ? sources.info.instantCounters(item.pid)
                                                      : sources.info.counters(item.pid);
        process.countedNs = ProcessMetrics::monotonicNanoseconds();
    };
    // Processes met before cost a few cached answers each, less than waking threads.
    const auto uncached =
        std::count_if(work.begin(), work.end(), [](const Work& item) { return !item.cache; });
    if (reading && static_cast<size_t>(uncached) >= kProcessesPerThread)
        parallelFor(work.size(), kThreads, kProcessesPerThread, inspect);
    else
        for (size_t i = 0; i < work.size(); ++i)
            inspect(i);

    // Terminals one after another: a detector need not be safe on several threads.
    if (sources.detectTerminal)
        for (const Work& item : work) {
            Listing::Process& process = *item.process;
            if ((showAll || *process.verdict) && !(item.cache && item.cache->terminal)) {
                process.terminal = sources.detectTerminal(item.pid);
                if (sources.detectWatcher) process.watcher = sources.detectWatcher(item.pid);
            }
        }
    return listing;
}

std::vector<PortProcess> ScanPipeline::assemble(const Listing& listing, bool showAll) {
    // One verdict and one sample per process and scan: a second sample of the same process
    // moments after the first would measure a meaningless interval.
    std::unordered_map<int32_t, bool> verdicts;
    std::unordered_map<int32_t, std::optional<ProcessMetrics::Metrics>> samples;
    std::unordered_set<int32_t> seen;
    std::vector<PortProcess> rows;
    const Listing::Process none;

    for (const auto& port : listing.ports) {
        const auto found = listing.processes.find(port.pid);
        const Listing::Process& process = found != listing.processes.end() ? found->second : none;

        // Identity.
        auto name = nameCache.find(port.pid);
        if (name != nameCache.end() && name->second.startTicks != process.startTicks) {
            // The pid now names another process: forget everything learned about the old one.
            nameCache.erase(name);
            terminalCache.erase(port.pid);
            metrics.previous.erase(port.pid);
            name = nameCache.end();
        }
        if (name == nameCache.end()) {
            // What the lister looked up, unless another scan pruned the cache meanwhile.
            NameEntry entry{process.directory, process.displayName, process.startTicks};
            if (!process.directoryLooked) {
                entry.cwd = sources_.workingDirectory(port.pid);
                entry.name = resolveDisplayName(entry.cwd, port.command);
            }
            name = nameCache.emplace(port.pid, std::move(entry)).first;
        }
        const NameEntry& identity = name->second;

        // Classification.
        auto verdict = verdicts.find(port.pid);
        if (verdict == verdicts.end()) {
            const bool listed = process.verdict && process.classifiedCwd == identity.cwd;
            verdict = verdicts
                          .emplace(port.pid,
                                   listed ? *process.verdict
                                          : classifyDevelopmentProcess(sources_.info, port.pid,
                                                                       port.command, identity.cwd))
                          .first;
        }

        // Filter.
        if (!showAll && !verdict->second) continue;

        // Terminal.
        auto terminal = terminalCache.find(port.pid);
        if (terminal == terminalCache.end() || terminal->second.startTicks != process.startTicks) {
            TerminalInfo detected = process.terminal          ? *process.terminal
                                    : sources_.detectTerminal ? sources_.detectTerminal(port.pid)
                                                              : TerminalInfo{};
            auto watcher = process.terminal         ? process.watcher
                           : sources_.detectWatcher ? sources_.detectWatcher(port.pid)
                                                    : std::nullopt;
            terminal = terminalCache
                           .insert_or_assign(port.pid,
                                             TerminalEntry{std::move(detected), process.startTicks,
                                                           std::move(watcher)})
                           .first;
        }

        // Metrics.
        auto sample = samples.find(port.pid);
        if (sample == samples.end())
            sample = samples
                         .emplace(port.pid, process.counters
                                                ? metrics.sample(port.pid, *process.counters,
                                                                 process.countedNs)
                                                : metrics.sample(port.pid))
                         .first;
        if (!sample->second) continue;
        const auto& m = *sample->second;

        rows.push_back(PortProcess{port.pid, port.port, port.command, verdict->second,
                                   identity.name, identity.cwd, terminal->second.terminal,
                                   m.startDate, m.cpuPercent, m.memoryBytes, m.energyImpact,
                                   process.startTicks});
        rows.back().watcher = terminal->second.watcher;
        rows.back().addresses = port.addresses;
        seen.insert(port.pid);
    }

    std::erase_if(metrics.previous, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(nameCache, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(terminalCache, [&](const auto& e) { return !seen.contains(e.first); });

    addContainerRows(rows, listing.ports, listing.containers, showAll);

    // Stable by port, through the rows' places: the rows themselves are large to move.
    std::vector<uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return rows[a].port < rows[b].port; });
    std::vector<PortProcess> sorted;
    sorted.reserve(rows.size());
    for (const uint32_t i : order)
        sorted.push_back(std::move(rows[i]));
    return sorted;
}

std::vector<PortProcess> ScanPipeline::scan(bool showAll, Sampling sampling) {
    return assemble(list(sources_, cacheKeys(), showAll, sampling), showAll);
}

} // namespace tarnwick
