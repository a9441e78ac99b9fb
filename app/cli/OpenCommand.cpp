#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "discovery/ProgramRunner.hpp"
#include "probe/LocalServerProbe.hpp"
#include "state/LocalServerUrl.hpp"
#include "state/linux/XdgUrlOpener.hpp"

namespace tarnwick::cli {

namespace {

constexpr const char* kOpenUsage =
    "Usage: tarnwick open PORT\n\n"
    "Opens the server listening on PORT in the web browser, with https when\n"
    "it answers a TLS handshake and http otherwise.\n\n"
    "  --help    show this help\n";

} // namespace

int runOpen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kOpenUsage;
        return 0;
    }
    if (args.size() != 1) {
        err << "tarnwick open: expected one port number\n" << kOpenUsage;
        return 2;
    }
    const auto port = parsePort(args[0]);
    if (!port) {
        err << "tarnwick open: '" << args[0] << "' is not a port number (1 to 65535)\n";
        return 2;
    }
    if (!rowForPort(*port)) {
        err << "No process is listening on port " << *port << ".\n";
        return 1;
    }
    if (!program::findOnPath("xdg-open")) {
        err << "tarnwick open: xdg-open is not installed (package xdg-utils).\n";
        return 1;
    }
    const auto url = localServerUrl(LocalServerProbe::scheme(*port, kSchemeProbeTimeout), *port);
    if (!url) return 1;
    if (!XdgUrlOpener().open(*url)) {
        err << "tarnwick open: xdg-open could not be started for " << *url << ".\n";
        return 1;
    }
    out << "Opening " << *url << "\n";
    return 0;
}

} // namespace tarnwick::cli
