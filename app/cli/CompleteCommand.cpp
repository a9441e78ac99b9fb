/*
 * Prints completion candidates from a single scan of all listening processes: the ports first,
 * then for "targets" the pids in the form that `kill` reads. Wrong arguments return 2 without a
 * message.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"

#include <algorithm>

namespace tarnwick::cli {

int runComplete(const std::vector<std::string>& args, std::ostream& out,
                const CommandParts& parts) {
    const bool targets = args.size() == 1 && args[0] == "targets";
    if (!targets && !(args.size() == 1 && args[0] == "ports")) return 2;
    std::vector<int64_t> ports;
    std::vector<int32_t> pids;
    for (const auto& row : scanRows({.showAll = true, .useLsof = false, .interval = 0}, parts)) {
        if (std::find(ports.begin(), ports.end(), row.port) == ports.end())
            ports.push_back(row.port);
        // A process on several ports has several rows but is offered once; `kill` refuses pid:0,
        // so it is not offered.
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
