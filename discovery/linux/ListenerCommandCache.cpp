#include "discovery/linux/ListenerCommandCache.hpp"

#include "base/FileReader.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/ProcFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace tarnwick {
namespace {

// comm holds at most 15 bytes and a line feed; a longer read means something else.
constexpr size_t commBufferSize = 64;
// The kernel keeps arguments and environment within 6 MiB together.
constexpr size_t kMaxCmdlineBytes = size_t{8} << 20;

} // namespace

std::optional<std::string> ListenerCommandCache::command(int procFd, int32_t pid,
                                                         uint64_t dirInode) {
    char buffer[commBufferSize];
    auto known = entries_.find(pid);
    if (known != entries_.end() && known->second.dirInode == dirInode) {
        Entry& entry = known->second;
        auto comm = rereadFile(entry.comm.get(), buffer);
        if (!comm) { // the process is gone
            entries_.erase(known);
            return std::nullopt;
        }
        entry.used = true;
        if (*comm == entry.commText) return entry.command;
    }

    // The command must come from the process whose descriptors were read.
    UniqueFd pidFd = openProcAt(procFd, NumberName(pid).text, O_PATH | O_DIRECTORY);
    struct stat info {};
    if (!pidFd || fstat(pidFd.get(), &info) != 0 || info.st_ino != dirInode) return std::nullopt;
    UniqueFd commFd = openProcAt(pidFd.get(), "comm", O_RDONLY | O_NOCTTY);
    if (!commFd) return std::nullopt;
    auto comm = rereadFile(commFd.get(), buffer);
    if (!comm) return std::nullopt;
    std::string_view name = *comm;
    if (!name.empty() && name.back() == '\n') name.remove_suffix(1);
    std::string command = listenerCommand(
        name, listenerCommandNeedsArguments(name)
                  ? readFileAt(pidFd.get(), "cmdline", kMaxCmdlineBytes).value_or(std::string())
                  : std::string());

    if (known == entries_.end() && entries_.size() >= maxKept_) return command;
    Entry& entry = known != entries_.end() ? known->second : entries_[pid];
    entry.dirInode = dirInode;
    entry.comm = std::move(commFd);
    entry.commText = std::string(*comm);
    entry.command = command;
    entry.used = true;
    return command;
}

void ListenerCommandCache::pruneUnused() {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [pid, entry] : entries_)
        entry.used = false;
}

} // namespace tarnwick
