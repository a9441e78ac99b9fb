#include "discovery/linux/NativeSocketSource.hpp"

#include "discovery/linux/ListenerCommandCache.hpp"
#include "discovery/linux/ListeningSocketTable.hpp"
#include "discovery/linux/OwnerWalk.hpp"
#include "discovery/linux/ProcessFolders.hpp"
#include "discovery/linux/SocketOwnerMap.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

struct NativeSocketSource::State {
    State(std::shared_ptr<ProcessFolders> shared, unsigned threads, Scans kind)
        : folders(std::move(shared)), walkThreads(threads), scans(kind), owners(folders, threads) {}

    std::shared_ptr<ProcessFolders> folders;
    unsigned walkThreads;
    Scans scans;
    // The application may run two scans at once; the second waits for the first.
    std::mutex mutex;
    SocketOwnerMap owners;
    ListenerCommandCache commands;
};

NativeSocketSource::NativeSocketSource(std::string procRoot, unsigned walkThreads, Scans scans)
    : NativeSocketSource(std::make_shared<ProcessFolders>(std::move(procRoot)), walkThreads,
                         scans) {}

NativeSocketSource::NativeSocketSource(std::shared_ptr<ProcessFolders> folders,
                                       unsigned walkThreads, Scans scans)
    : state_(std::make_unique<State>(std::move(folders), walkThreads, scans)) {}

NativeSocketSource::~NativeSocketSource() = default;

std::vector<ListeningPort> NativeSocketSource::scan() {
    std::lock_guard lock(state_->mutex);
    const auto folders = state_->folders->beginScan();
    auto table = listeningSocketTable(state_->folders->root());
    if (!table) return {};
    std::unordered_map<uint64_t, int64_t> ports;
    std::unordered_set<uint64_t> inodes;
    ports.reserve(table->size());
    inodes.reserve(table->size());
    for (const ListeningSocketEntry& socket : *table) {
        ports.emplace(socket.inode, socket.port);
        inodes.insert(socket.inode);
    }
    auto holdings = state_->scans == Scans::once
                        ? walkOwnersOnce(*state_->folders, inodes, 2 * state_->walkThreads)
                        : state_->owners.update(inodes);

    std::vector<ListeningPort> result;
    for (size_t begin = 0; begin < holdings.size();) {
        int32_t pid = holdings[begin].pid;
        size_t end = begin;
        while (end < holdings.size() && holdings[end].pid == pid)
            ++end;
        auto command = state_->commands.command(*state_->folders, pid, holdings[begin].dirInode);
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
