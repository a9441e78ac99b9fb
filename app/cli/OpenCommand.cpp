#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "base/ProgramRunner.hpp"
#include "state/LocalServerUrl.hpp"
#include "state/SystemParts.hpp"

namespace tarnwick::cli {

namespace {

constexpr const char* kOpenUsage =
    "Usage: tarnwick open PORT\n\n"
    "Opens the server listening on PORT in the web browser, with https when\n"
    "it answers a TLS handshake and http otherwise.\n\n"
    "  --help    show this help\n";

} // namespace

int runOpen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto target = rowForPortArgument(args, "open", kOpenUsage, out, err);
    if (!target.row) return target.status;
    const int64_t port = target.row->port;
    if (!program::findOnPath("xdg-open")) {
        err << "tarnwick open: xdg-open is not installed (package xdg-utils).\n";
        return 1;
    }
    const SystemParts parts = systemParts();
    const auto url = localServerUrl(parts.schemeProbe(port, kSchemeProbeTimeout), port);
    if (!url) return 1;
    if (!parts.urlOpener->open(*url)) {
        err << "tarnwick open: xdg-open could not be started for " << *url << ".\n";
        return 1;
    }
    out << "Opening " << *url << "\n";
    return 0;
}

} // namespace tarnwick::cli
