#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

} // namespace tarnwick::cli
