#include "app/cli/RowScan.hpp"

#include "discovery/LsofSocketSource.hpp"
#include "discovery/ScanPipeline.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "terminal/TerminalDetection.hpp"

#include <chrono>
#include <memory>
#include <thread>

namespace tarnwick::cli {

std::vector<PortProcess> scanRows(const ScanOptions& options) {
    LinuxProcessInfo info;
    std::unique_ptr<ListeningSocketSource> sockets;
    WorkingDirectoryLookup directory;
    if (options.useLsof) {
        sockets = std::make_unique<LsofSocketSource>();
        directory = lsofWorkingDirectory;
    } else {
        sockets = std::make_unique<NativeSocketSource>();
        directory = [&info](int32_t pid) { return info.workingDirectory(pid); };
    }
    ScanPipeline pipeline(DiscoverySources{
        *sockets, directory, info, [&info](int32_t pid) { return detectTerminal(info, pid); }});
    auto rows = pipeline.scan(options.showAll);
    if (options.interval <= 0) return rows;
    // CPU and energy are rates: a second scan over the warm caches measures them.
    std::this_thread::sleep_for(std::chrono::duration<double>(options.interval));
    return pipeline.scan(options.showAll);
}

std::optional<PortProcess> rowForPort(int64_t port) {
    for (auto& row : scanRows({.showAll = true, .useLsof = false, .interval = 0}))
        if (row.port == port) return row;
    return std::nullopt;
}

} // namespace tarnwick::cli
