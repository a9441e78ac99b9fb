#pragma once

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
std::vector<PortProcess> scanRows(const ScanOptions& options);

// The first row on `port` among every listening process, as a user naming a port means it.
std::optional<PortProcess> rowForPort(int64_t port);

// What a command that takes one PORT argument makes of its arguments: the row to act on, or
// the exit status it ends with after printing its help (0), a usage error (2) or that nothing
// listens there (1).
struct PortArgument {
    std::optional<PortProcess> row;
    int status = 0;
};
PortArgument rowForPortArgument(const std::vector<std::string>& args, std::string_view command,
                                std::string_view usage, std::ostream& out, std::ostream& err);

} // namespace tarnwick::cli
