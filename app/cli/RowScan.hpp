#pragma once

#include "app/cli/Arguments.hpp"
#include "app/cli/CommandParts.hpp"
#include "discovery/PortProcess.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

struct ScanOptions {
    bool showAll = false;
    bool useLsof = false;
    // Seconds between the two metrics samples; 0 takes one sample (CPU and energy 0).
    double interval = 0.5;
};

// The rows of one scan of the machine, in port order.
std::vector<PortProcess> scanRows(const ScanOptions& options, const CommandParts& parts);

// What a command that takes one PORT argument makes of its arguments: the port and the first
// of its rows among every listening process, as a user naming a port means it; or, without a
// port, the exit status it ends with after printing its help (0) or a usage error (2).
struct PortArgument {
    std::optional<int64_t> port{};
    std::optional<PortProcess> row{};
    int status = 0;
};
PortArgument portArgument(const std::vector<std::string>& args, std::string_view command,
                          std::string_view usage, const CommandParts& parts, std::ostream& out,
                          std::ostream& err);

// Whether a socket listens on `port`, whoever holds it: one without a row belongs to another
// user, or to a process that cannot be read.
bool portListens(int64_t port, const CommandParts& parts);

// Why `port`, or every port of `ports`, gives no row: nothing listens, or another user's
// process does.
std::string noRowText(int64_t port, const CommandParts& parts);
std::string noRowText(const PortRange& ports, const CommandParts& parts);
// Says why `port` gives no row, and returns the exit status for it (1).
int reportNoRow(int64_t port, const CommandParts& parts, std::ostream& err);

} // namespace tarnwick::cli
