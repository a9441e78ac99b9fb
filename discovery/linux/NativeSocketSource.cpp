#include "discovery/linux/NativeSocketSource.hpp"

#include "discovery/linux/ListenerCommandCache.hpp"
#include "discovery/linux/ListeningSocketTable.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/SocketOwnerMap.hpp"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

struct NativeSocketSource::State {
    explicit State(std::string root, unsigned threads)
        : procRoot(std::move(root)), owners(procRoot, threads),
          commands(SocketOwnerMap::heldFolderLimit()) {}

    std::string procRoot;
    // The application may run two scans at once; the second waits for the first.
    std::mutex mutex;
    SocketOwnerMap owners;
    ListenerCommandCache commands;
    UniqueFd procFd;
};

NativeSocketSource::NativeSocketSource(std::string procRoot, unsigned walkThreads)
    : state_(std::make_unique<State>(std::move(procRoot), walkThreads)) {}

NativeSocketSource::~NativeSocketSource() = default;

std::vector<ListeningPort> NativeSocketSource::scan() {
    std::lock_guard lock(state_->mutex);
    auto table = listeningSocketTable(state_->procRoot);
    if (!table) return {};
    std::unordered_map<uint64_t, int64_t> ports;
    std::unordered_set<uint64_t> inodes;
    ports.reserve(table->size());
    inodes.reserve(table->size());
    for (const ListeningSocketEntry& socket : *table) {
        ports.emplace(socket.inode, socket.port);
        inodes.insert(socket.inode);
    }
    auto holdings = state_->owners.update(inodes);

    if (!state_->procFd) {
        state_->procFd = openProcAt(AT_FDCWD, state_->procRoot.c_str(), O_PATH | O_DIRECTORY);
        if (!state_->procFd) return {};
    }
    std::vector<ListeningPort> result;
    for (size_t begin = 0; begin < holdings.size();) {
        int32_t pid = holdings[begin].pid;
        size_t end = begin;
        while (end < holdings.size() && holdings[end].pid == pid)
            ++end;
        auto command =
            state_->commands.command(state_->procFd.get(), pid, holdings[begin].dirInode);
        if (command) {
            size_t first = result.size();
            for (size_t i = begin; i < end; ++i) {
                int64_t port = ports[holdings[i].inode];
                bool seen =
                    std::any_of(result.begin() + static_cast<ptrdiff_t>(first), result.end(),
                                [&](const ListeningPort& p) { return p.port == port; });
                if (!seen) result.push_back({pid, *command, port});
            }
        }
        begin = end;
    }
    state_->commands.pruneUnused();
    return result;
}

} // namespace tarnwick
