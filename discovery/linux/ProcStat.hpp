#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick {

// The fields of one /proc/PID/stat line that Tarnwick uses.
struct ProcStat {
    std::string_view name; // the comm, a view into the parsed line
    char state = 0;        // R, S, D, Z, ...
    int64_t parentPid = 0;
    int64_t ttyNr = 0;
    uint64_t utime = 0;
    uint64_t stime = 0;
    int64_t threads = 0;     // 0 when not given
    uint64_t startTicks = 0; // clock ticks since boot
    uint64_t rssPages = 0;   // resident pages, 0 when the line ends before them
};

// The name may hold spaces, parentheses and newlines: it is everything between the first
// "(" and the last ")". The numbered fields follow, separated by spaces. Nothing when a
// field up to the start time is missing or not a number.
std::optional<ProcStat> parseProcStat(std::string_view line);

} // namespace tarnwick
