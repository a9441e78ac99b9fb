#include "discovery/linux/NativeSocketSource.hpp"

#include "discovery/ListenAddress.hpp"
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
    std::unordered_map<uint64_t, const ListeningSocketEntry*> sockets;
    std::unordered_set<uint64_t> inodes;
    sockets.reserve(table->size());
    inodes.reserve(table->size());
    for (const ListeningSocketEntry& socket : *table) {
        sockets.emplace(socket.inode, &socket);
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
                const auto known = sockets.find(holdings[i].inode);
                if (known == sockets.end()) continue;
                const ListeningSocketEntry& socket = *known->second;
                const auto seen =
                    std::find_if(result.begin() + static_cast<ptrdiff_t>(first), result.end(),
                                 [&](const ListeningPort& p) { return p.port == socket.port; });
                if (seen == result.end())
                    result.push_back({pid, *command, socket.port, {socket.address}});
                else
                    addAddress(seen->addresses, socket.address);
            }
        }
        begin = end;
    }
    state_->commands.pruneUnused();
    return result;
}

} // namespace tarnwick
