#include "discovery/ScanPipeline.hpp"

#include "discovery/DevelopmentClassifier.hpp"
#include "discovery/ProjectName.hpp"

#include <algorithm>
#include <unordered_set>

namespace tarnwick {

ScanPipeline::ScanPipeline(DiscoverySources sources)
    : metrics(sources.info), sources_(std::move(sources)) {}

ScanPipeline::CacheKeys ScanPipeline::cacheKeys() const {
    CacheKeys keys;
    keys.reserve(nameCache.size());
    for (const auto& [pid, entry] : nameCache)
        keys.emplace(pid, entry.startTicks);
    return keys;
}

ScanPipeline::Listing ScanPipeline::list(const DiscoverySources& sources, const CacheKeys& cached) {
    Listing listing;
    listing.ports = sources.sockets.scan();
    for (const auto& port : listing.ports) {
        auto [it, inserted] = listing.processes.try_emplace(port.pid);
        if (!inserted) continue;
        auto& process = it->second;
        const auto bsd = sources.info.bsdInfo(port.pid);
        process.startTicks = bsd ? bsd->startTicks : 0;
        const auto known = cached.find(port.pid);
        if (known != cached.end() && known->second == process.startTicks) continue;
        // Uncached processes are looked up one after another, never in parallel.
        process.directoryLooked = true;
        process.directory = sources.workingDirectory(port.pid);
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

    for (const auto& port : listing.ports) {
        const auto found = listing.processes.find(port.pid);
        const Listing::Process process =
            found != listing.processes.end() ? found->second : Listing::Process{};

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
            auto cwd =
                process.directoryLooked ? process.directory : sources_.workingDirectory(port.pid);
            auto display = resolveDisplayName(cwd, port.command);
            name = nameCache
                       .emplace(port.pid,
                                NameEntry{std::move(cwd), std::move(display), process.startTicks})
                       .first;
        }
        const NameEntry& identity = name->second;

        // Classification.
        auto verdict = verdicts.find(port.pid);
        if (verdict == verdicts.end())
            verdict = verdicts
                          .emplace(port.pid, classifyDevelopmentProcess(sources_.info, port.pid,
                                                                        port.command, identity.cwd))
                          .first;

        // Filter.
        if (!showAll && !verdict->second) continue;

        // Terminal.
        auto terminal = terminalCache.find(port.pid);
        if (terminal == terminalCache.end() || terminal->second.startTicks != process.startTicks)
            terminal = terminalCache
                           .insert_or_assign(port.pid,
                                             TerminalEntry{sources_.detectTerminal
                                                               ? sources_.detectTerminal(port.pid)
                                                               : TerminalInfo{},
                                                           process.startTicks})
                           .first;

        // Metrics.
        auto sample = samples.find(port.pid);
        if (sample == samples.end())
            sample = samples.emplace(port.pid, metrics.sample(port.pid)).first;
        if (!sample->second) continue;
        const auto& m = *sample->second;

        rows.push_back(PortProcess{port.pid, port.port, port.command, verdict->second,
                                   identity.name, identity.cwd, terminal->second.terminal,
                                   m.startDate, m.cpuPercent, m.memoryBytes, m.energyImpact,
                                   process.startTicks});
        seen.insert(port.pid);
    }

    std::erase_if(metrics.previous, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(nameCache, [&](const auto& e) { return !seen.contains(e.first); });
    std::erase_if(terminalCache, [&](const auto& e) { return !seen.contains(e.first); });

    std::stable_sort(rows.begin(), rows.end(),
                     [](const PortProcess& a, const PortProcess& b) { return a.port < b.port; });
    return rows;
}

std::vector<PortProcess> ScanPipeline::scan(bool showAll) {
    return assemble(list(sources_, cacheKeys()), showAll);
}

} // namespace tarnwick
