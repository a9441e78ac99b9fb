/*
 * Takes one port argument to a running browser page: it resolves the port, makes sure something
 * listens there, probes which scheme the server speaks and hands the resulting URL to xdg-open,
 * ending with a status at the first step that fails.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/ProgramRunner.hpp"
#include "state/LocalServerUrl.hpp"

namespace tarnwick::cli {

int runOpen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    const auto target = portArgument(args, "open", commandUsage("open"), parts, out, err);
    // No port means help was printed (status 0) or usage was wrong (status 2), so nothing is
    // probed.
    if (!target.port) return target.status;
    const int64_t port = *target.port;
    // A browser reaches a server whoever runs it, so a port whose owner cannot be read opens
    // too.
    if (!target.row && !portListens(port, parts)) return reportNoRow(port, parts, err);
    if (!program::findOnPath("xdg-open")) {
        err << "tarnwick open: xdg-open is not installed (package xdg-utils).\n";
        return 1;
    }
    const SystemParts system = parts.system({});
    const auto url = localServerUrl(system.schemeProbe(port, kSchemeProbeTimeout), port);
    if (!url) return 1;
    if (!system.urlOpener->open(*url)) {
        err << "tarnwick open: xdg-open could not be started for " << *url << ".\n";
        return 1;
    }
    out << "Opening " << *url << "\n";
    return 0;
}

} // namespace tarnwick::cli
