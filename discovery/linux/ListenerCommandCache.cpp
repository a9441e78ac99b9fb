/*
 * Keeps the resolved command of each pid between scans and reuses it while the folder's inode and
 * the comm both match. Each lookup that reaches an entry marks it as used. Pruning drops the
 * unmarked entries and clears the marks, so it belongs after the last lookup of a scan.
 */
#include "discovery/linux/ListenerCommandCache.hpp"

#include "discovery/linux/ListenerCommand.hpp"

namespace tarnwick {

std::optional<std::string> ListenerCommandCache::command(ProcessFolders& folders, int32_t pid,
                                                         uint64_t dirInode) {
    // The command must come from the process whose descriptors were read.
    const auto folder = folders.get(pid);
    if (!folder || folder->inode() != dirInode) return std::nullopt;
    const auto stat = folder->stat();
    if (!stat) return std::nullopt;
    // stat's name is the comm file without its line feed.
    const std::string_view comm = stat->fields.name;
    Entry& entry = entries_[pid];
    entry.used = true;
    if (entry.dirInode == dirInode && entry.comm == comm) return entry.command;
    entry.dirInode = dirInode;
    entry.comm = comm;
    // When cmdline cannot be read, the empty text holds no longer name and the result is comm
    // itself.
    entry.command = listenerCommand(comm, listenerCommandNeedsArguments(comm)
                                              ? folder->cmdline().value_or(std::string())
                                              : std::string());
    return entry.command;
}

void ListenerCommandCache::pruneUnused() {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [pid, entry] : entries_)
        entry.used = false;
}

} // namespace tarnwick
