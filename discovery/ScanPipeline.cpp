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

// Stable by port, through the rows' places: the rows themselves are large to move.
std::vector<PortProcess> inPortOrder(std::vector<PortProcess> rows) {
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

} // namespace

// What one scan learns of one process. Its identity and terminal point into the caches,
// which keep their entries in place while others are added.
struct ScanPipeline::Process {
    int32_t pid = 0;
    const std::string* command = nullptr;
    uint64_t startTicks = 0;
    NameEntry* identity = nullptr;
    bool fresh = false; // met for the first time: its name is still to be resolved
    bool verdict = false;
    std::optional<ProcessCounters> counters; // read when it passes the filter
    uint64_t countedNs = 0;                  // monotonic time of the counters' reading
    const TerminalEntry* terminal = nullptr;
    // One sample per process and scan: a second sample of the same process moments after the
    // first would measure a meaningless interval.
    std::optional<std::optional<ProcessMetrics::Metrics>> sample;
};

ScanPipeline::ScanPipeline(DiscoverySources sources)
    : metrics(*sources.info), sources_(std::move(sources)) {}

std::vector<PortProcess> ScanPipeline::scan(bool showAll, Sampling sampling) {
    // One reading of each process for the sockets and everything after them.
    const auto reading = sources_.info->beginScan();
    const auto ports = sources_.sockets->scan();
    const auto containers =
        sources_.containers ? sources_.containers->scan(ports) : std::vector<ContainerSample>{};

    std::unordered_map<int32_t, Process> processes;
    std::vector<Process*> work;
    for (const auto& port : ports) {
        auto [it, inserted] = processes.try_emplace(port.pid);
        if (!inserted) continue;
        it->second.pid = port.pid;
        it->second.command = &port.command;
        work.push_back(&it->second);
    }
    identify(work);
    inspect(work, showAll, sampling, reading != nullptr);
    detectTerminals(work, showAll);
    auto found = rows(ports, processes, showAll);
    addContainerRows(found, ports, containers, showAll);
    return inPortOrder(std::move(found));
}

void ScanPipeline::identify(const std::vector<Process*>& work) {
    // One process after another: an lsof lookup of the working directory must not run
    // several at once.
    for (Process* process : work) {
        const auto bsd = sources_.info->bsdInfo(process->pid);
        process->startTicks = bsd ? bsd->startTicks : 0;
        const auto known = nameCache.find(process->pid);
        if (known != nameCache.end() && known->second.startTicks == process->startTicks) {
            process->identity = &known->second;
            continue;
        }
        if (known != nameCache.end()) {
            // The pid now names another process: forget everything learned about the old one.
            terminalCache.erase(process->pid);
            metrics.previous.erase(process->pid);
        }
        process->fresh = true;
        process->identity =
            &nameCache
                 .insert_or_assign(
                     process->pid,
                     NameEntry{sources_.workingDirectory(process->pid), {}, process->startTicks})
                 .first->second;
    }
}

void ScanPipeline::inspect(const std::vector<Process*>& work, bool showAll, Sampling sampling,
                           bool parallelReading) {
    // Names, verdicts and counters: each process writes only its own entry, so they can be
    // found on several threads.
    SharedAnswers<std::string> names;
    SharedAnswers<bool> verdicts;
    auto inspectOne = [&](size_t i) {
        Process& process = *work[i];
        NameEntry& identity = *process.identity;
        const std::string& command = *process.command;
        const std::optional<std::string> commandText = command;
        if (process.fresh)
            identity.name = names.get(keyOf({&identity.cwd, &commandText}),
                                      [&] { return resolveDisplayName(identity.cwd, command); });
        if (!isGoogleDriveProcess(command)) {
            const auto path = processPath(*sources_.info, process.pid);
            process.verdict = verdicts.get(keyOf({&commandText, &identity.cwd, &path}), [&] {
                return classifyDevelopmentProcess(command, identity.cwd, path);
            });
        }
        if (!showAll && !process.verdict) return;
        process.counters = sampling == Sampling::once ? sources_.info->instantCounters(process.pid)
                                                      : sources_.info->counters(process.pid);
        process.countedNs = ProcessMetrics::monotonicNanoseconds();
    };
    // Processes met before cost a few cached answers each, less than waking threads.
    const auto fresh = std::count_if(work.begin(), work.end(),
                                     [](const Process* process) { return process->fresh; });
    if (parallelReading && static_cast<size_t>(fresh) >= kProcessesPerThread)
        parallelFor(work.size(), kThreads, kProcessesPerThread, inspectOne);
    else
        for (size_t i = 0; i < work.size(); ++i)
            inspectOne(i);
}

void ScanPipeline::detectTerminals(const std::vector<Process*>& work, bool showAll) {
    // One after another: a detector need not be safe on several threads.
    for (Process* process : work) {
        if (!showAll && !process->verdict) continue;
        auto known = terminalCache.find(process->pid);
        if (known == terminalCache.end() || known->second.startTicks != process->startTicks) {
            TerminalEntry detected{
                sources_.detectTerminal ? sources_.detectTerminal(process->pid) : TerminalInfo{},
                process->startTicks,
                sources_.detectWatcher ? sources_.detectWatcher(process->pid) : std::nullopt};
            known = terminalCache.insert_or_assign(process->pid, std::move(detected)).first;
        }
        process->terminal = &known->second;
    }
}

std::vector<PortProcess> ScanPipeline::rows(const std::vector<ListeningPort>& ports,
                                            std::unordered_map<int32_t, Process>& processes,
                                            bool showAll) {
    std::unordered_set<int32_t> seen;
    std::vector<PortProcess> rows;
    for (const auto& port : ports) {
        Process& process = processes.at(port.pid);
        if (!showAll && !process.verdict) continue;
        if (!process.sample)
            process.sample = metrics.sample(port.pid, *process.counters, process.countedNs);
        if (!*process.sample) continue;
        const auto& m = **process.sample;
        const NameEntry& identity = *process.identity;
        rows.push_back(PortProcess{port.pid, port.port, port.command, process.verdict,
                                   identity.name, identity.cwd, process.terminal->terminal,
                                   m.startDate, m.cpuPercent, m.memoryBytes, m.energyImpact,
                                   process.startTicks});
        rows.back().watcher = process.terminal->watcher;
        rows.back().addresses = port.addresses;
        seen.insert(port.pid);
    }
    std::erase_if(metrics.previous, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(nameCache, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(terminalCache, [&](const auto& e) { return !seen.contains(e.first); });
    return rows;
}

} // namespace tarnwick
