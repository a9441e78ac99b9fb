#pragma once

#include "base/UniqueFd.hpp"
#include "discovery/ProcessInfoSource.hpp"
#include "discovery/linux/ProcessFolders.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarnwick {

// The per-process queries on /proc. Every file of one process is read through one descriptor
// of its /proc/PID folder, so a pid that is reused mid-query cannot mix two processes; within
// a scan (beginScan()) each file is read once, whichever queries ask.
class LinuxProcessInfo final : public ProcessInfoSource {
public:
    // `procRoot` and `devRoot` let tests point the reader at saved fixtures.
    explicit LinuxProcessInfo(std::string procRoot = "/proc", std::string devRoot = "/dev");

    std::unique_ptr<Scan> beginScan() const override;
    std::optional<std::string> executablePath(int32_t pid) const override;
    std::optional<std::string> workingDirectory(int32_t pid) const override;
    ProcessCounters counters(int32_t pid) const override;
    ProcessCounters instantCounters(int32_t pid) const override;
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override;
    std::optional<ParentAndName> processTable(int32_t pid) const override;
    std::optional<std::string> deviceName(uint64_t device) const override;
    std::optional<std::vector<std::string>> arguments(int32_t pid) const override;

    // The folders these queries read, for a socket source to share.
    const std::shared_ptr<ProcessFolders>& folders() const { return folders_; }

private:
    ProcessCounters countersOf(int32_t pid, bool wakeups) const;
    // Seconds since 1970 of a start `startTicks` after boot; 0 when the boot time is unknown.
    uint64_t startSeconds(uint64_t startTicks) const;
    // btime of <procRoot>/stat, read at most once a second; 0 when it cannot be read.
    uint64_t bootSeconds() const;

    std::shared_ptr<ProcessFolders> folders_;
    std::string devRoot_;
    uint64_t ticksPerSecond_ = 100;
    uint64_t pageSize_ = 4096;
    mutable std::mutex bootMutex_;
    mutable uint64_t bootSeconds_ = 0;
    mutable uint64_t bootReadNs_ = 0; // monotonic time of that reading
    mutable std::mutex deviceMutex_;
    mutable std::unordered_map<uint64_t, std::optional<std::string>> deviceNames_;
};

} // namespace tarnwick
