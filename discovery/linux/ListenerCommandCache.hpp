#pragma once

#include "discovery/linux/ProcessFolders.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarnwick {

// The listener commands of processes seen in earlier scans. The command comes from the comm
// in the stat line that the scan reads anyway, so a rename (PR_SET_NAME) shows at once;
// cmdline is read again only when comm changed. Not thread-safe.
class ListenerCommandCache {
public:
    // The command of `pid`, read through `folders` from the process whose /proc/PID folder
    // has the inode `dirInode`; nothing when that process is gone.
    std::optional<std::string> command(ProcessFolders& folders, int32_t pid, uint64_t dirInode);

    // Forgets every process not asked about since the last call.
    void pruneUnused();

private:
    struct Entry {
        uint64_t dirInode = 0;
        std::string comm;
        std::string command;
        bool used = false;
    };

    std::unordered_map<int32_t, Entry> entries_;
};

} // namespace tarnwick
