#pragma once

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

// What a scan asks of the machine.
struct DiscoverySources {
    ListeningSocketSource& sockets;
    WorkingDirectoryLookup workingDirectory; // may block (lsof)
    const ProcessInfoSource& info;
    TerminalDetector detectTerminal;
};

// One scan from listening sockets to finished rows, with the caches that keep repeated
// scans cheap. The command line and the application's scan cycle both run it.
//
// list() blocks and touches no cache, so it runs on a worker; assemble() runs on the
// owner's thread. Cache entries belong to a process, not a pid number: an entry whose start
// time differs from the process now holding the pid is looked up afresh.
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
    };
    // The background half of a scan: the sockets, and for each process its start time and,
    // where the name cache cannot serve it, its working directory.
    struct Listing {
        struct Process {
            uint64_t startTicks = 0;
            bool directoryLooked = false;
            std::optional<std::string> directory;
        };
        std::vector<ListeningPort> ports;
        std::unordered_map<int32_t, Process> processes;
    };
    // Start times of the cached processes, handed by value to list().
    using CacheKeys = std::unordered_map<int32_t, uint64_t>;

    explicit ScanPipeline(DiscoverySources sources);

    CacheKeys cacheKeys() const;
    static Listing list(const DiscoverySources& sources, const CacheKeys& cached);
    // Rows in ascending port order (stable); prunes the caches to the pids that gave rows.
    std::vector<PortProcess> assemble(const Listing& listing, bool showAll);
    // Both halves on the calling thread.
    std::vector<PortProcess> scan(bool showAll);

    const DiscoverySources& sources() const { return sources_; }

    std::unordered_map<int32_t, NameEntry> nameCache;
    std::unordered_map<int32_t, TerminalEntry> terminalCache;
    ProcessMetrics metrics;

private:
    DiscoverySources sources_;
};

} // namespace tarnwick
