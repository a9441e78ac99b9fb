#include "discovery/linux/OwnerWalk.hpp"

#include "discovery/ParallelFor.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcessWalk.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The walk starts on the calling thread alone, and brings in helpers only when what is left
// would take this long or more on it: a machine's few hundred processes with their few
// descriptors are done by then, and a thread costs more than it saves on them.
constexpr auto kAloneFor = std::chrono::milliseconds(4);
// The work that is worth one more thread.
constexpr double kMillisecondsPerThread = 8;

// The listening holdings of `pid`, found by reading its descriptor links through one
// descriptor of /proc/PID.
std::vector<SocketOwnerMap::Holding> holdingsOf(ProcessFolders& folders, int32_t pid,
                                                const std::unordered_set<uint64_t>& listening,
                                                bool countsReported) {
    std::vector<SocketOwnerMap::Holding> found;
    // By path: threads that share the root's descriptor contend for its reference count.
    char path[64];
    const size_t root = std::min(folders.root().size(), sizeof(path) - 20);
    std::memcpy(path, folders.root().data(), root);
    path[root] = '/';
    std::strcpy(path + root + 1, NumberName(pid).text);
    UniqueFd dir = openProcAt(AT_FDCWD, path, O_PATH | O_DIRECTORY);
    if (!dir) return found;
    UniqueFd fdDir = openProcAt(dir.get(), "fd", O_RDONLY | O_DIRECTORY);
    if (!fdDir) return found;
    ProcessWalk walk;
    struct stat info {};
    if (countsReported) {
        if (fstat(fdDir.get(), &info) != 0) return found;
        walk.fdCount = info.st_size;
    }
    readDescriptorLinks(walk, std::move(fdDir), countsReported);
    for (const SocketLink& socket : walk.sockets)
        if (listening.contains(socket.inode)) found.push_back({pid, socket.fd, socket.inode, 0});
    if (found.empty()) return found;
    // The rows read this process through the scan's folder: the one walked.
    if (fstat(dir.get(), &info) != 0) return {};
    const auto folder = folders.get(pid, std::move(dir), info.st_ino);
    if (!folder) return {};
    for (auto& holding : found)
        holding.dirInode = info.st_ino;
    // What the rows ask for next, read here while the walk is spread over threads.
    folder->executableLink();
    folder->workingDirectoryLink();
    if (const auto stat = folder->stat(); stat && listenerCommandNeedsArguments(stat->fields.name))
        folder->cmdline();
    return found;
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

size_t ownerWalkThreads(double remainingMs, unsigned maxThreads) {
    const auto wanted =
        remainingMs > 0 ? static_cast<size_t>(remainingMs / kMillisecondsPerThread) : 0;
    return std::clamp<size_t>(wanted, 1, std::max(1U, maxThreads));
}

std::vector<SocketOwnerMap::Holding> walkOwnersOnce(ProcessFolders& folders,
                                                    const std::unordered_set<uint64_t>& listening,
                                                    unsigned maxThreads) {
    std::vector<SocketOwnerMap::Holding> holdings;
    if (folders.rootFd() < 0 || listening.empty()) return holdings;
    struct stat self {};
    const bool countsReported =
        fstatat(folders.rootFd(), "self/fd", &self, 0) == 0 && self.st_size > 0;
    const auto scan = folders.beginScan();
    // A holder's folder stays open for the rows: grow the descriptor table once, here, rather
    // than while the walk's threads share it, where each growth waits for the others.
    reserveDescriptors(folders.rootFd(), 2 * listening.size() + 64);
    std::vector<int32_t> pids = listPids(folders.rootFd());
    // This process's own descriptors change while other threads walk: read it first.
    const int32_t own = getpid();
    if (const auto it = std::find(pids.begin(), pids.end(), own); it != pids.end()) {
        pids.erase(it);
        holdings = holdingsOf(folders, own, listening, countsReported);
    }
    std::vector<std::vector<SocketOwnerMap::Holding>> found(pids.size());
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    for (; done < pids.size() && std::chrono::steady_clock::now() - start < kAloneFor; ++done)
        found[done] = holdingsOf(folders, pids[done], listening, countsReported);
    if (done < pids.size()) {
        const double perProcessMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            static_cast<double>(std::max<size_t>(done, 1));
        const size_t left = pids.size() - done;
        parallelFor(left, ownerWalkThreads(perProcessMs * static_cast<double>(left), maxThreads), 1,
                    [&](size_t i) {
                        found[done + i] =
                            holdingsOf(folders, pids[done + i], listening, countsReported);
                    });
    }
    for (auto& each : found)
        holdings.insert(holdings.end(), each.begin(), each.end());
    std::sort(holdings.begin(), holdings.end(), [](const auto& a, const auto& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.fd < b.fd;
    });
    return holdings;
}

} // namespace tarnwick
