/*
 * Lists listening processes as a table or as JSON. One loop reads options and ports in any order,
 * and a bad argument returns 2 before anything is scanned. The rows of a single scan are then
 * filtered by port and exposure and handed to one of the two printers.
 */
#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowOutput.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/UnicodeText.hpp"

#include <algorithm>

namespace tarnwick::cli {

int runList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    const std::string usage = commandUsage("list");
    ScanOptions options;
    bool json = false;
    bool exposedOnly = false;
    std::vector<PortRange> ports;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--all" || arg == "-a") {
            options.showAll = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--exposed") {
            exposedOnly = true;
        } else if (arg == "--lsof") {
            options.useLsof = true;
        } else if (const auto option = secondsOption(args, i, "list", "--interval", 60, err);
                   option.present) {
            // Present without seconds means that the usage error is already written.
            if (!option.seconds) return 2;
            options.interval = *option.seconds;
        } else if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        } else if (!arg.starts_with("-")) {
            // A word without a leading dash can only be a port or a range; several add up.
            const auto range = parsePortRange(arg);
            if (!range) {
                err << "tarnwick list: '" << text::displaySafe(arg)
                    << "' is neither a port (1 to 65535) nor a range such as 8000-8010\n";
                return 2;
            }
            ports.push_back(*range);
        } else {
            err << "tarnwick list: unknown option '" << text::displaySafe(arg) << "'\n" << usage;
            return 2;
        }
    }
    // A user naming a port means whatever listens there, development server or not.
    if (!ports.empty()) options.showAll = true;
    auto rows = scanRows(options, parts);
    // Without ports every row counts as named. With them, one matching range is enough, and
    // --exposed narrows the result: `3000 8000-8010 --exposed` keeps port 8005 only if it is
    // exposed.
    std::erase_if(rows, [&](const PortProcess& row) {
        const bool named =
            ports.empty() || std::any_of(ports.begin(), ports.end(),
                                         [&](const PortRange& r) { return r.contains(row.port); });
        return !named || (exposedOnly && !row.isExposed());
    });
    if (json)
        printJson(rows, out);
    else
        printTable(rows, out);
    // An empty list is a valid answer, so the status is 0 even when no row is left.
    return 0;
}

} // namespace tarnwick::cli
