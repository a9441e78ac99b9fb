#include "discovery/linux/OwnerWalk.hpp"

#include "base/WorkQueue.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcessWalk.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The listening sockets of `pid`, found by reading its descriptor links through one
// descriptor of /proc/PID, with the command and the files its row reads; nothing but
// `pid` when it holds none. On a thread with a descriptor table of its own (`ownTable`), the
// folder it hands to the rows lets go of its descriptor.
ListenerHolding holdingsOf(ProcessFolders& folders, int32_t pid,
                           const std::unordered_set<uint64_t>& listening, bool countsReported,
                           bool ownTable) {
    ListenerHolding found{pid, {}, {}};
    // By path: threads that share the root's descriptor contend for its reference count. Only
    // PID/fd: most processes hold no listener, and their /proc/PID is never opened.
    char path[64];
    const size_t root = std::min(folders.root().size(), sizeof(path) - 24);
    std::memcpy(path, folders.root().data(), root);
    path[root] = '/';
    char* end = ::stpcpy(path + root + 1, NumberName(pid).text);
    std::strcpy(end, "/fd");
    UniqueFd fdDir = openProcAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY);
    if (!fdDir) return found;
    ProcessWalk walk;
    struct stat info {};
    if (countsReported) {
        if (fstat(fdDir.get(), &info) != 0) return found;
        walk.fdCount = info.st_size;
    }
    readDescriptorLinks(walk, std::move(fdDir), countsReported);
    std::erase_if(walk.sockets,
                  [&](const SocketLink& socket) { return !listening.contains(socket.inode); });
    if (walk.sockets.empty()) return found;
    // The rows read this process through the scan's folder: the one walked. The folder above
    // its descriptors is that process's even if the pid has been taken by another since.
    UniqueFd dir = openProcAt(walk.fdDir.get(), "..", O_PATH | O_DIRECTORY);
    if (!dir || fstat(dir.get(), &info) != 0) return found;
    const int walked = dir.get();
    const auto folder = folders.get(pid, std::move(dir), info.st_ino);
    const auto stat = folder ? folder->stat() : nullptr;
    if (!stat) return found;
    // What the rows ask for next, read here while the walk is spread over threads.
    const std::string_view comm = stat->fields.name;
    found.command = listenerCommand(comm, listenerCommandNeedsArguments(comm)
                                              ? folder->cmdline().value_or(std::string())
                                              : std::string());
    folder->executableLink();
    folder->workingDirectoryLink();
    if (ownTable && folder->fd() == walked) folder->detach(folders.root());
    found.sockets = std::move(walk.sockets);
    return found;
}

// Runs `walk(i, ownTable)` for every i below `count` on `threads` threads of a queue of their
// own, each with a descriptor table of its own where the kernel allows: threads that share one
// take its lock for every open and close. A walker touches only what it opens itself and the
// scan's folders made before the tables were copied (this process's own): a number of the
// program's table opened later may name another file in a copy. The calling thread waits, and
// walks only what no thread could.
void walkApart(size_t count, size_t threads, const std::function<void(size_t, bool)>& walk) {
    std::atomic<size_t> next{0};
    {
        WorkQueue walkers("owner walk", threads);
        for (size_t t = 0; t < threads; ++t)
            walkers.post([&] {
                const bool ownTable = unshare(CLONE_FILES) == 0;
                for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                    walk(i, ownTable);
            });
    } // waits for the threads to end, and their tables with them
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
        walk(i, false);
}

std::vector<int32_t> listPids(int rootFd) {
    std::vector<int32_t> pids;
    const UniqueFd listing = openProcAt(rootFd, ".", O_RDONLY | O_DIRECTORY);
    if (!listing) return pids;
    forEachDirectoryEntry(listing.get(), [&](const char* name, uint64_t, unsigned char) {
        if (const int32_t pid = parsePid(name)) pids.push_back(pid);
    });
    return pids;
}

} // namespace

size_t ownerWalkThreads(double remainingMs, unsigned maxThreads, double msPerThread) {
    const auto wanted = remainingMs > 0 ? static_cast<size_t>(remainingMs / msPerThread) : 0;
    return std::clamp<size_t>(wanted, 1, std::max(1U, maxThreads));
}

std::vector<ListenerHolding> walkOwnersOnce(ProcessFolders& folders,
                                            const std::unordered_set<uint64_t>& listening,
                                            unsigned maxThreads, OwnerWalkPacing pacing) {
    std::vector<ListenerHolding> holders;
    if (folders.rootFd() < 0 || listening.empty()) return holders;
    struct stat self {};
    const bool countsReported =
        fstatat(folders.rootFd(), "self/fd", &self, 0) == 0 && self.st_size > 0;
    const auto scan = folders.beginScan();
    // A holder's folder read on this thread stays open for the rows: grow the descriptor table
    // once, here, rather than while other threads share it, where each growth waits for them.
    reserveDescriptors(folders.rootFd(), 2 * listening.size() + 64);
    std::vector<int32_t> pids = listPids(folders.rootFd());
    std::vector<ListenerHolding> found(pids.size());
    auto walk = [&](size_t i, bool ownTable = false) {
        found[i] = holdingsOf(folders, pids[i], listening, countsReported, ownTable);
    };
    // This process's own descriptors change while other threads walk: read it first.
    const auto own = std::find(pids.begin(), pids.end(), getpid());
    if (own != pids.end()) walk(static_cast<size_t>(own - pids.begin()));
    auto others = [&](size_t i, bool ownTable = false) {
        if (pids.begin() + static_cast<ptrdiff_t>(i) != own) walk(i, ownTable);
    };
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    for (; done < pids.size() && std::chrono::steady_clock::now() - start < pacing.aloneFor; ++done)
        others(done);
    if (done < pids.size()) {
        const double perProcessMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            static_cast<double>(std::max<size_t>(done, 1));
        const size_t left = pids.size() - done;
        const size_t threads = ownerWalkThreads(perProcessMs * static_cast<double>(left),
                                                maxThreads, pacing.msPerThread);
        if (threads > 1)
            walkApart(left, threads, [&](size_t i, bool ownTable) { others(done + i, ownTable); });
        else
            for (size_t i = done; i < pids.size(); ++i)
                others(i);
    }
    for (auto& each : found)
        if (!each.sockets.empty()) holders.push_back(std::move(each));
    // /proc lists its processes by pid.
    std::sort(holders.begin(), holders.end(),
              [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

} // namespace tarnwick
