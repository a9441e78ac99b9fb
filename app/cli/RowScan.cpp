/*
 * Gives the commands their view of the machine: full rows from a scan pipeline, and the plain list
 * of listening ports. A port argument is parsed first and then looked up among the rows. When no
 * row is found, the port list tells an unreadable owner from a port nobody listens on, and the
 * message is chosen from that.
 */
#include "app/cli/RowScan.hpp"

#include "app/cli/Arguments.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/ScanPipeline.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarnwick::cli {

std::vector<PortProcess> scanRows(const ScanOptions& options, const CommandParts& parts) {
    // The parts learn in advance whether a single scan will follow, by the same test that picks
    // the branch below.
    const SystemParts system =
        parts.system({.useLsof = options.useLsof, .oneScan = options.interval <= 0});
    ScanPipeline pipeline(system.discovery);
    if (options.interval <= 0) return pipeline.scan(options.showAll, ScanPipeline::Sampling::once);
    // The rows of this scan are dropped; it only fills the caches. Both scans must use the same
    // pipeline, or the second would have nothing to measure against.
    pipeline.scan(options.showAll);
    // CPU and energy are rates: a second scan over the warm caches measures them.
    std::this_thread::sleep_for(std::chrono::duration<double>(options.interval));
    return pipeline.scan(options.showAll);
}

PortArgument portArgument(const std::vector<std::string>& args, std::string_view command,
                          std::string_view usage, const CommandParts& parts, std::ostream& out,
                          std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage;
        return {};
    }
    if (args.size() != 1) {
        err << "tarnwick " << command << ": expected one port number\n" << usage;
        return {.status = 2};
    }
    const auto port = parsePort(args[0]);
    if (!port) {
        err << "tarnwick " << command << ": '" << text::displaySafe(args[0])
            << "' is not a port number (1 to 65535)\n";
        return {.status = 2};
    }
    PortArgument argument{.port = port};
    // Shows all processes and takes one sample, so the lookup does not sleep. If several rows
    // share the port, the first one wins.
    for (auto& row : scanRows({.showAll = true, .useLsof = false, .interval = 0}, parts))
        if (row.port == *port) {
            argument.row = std::move(row);
            break;
        }
    // A missing row is no error here: the port is set, the status is 0, and the caller decides
    // what to do.
    return argument;
}

// Asks for the ports anew on each call, which is what lets a caller poll with it.
bool portListens(int64_t port, const CommandParts& parts) {
    const auto ports = parts.listeningPorts();
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

std::string noRowText(int64_t port, const CommandParts& parts) {
    if (portListens(port, parts))
        return "Port " + std::to_string(port) +
               " is held by a process that is not yours, or that cannot be read.";
    return "No process is listening on port " + std::to_string(port) + ".";
}

std::string noRowText(const PortRange& ports, const CommandParts& parts) {
    const std::string range = std::to_string(ports.low) + "-" + std::to_string(ports.high);
    // One reading serves the whole range, however many ports it spans.
    const auto listening = parts.listeningPorts();
    if (std::any_of(listening.begin(), listening.end(),
                    [&](int64_t port) { return ports.contains(port); }))
        return "Ports " + range +
               " are held by processes that are not yours, or that cannot be read.";
    return "No process is listening on ports " + range + ".";
}

int reportNoRow(int64_t port, const CommandParts& parts, std::ostream& err) {
    err << noRowText(port, parts) << "\n";
    return 1;
}

} // namespace tarnwick::cli
