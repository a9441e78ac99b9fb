#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/UnicodeText.hpp"

#include <chrono>
#include <thread>

namespace tarnwick::cli {

namespace {

// The kernel tells no one when a socket starts listening: the table is read again this often.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

} // namespace

int runWait(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    const std::string usage = commandUsage("wait");
    bool untilFree = false;
    std::optional<double> timeout;
    std::optional<int64_t> port;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
        if (arg == "--free") {
            untilFree = true;
        } else if (arg == "--listening") {
            untilFree = false;
        } else if (arg == "--timeout" || arg.starts_with("--timeout=")) {
            const bool separate = arg == "--timeout";
            if (separate && i + 1 == args.size()) {
                err << "tarnwick wait: --timeout needs a number of seconds\n";
                return 2;
            }
            const std::string value =
                separate ? args[++i] : arg.substr(std::string_view("--timeout=").size());
            timeout = parseSeconds(value, 86400);
            if (!timeout) {
                err << "tarnwick wait: --timeout takes seconds from 0 to 86400, not '"
                    << text::displaySafe(value) << "'\n";
                return 2;
            }
        } else if (!port && parsePort(arg)) {
            port = parsePort(arg);
        } else {
            err << "tarnwick wait: unexpected argument '" << text::displaySafe(arg) << "'\n"
                << usage;
            return 2;
        }
    }
    if (!port) {
        err << "tarnwick wait: expected one port number\n" << usage;
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        timeout ? std::optional(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(*timeout)))
                : std::nullopt;
    for (;;) {
        if (portListens(*port, parts) != untilFree) return 0;
        if (deadline && Clock::now() >= deadline) break;
        auto pause = std::chrono::duration_cast<Clock::duration>(kPollInterval);
        if (deadline) pause = std::min(pause, *deadline - Clock::now());
        std::this_thread::sleep_for(pause);
    }
    err << "tarnwick wait: port " << *port
        << (untilFree ? " is still listened on" : " is still free") << " after " << *timeout
        << " s\n";
    return 1;
}

int runComplete(const std::vector<std::string>& args, std::ostream& out,
                const CommandParts& parts) {
    const bool targets = args.size() == 1 && args[0] == "targets";
    if (!targets && !(args.size() == 1 && args[0] == "ports")) return 2;
    std::vector<int64_t> ports;
    std::vector<int32_t> pids;
    for (const auto& row : scanRows({.showAll = true, .useLsof = false, .interval = 0}, parts)) {
        if (std::find(ports.begin(), ports.end(), row.port) == ports.end())
            ports.push_back(row.port);
        if (row.pid > 0 && std::find(pids.begin(), pids.end(), row.pid) == pids.end())
            pids.push_back(row.pid);
    }
    for (const int64_t port : ports)
        out << port << "\n";
    if (targets)
        for (const int32_t pid : pids)
            out << "pid:" << pid << "\n";
    return 0;
}

} // namespace tarnwick::cli
