#include "app/cli/RowScan.hpp"

#include "app/cli/Arguments.hpp"

#include "discovery/ScanPipeline.hpp"
#include "state/SystemParts.hpp"

#include <chrono>
#include <memory>
#include <thread>

namespace tarnwick::cli {

std::vector<PortProcess> scanRows(const ScanOptions& options) {
    const SystemParts parts = systemParts({.useLsof = options.useLsof});
    ScanPipeline pipeline(parts.discoverySources());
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

PortArgument rowForPortArgument(const std::vector<std::string>& args, std::string_view command,
                                std::string_view usage, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage;
        return {std::nullopt, 0};
    }
    if (args.size() != 1) {
        err << "tarnwick " << command << ": expected one port number\n" << usage;
        return {std::nullopt, 2};
    }
    const auto port = parsePort(args[0]);
    if (!port) {
        err << "tarnwick " << command << ": '" << args[0]
            << "' is not a port number (1 to 65535)\n";
        return {std::nullopt, 2};
    }
    auto row = rowForPort(*port);
    if (!row) {
        err << "No process is listening on port " << *port << ".\n";
        return {std::nullopt, 1};
    }
    return {std::move(row), 0};
}

} // namespace tarnwick::cli
