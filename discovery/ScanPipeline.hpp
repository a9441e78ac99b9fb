#pragma once

#include "discovery/ContainerSource.hpp"
#include "discovery/ListeningSocketSource.hpp"
#include "discovery/PortProcess.hpp"
#include "discovery/ProcessInfoSource.hpp"
#include "discovery/ProcessMetrics.hpp"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

using WorkingDirectoryLookup = std::function<std::optional<std::string>(int32_t pid)>;
using TerminalDetector = std::function<TerminalInfo(int32_t pid)>;
using WatcherDetector = std::function<std::optional<WatcherInfo>(int32_t pid)>;

// What a scan asks of the machine.
struct DiscoverySources {
    ListeningSocketSource& sockets;
    WorkingDirectoryLookup workingDirectory; // may block (lsof)
    const ProcessInfoSource& info;
    TerminalDetector detectTerminal;
    WatcherDetector detectWatcher{};       // found with the terminal, and cached with it
    ContainerSource* containers = nullptr; // none: no container rows
};

// One scan from listening sockets to finished rows, with the caches that keep repeated
// scans cheap. The command line and the application's scan cycle both run it.
//
// list() does all the reading: it blocks and touches no cache, so it runs on a worker, and
// where the process information reads in parallel it spreads the per-process work over a
// few threads. assemble() runs on the owner's thread and only computes, unless the caches
// changed in between. Cache entries belong to a process, not a pid number: an entry whose
// start time differs from the process now holding the pid is looked up afresh.
class ScanPipeline {
public:
    struct NameEntry {
        std::optional<std::string> cwd;
        std::string name;
        uint64_t startTicks = 0;
    };
    struct TerminalEntry {
        TerminalInfo terminal;
        uint64_t startTicks = 0;
        std::optional<WatcherInfo> watcher;
    };
    // The background half of a scan: the sockets, and for each process what the caches
    // cannot serve: its start time; its working directory and name when uncached; its
    // verdict; and, when it passes the filter, its counters and (uncached) its terminal.
    struct Listing {
        struct Process {
            uint64_t startTicks = 0;
            bool directoryLooked = false;
            std::optional<std::string> directory;
            std::string displayName; // with a looked-up directory
            // The verdict and the working directory it went by.
            std::optional<bool> verdict;
            std::optional<std::string> classifiedCwd;
            std::optional<ProcessCounters> counters;
            uint64_t countedNs = 0; // monotonic time of the counters' reading
            std::optional<TerminalInfo> terminal;
            std::optional<WatcherInfo> watcher; // looked for when the terminal is
        };
        std::vector<ListeningPort> ports;
        std::unordered_map<int32_t, Process> processes;
        std::vector<ContainerSample> containers;
    };
    // What the caches hold of each process, handed by value to list().
    struct CachedProcess {
        uint64_t startTicks = 0;
        std::optional<std::string> cwd;
        bool terminal = false;
    };
    using CacheKeys = std::unordered_map<int32_t, CachedProcess>;
    // Whether a later scan samples again: a lone scan shows no rates, so it need not read
    // what only their differences use.
    enum class Sampling { repeated, once };

    explicit ScanPipeline(DiscoverySources sources);

    CacheKeys cacheKeys() const;
    static Listing list(const DiscoverySources& sources, const CacheKeys& cached,
                        bool showAll = true, Sampling sampling = Sampling::repeated);
    // Rows in ascending port order (stable); prunes the caches to the pids that gave rows.
    std::vector<PortProcess> assemble(const Listing& listing, bool showAll);
    // Both halves on the calling thread.
    std::vector<PortProcess> scan(bool showAll, Sampling sampling = Sampling::repeated);

    const DiscoverySources& sources() const { return sources_; }

    std::unordered_map<int32_t, NameEntry> nameCache;
    std::unordered_map<int32_t, TerminalEntry> terminalCache;
    ProcessMetrics metrics;

private:
    DiscoverySources sources_;
};

} // namespace tarnwick
