#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// A whole decimal number from `low` to `high`, nothing else.
std::optional<int64_t> parseNumber(std::string_view text, int64_t low, int64_t high);
// A TCP port, written 3000 or :3000.
std::optional<int64_t> parsePort(std::string_view text);

// Ports from `low` to `high`, both included; one port has low == high.
struct PortRange {
    int64_t low = 0;
    int64_t high = 0;
    bool contains(int64_t port) const { return low <= port && port <= high; }
};
// A port or a range of ports, written 3000, :3000 or 8000-8010 (never backwards).
std::optional<PortRange> parsePortRange(std::string_view text);
// Seconds for a time-out or an interval: a finite decimal from 0 to `most`.
std::optional<double> parseSeconds(std::string_view text, double most);

// An option of seconds, written `--NAME SECONDS` or `--NAME=SECONDS`.
struct SecondsOption {
    bool present = false;          // args[i] is the option; i is past its value
    std::optional<double> seconds; // nothing when present: the usage error is written
};
SecondsOption secondsOption(const std::vector<std::string>& args, size_t& i,
                            std::string_view command, std::string_view name, double most,
                            std::ostream& err);

} // namespace tarnwick::cli
