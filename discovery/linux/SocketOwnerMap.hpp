#pragma once

#include "base/UniqueFd.hpp"
#include "discovery/linux/ProcessFolders.hpp"
#include "discovery/linux/ProcessWalk.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// Which processes hold which listening sockets, kept up to date between scans.
//
// Reading every descriptor link of the machine is nearly all of a scan's cost, so a scan
// re-reads only what may have changed: processes that are new (a reused pid shows as a new
// /proc/PID inode), whose descriptor count changed, whose known listening links no longer
// match where a socket has several holders, or that could not be read before; and, for a
// listening socket nobody is known to hold, the processes most likely to hold it first.
//
// A change that leaves no such trace can hide a holder, so every process is also re-read
// within a bound, the re-reads spread over the scans rather than made in one walk; but a
// process of one thread that has not run since it was read has changed nothing. Where
// descriptor counts are not reported (Linux before 6.2) the bound is `fullWalkInterval`;
// where they are, a hidden holder must take a descriptor from another process and close one
// in the same interval: ten times that for a process holding a socket, a pidfd or an
// io_uring (the ways a descriptor can reach it), 120 times (an hour) for one holding none,
// which would have to open such a way, use it and close it, and close one more descriptor
// between two scans.
//
// The /proc/PID/fd folders of processes that hold listeners stay open between scans (a
// bounded number of them), closed when the process stops listening or goes, and their
// process folders are kept too. Not thread-safe: the caller serialises updates.
class SocketOwnerMap {
public:
    struct Holding {
        int32_t pid = 0;
        int fd = 0;
        uint64_t inode = 0;
        uint64_t dirInode = 0; // the /proc/PID the holding was read from

        bool operator==(const Holding&) const = default;
    };

    explicit SocketOwnerMap(std::string procRoot, unsigned maxThreads = 4,
                            std::chrono::seconds fullWalkInterval = std::chrono::seconds(30));
    // Reads through `folders`, which the process information may share.
    explicit SocketOwnerMap(std::shared_ptr<ProcessFolders> folders, unsigned maxThreads = 4,
                            std::chrono::seconds fullWalkInterval = std::chrono::seconds(30));

    // The holders of the `listening` inodes, by pid and then fd number.
    std::vector<Holding> update(const std::unordered_set<uint64_t>& listening);

    // How many processes may have a folder kept open between scans.
    static size_t heldFolderLimit();

private:
    using Clock = std::chrono::steady_clock;
    struct Process {
        uint64_t dirInode = 0;
        uint64_t startTicks = 0;
        int32_t parent = 0;
        bool readable = false;
        bool reachable = false; // holds a way for another's descriptor to reach it
        int64_t fdCount = 0;
        std::vector<SocketLink> sockets;
        UniqueFd fdDir;          // /proc/PID/fd kept open while the process holds a listener
        Clock::time_point due{}; // when it is read again at the latest
        std::optional<ProcessFolder::Runs> runs; // of a large single thread, at its reading
    };
    enum class Check { unchanged, changed, gone };

    Check checkKnown(int32_t pid, const Process& process,
                     const std::unordered_set<uint64_t>& listening,
                     const std::unordered_map<uint64_t, int>& holders) const;
    // Whether a process due for its bounding re-read has not run since it was read.
    bool hasNotRun(int32_t pid, const Process& process) const;
    // Walks `pids` (on several threads when there are many) and stores what it found.
    void walk(const std::vector<int32_t>& pids, const std::unordered_set<uint64_t>& listening,
              Clock::time_point now);
    Clock::duration bound(const Process& process) const;
    static bool holdsListener(const Process& process,
                              const std::unordered_set<uint64_t>& listening);
    // Each pid of the /proc listing with the inode of its folder, by pid.
    struct Listed {
        int32_t pid;
        uint64_t dirInode;
        auto operator<=>(const Listed&) const = default;
    };
    std::vector<Listed> listProcesses() const;

    // The steps of `update`, in their order.

    // What a scan walks: processes new to the map (also in `newProcesses`), those due for
    // their bounding re-read, and known ones whose descriptors changed; `forgotten` when a
    // known one turned out gone.
    struct Selection {
        std::vector<int32_t> toWalk;
        std::vector<int32_t> newProcesses;
        bool forgotten = false;
    };
    void forgetUnlisted(const std::vector<Listed>& listed);
    // How many descriptors are known to hold each listening inode.
    std::unordered_map<uint64_t, int>
    countHolders(const std::unordered_set<uint64_t>& listening) const;
    Selection selectChanged(const std::vector<Listed>& listed,
                            const std::unordered_set<uint64_t>& listening,
                            const std::unordered_map<uint64_t, int>& holders,
                            Clock::time_point now);
    // The inodes of the last scan's listeners that known processes hold, sorted.
    std::vector<uint64_t> previouslyHeld() const;
    void walkSelected(const std::vector<int32_t>& toWalk,
                      const std::unordered_set<uint64_t>& listening, Clock::time_point now);
    // The known parents of new processes holding a listener not in `previouslyHeld`, not yet
    // in `walked`; they are added to it.
    std::vector<int32_t> parentsOfNewListeners(const std::vector<int32_t>& newProcesses,
                                               const std::vector<uint64_t>& previouslyHeld,
                                               const std::unordered_set<uint64_t>& listening,
                                               std::unordered_set<int32_t>& walked) const;
    // Listening inodes that no known process holds, leaving out the unplaceable ones.
    std::vector<uint64_t> unplaced(const std::unordered_set<uint64_t>& listening) const;
    // Walks the processes not in `walked`, likeliest holders first and in growing batches,
    // until every `missing` inode is placed; what stays missing becomes unplaceable.
    void placeMissing(std::vector<uint64_t> missing, const std::unordered_set<uint64_t>& listening,
                      const std::unordered_set<int32_t>& walked, Clock::time_point now);
    // The holdings of `listening`; closes the kept folders of processes that stopped listening.
    std::vector<Holding> collectHoldings(const std::unordered_set<uint64_t>& listening);
    // Whether `inode` was listening at the last scan.
    bool wasListening(uint64_t inode) const;

    std::shared_ptr<ProcessFolders> folders_;
    unsigned maxThreads_;
    std::chrono::seconds fullWalkInterval_;
    size_t maxHeldFolders_;
    int32_t ownPid_;
    bool countsChecked_ = false;
    bool countsReported_ = false;
    std::map<int32_t, Process> processes_;
    std::vector<uint64_t> previousListening_; // sorted
    // Listening inodes that a walk of every readable process could not place.
    std::unordered_set<uint64_t> unplaceable_;
};

} // namespace tarnwick
