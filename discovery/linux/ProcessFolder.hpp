#pragma once

#include "base/UniqueFd.hpp"
#include "discovery/linux/ProcStat.hpp"
#include "discovery/linux/ScanReading.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// One process's /proc/PID, opened once. Every file of it is read through this descriptor, so
// a pid reused meanwhile cannot mix two processes; and every file is read at most once per
// scan (enter()), whoever asks: the socket walk, the command, identity, classification,
// terminal detection and metrics share one reading, each a `ScanReading`
// (discovery/linux/ScanReading.hpp) of the scan's generation. Safe to use from several threads.
//
// A folder that keeps its files (a listener's, from scan to scan) keeps stat, status and
// schedstat open and reads them again with one pread each. For a process of one thread it
// also remembers its context switches and executable: while schedstat shows that it has not
// run since, neither can have changed, and they are not read again.
class ProcessFolder {
public:
    // The stat line and its fields, whose name points into the text.
    struct Stat {
        std::string text;
        ProcStat fields;
    };

    // `pid` below the open /proc root `procFd`; nothing when it cannot be opened.
    static std::shared_ptr<ProcessFolder> open(int procFd, int32_t pid);
    // The same below the /proc root at the absolute path `procRoot`. Threads that open many
    // folders at once scale better by path: a shared descriptor's reference count bounces
    // between their CPUs.
    static std::shared_ptr<ProcessFolder> open(const std::string& procRoot, int32_t pid);
    // The folder of `pid` from its /proc/PID, opened O_PATH by the caller, whose inode is
    // `inode`.
    static std::shared_ptr<ProcessFolder> adopt(UniqueFd dir, int32_t pid, uint64_t inode);

    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    int32_t pid() const { return pid_; }
    // The inode of /proc/PID: with the pid, the identity of the process.
    uint64_t inode() const { return inode_; }
    // The O_PATH descriptor of /proc/PID, for what is read only now and then; -1 when the
    // process is gone.
    int fd();

    // Closes the descriptor on the calling thread, for a folder read on a thread with a
    // descriptor table of its own: a later reading beyond this scan's opens /proc/PID below
    // `procRoot` again, and answers only while that is the process whose stat start time this
    // scan read. The readings made so far stay.
    void detach(const std::string& procRoot);

    // Starts scan `generation`: forgets the readings of an earlier one. False when the process
    // is gone (its stat no longer reads), which a folder that keeps its files tells at once.
    bool enter(uint64_t generation);
    // Keeps the files open from their next reading on, or closes them.
    void keepFiles(bool keep);

    // Nothing when stat cannot be read whole or does not parse.
    std::shared_ptr<const Stat> stat();
    std::shared_ptr<const std::string> status();
    // The sum of voluntary context switches over the threads (task/*/status), or the
    // process's own line when the threads cannot be read; a single thread reads only status.
    std::optional<uint64_t> voluntarySwitches();
    std::optional<std::string> executableLink();
    std::optional<std::string> workingDirectoryLink();
    // argv, NUL-separated (only a cut command needs it).
    std::optional<std::string> cmdline();

    // schedstat's run time and number of times on a CPU, of a process of one thread: while
    // they stand still the process has not run, so it has changed nothing of its own.
    struct Runs {
        uint64_t runtime = 0;
        uint64_t count = 0;
        bool operator==(const Runs&) const = default;
    };
    // Nothing for several threads (one thread's schedstat does not speak for the others), a
    // leader that has ended, or a kernel that keeps no such figures.
    std::optional<Runs> runs();

private:
    // A reading kept from an earlier scan, valid while the process has not run since.
    template <typename Value> struct Kept {
        Value value{};
        std::optional<Runs> at;
    };

    ProcessFolder(int32_t pid, UniqueFd dir, uint64_t inode);
    static std::shared_ptr<ProcessFolder> openAt(int directoryFd, const char* name, int32_t pid);

    // The per-scan readings; `mutex_` is held.
    std::shared_ptr<const Stat> statLocked();
    std::shared_ptr<const std::string> statusLocked();
    const std::optional<Runs>& runsLocked();
    // A record through its kept descriptor, or opened for this reading.
    std::optional<std::string_view> readRecord(UniqueFd& kept, const char* name,
                                               std::span<char> buffer);
    std::optional<uint64_t> threadSwitches();
    // The kept value while the process has not run since it was read, else `read()`'s.
    template <typename Value, typename Read> Value reuseOrRead(Kept<Value>& kept, Read read);

    // The descriptor of /proc/PID, opened again after detach(); `mutex_` is held.
    int dirLocked();

    const int32_t pid_;
    UniqueFd dir_;
    std::string reopenRoot_; // where a detached folder opens /proc/PID again
    const uint64_t inode_;

    std::mutex mutex_;
    bool keepFiles_ = false;
    UniqueFd statFd_;
    UniqueFd statusFd_;
    UniqueFd schedstatFd_;
    // The scan the readings belong to; 0 outside scans, where the folder is read once.
    uint64_t generation_ = 0;
    bool alive_ = true;
    ScanReading<std::shared_ptr<const Stat>> stat_;
    ScanReading<std::shared_ptr<const std::string>> status_;
    ScanReading<std::optional<Runs>> runs_;
    ScanReading<std::optional<uint64_t>> switches_;
    ScanReading<std::optional<std::string>> exe_;
    ScanReading<std::optional<std::string>> cwd_;
    ScanReading<std::optional<std::string>> cmdline_;
    Kept<std::optional<uint64_t>> keptSwitches_;
    Kept<std::optional<std::string>> keptExe_;
};

// The value of the "Key:" line of a status file, without its leading white space.
std::optional<std::string_view> statusValue(std::string_view status, std::string_view key);

} // namespace tarnwick
