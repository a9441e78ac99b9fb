#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// Cumulative figures of one process; a field stays 0 when its query does not answer.
struct ProcessCounters {
    uint64_t cpuTimeNs = 0;
    uint64_t residentBytes = 0;
    uint64_t startSeconds = 0; // seconds since 1970-01-01 UTC
    uint64_t idleWakeups = 0;
};

// The kernel's basic record of a process (/proc/PID/stat on Linux).
struct BsdInfo {
    int32_t parentPid = 0;
    std::string name;       // short name, valid UTF-8, at most 127 bytes
    uint64_t ttyDevice = 0; // controlling terminal device number, 0 for none
    uint64_t startSeconds = 0;
    uint64_t startTicks = 0; // start in clock ticks since boot: tells a reused pid apart
};

struct ParentAndName {
    int32_t parentPid = 0;
    std::string name;
};

// The per-process queries of the kernel. Every query answers in full or not at all; a
// process that has exited never answers. Implementations are safe to call from any thread.
class ProcessInfoSource {
public:
    virtual ~ProcessInfoSource() = default;

    // One scan's reading of the processes: while it lives, a source may answer every query
    // about a process from one reading of it. A source that gives one is also cheap and safe
    // to ask from several threads at once; one that gives none answers each query afresh.
    class Scan {
    public:
        virtual ~Scan() = default;
    };
    virtual std::unique_ptr<Scan> beginScan() const { return nullptr; }

    // Absolute path of the executable.
    virtual std::optional<std::string> executablePath(int32_t pid) const = 0;
    // Absolute current working directory, in the kernel's bytes (not always UTF-8); nothing
    // when it is gone or unreadable.
    virtual std::optional<std::string> workingDirectory(int32_t pid) const = 0;
    virtual ProcessCounters counters(int32_t pid) const = 0;
    // The counters a lone reading shows: idle wakeups count only as the difference to a later
    // reading, so a source may leave them 0 here and spare their cost.
    virtual ProcessCounters instantCounters(int32_t pid) const { return counters(pid); }
    virtual std::optional<BsdInfo> bsdInfo(int32_t pid) const = 0;
    // The process table: the fallback for parent and name when bsdInfo does not answer.
    virtual std::optional<ParentAndName> processTable(int32_t pid) const = 0;
    // Name of a character device without "/dev/", such as "pts/3".
    virtual std::optional<std::string> deviceName(uint64_t device) const = 0;
    // The command line, argv[0] first, valid UTF-8; nothing when it cannot be read or is empty
    // (a kernel thread). A source that cannot tell answers nothing.
    virtual std::optional<std::vector<std::string>> arguments(int32_t /*pid*/) const {
        return std::nullopt;
    }
};

} // namespace tarnwick
