#pragma once

#include "base/UniqueFd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarnwick {

// The listener commands of processes seen in earlier scans, each with its comm file kept
// open. A repeated scan re-reads comm with one pread, so a rename (PR_SET_NAME) shows at
// once; cmdline is read again only when comm changed. Not thread-safe.
class ListenerCommandCache {
public:
    explicit ListenerCommandCache(size_t maxKept) : maxKept_(maxKept) {}

    // The command of `pid`, read through `procFd` (the open /proc root) from the process
    // whose /proc/PID folder has the inode `dirInode`; nothing when that process is gone.
    std::optional<std::string> command(int procFd, int32_t pid, uint64_t dirInode);

    // Forgets (and closes) every process not asked about since the last call.
    void pruneUnused();

private:
    struct Entry {
        uint64_t dirInode = 0;
        UniqueFd comm;
        std::string commText; // as read, trailing line feed included
        std::string command;
        bool used = false;
    };

    size_t maxKept_;
    std::unordered_map<int32_t, Entry> entries_;
};

} // namespace tarnwick
