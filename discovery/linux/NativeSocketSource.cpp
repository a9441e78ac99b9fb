/*
 * Joins the kernel's table of listening sockets to the processes that hold them, using the socket
 * inode as the key, and returns one row per process and port. A lone scan takes holders and
 * commands from a single walk, while repeated scans go through an owner map and a command cache
 * kept in the state between calls. Both paths end in the same row builder, and the mutex is held
 * for the whole scan because that state is shared.
 */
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
    // Built from the member `folders`, since the constructor has already moved `shared` away;
    // `folders` must therefore stay declared above it.
    SocketOwnerMap owners;
    ListenerCommandCache commands;
};

NativeSocketSource::NativeSocketSource(std::string procRoot, unsigned walkThreads, Scans scans)
    : NativeSocketSource(std::make_shared<ProcessFolders>(std::move(procRoot)), walkThreads,
                         scans) {}

NativeSocketSource::NativeSocketSource(std::shared_ptr<ProcessFolders> folders,
                                       unsigned walkThreads, Scans scans)
    : state_(std::make_unique<State>(std::move(folders), walkThreads, scans)) {}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
NativeSocketSource::~NativeSocketSource() = default;

namespace {

// Adds the rows of one process holding the sockets of `begin` to `end` (`inodeOf` each), one
// per port with each of its addresses.
template <typename Iterator, typename InodeOf>
void addPorts(std::vector<ListeningPort>& result, int32_t pid, const std::string& command,
              Iterator begin, Iterator end, InodeOf inodeOf,
              const std::unordered_map<uint64_t, const ListeningSocketEntry*>& sockets) {
    // Rows before this index belong to other processes. Searching from here keeps two processes on
    // one port as separate rows, and an index stays valid when push_back reallocates.
    const size_t first = result.size();
    for (; begin != end; ++begin) {
        const auto known = sockets.find(inodeOf(*begin));
        if (known == sockets.end()) continue;
        const ListeningSocketEntry& socket = *known->second;
        const auto seen =
            std::find_if(result.begin() + static_cast<ptrdiff_t>(first), result.end(),
                         [&](const ListeningPort& p) { return p.port == socket.port; });
        if (seen == result.end())
            result.push_back({pid, command, socket.port, {socket.address}});
        else
            addAddress(seen->addresses, socket.address);
    }
}

} // namespace

std::vector<ListeningPort> NativeSocketSource::scan() {
    std::lock_guard lock(state_->mutex);
    const auto folders = state_->folders->beginScan();
    auto table = listeningSocketTable(state_->folders->root());
    if (!table) return {};
    // The pointers refer to elements of `table`, which must stay alive and unchanged until the
    // rows are built.
    std::unordered_map<uint64_t, const ListeningSocketEntry*> sockets;
    std::unordered_set<uint64_t> inodes;
    sockets.reserve(table->size());
    inodes.reserve(table->size());
    for (const ListeningSocketEntry& socket : *table) {
        sockets.emplace(socket.inode, &socket);
        inodes.insert(socket.inode);
    }
    std::vector<ListeningPort> result;
    if (state_->scans == Scans::once) {
        for (const auto& holder : walkOwnersOnce(*state_->folders, inodes, 2 * state_->walkThreads))
            addPorts(
                result, holder.pid, holder.command, holder.sockets.begin(), holder.sockets.end(),
                [](const SocketLink& link) { return link.inode; }, sockets);
        return result;
    }
    const auto holdings = state_->owners.update(inodes);
    // Each pass takes one run of equal pids: pids 7, 7, 9 give the ranges 0 to 2 and 2 to 3. A pid
    // split over two runs could get two rows for one port.
    for (size_t begin = 0; begin < holdings.size();) {
        int32_t pid = holdings[begin].pid;
        size_t end = begin;
        while (end < holdings.size() && holdings[end].pid == pid)
            ++end;
        // A process that has gone yields no command, so its sockets add no row.
        if (auto command =
                state_->commands.command(*state_->folders, pid, holdings[begin].dirInode))
            addPorts(
                result, pid, *command, holdings.begin() + static_cast<ptrdiff_t>(begin),
                holdings.begin() + static_cast<ptrdiff_t>(end),
                [](const SocketOwnerMap::Holding& holding) { return holding.inode; }, sockets);
        begin = end;
    }
    // Runs after the loop, so that the processes asked about in this scan keep their entries.
    state_->commands.pruneUnused();
    return result;
}

} // namespace tarnwick
