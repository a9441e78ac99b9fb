#pragma once

#include "discovery/DiscoverySources.hpp"
#include "discovery/PortProcess.hpp"
#include "discovery/ProcessMetrics.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// One scan from listening sockets to finished rows, with the caches that keep repeated
// scans cheap. Its owner runs every scan on one thread: the command line on its own, the
// application's scan cycle on its serial scan queue; nothing else touches the caches. Where
// the process information reads in parallel, the per-process work of a scan is spread over a
// few threads. Cache entries belong to a process, not a pid number: an entry whose start time
// differs from the process now holding the pid is looked up afresh.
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
    // Whether a later scan samples again: a lone scan shows no rates, so it need not read
    // what only their differences use.
    enum class Sampling { repeated, once };

    explicit ScanPipeline(DiscoverySources sources);

    // Rows in ascending port order (stable); prunes the caches to the pids that gave rows.
    std::vector<PortProcess> scan(bool showAll, Sampling sampling = Sampling::repeated);

    std::unordered_map<int32_t, NameEntry> nameCache;
    std::unordered_map<int32_t, TerminalEntry> terminalCache;
    ProcessMetrics metrics;

private:
    struct Process;
    // The steps of scan(), in order.
    void identify(const std::vector<Process*>& work);
    void inspect(const std::vector<Process*>& work, bool showAll, Sampling sampling,
                 bool parallelReading);
    void detectTerminals(const std::vector<Process*>& work, bool showAll);
    std::vector<PortProcess> rows(const std::vector<ListeningPort>& ports,
                                  std::unordered_map<int32_t, Process>& processes, bool showAll);

    DiscoverySources sources_;
};

} // namespace tarnwick
