#include "discovery/linux/SocketOwnerMap.hpp"

#include "discovery/linux/ProcFile.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace tarnwick {
namespace {

// Below this many processes a walk stays on the calling thread: starting threads would
// cost more than it saves.
constexpr size_t processesPerThread = 8;
// Even where descriptor counts are reported, a socket can reach a process that closed
// another descriptor in the same interval; this walk bounds how long such a holder hides.
constexpr int countedFullWalkFactor = 10;

// "PID/fd", relative to the /proc root.
struct FdFolderName {
    char text[sizeof(NumberName::text) + 3];
    explicit FdFolderName(int32_t pid) {
        NumberName number(pid);
        size_t length = std::strlen(number.text);
        std::memcpy(text, number.text, length);
        std::memcpy(text + length, "/fd", 4);
    }
};

bool reportsDescriptorCounts(int procFd) {
    struct stat info {};
    return fstatat(procFd, "self/fd", &info, 0) == 0 && info.st_size > 0;
}

} // namespace

bool SocketOwnerMap::holdsListener(const Process& process,
                                   const std::unordered_set<uint64_t>& listening) {
    return std::any_of(process.sockets.begin(), process.sockets.end(),
                       [&](const SocketLink& s) { return listening.contains(s.inode); });
}

size_t SocketOwnerMap::heldFolderLimit() {
    // An eighth of the descriptor limit, so that the folders and the commands the source
    // keeps open leave the application most of its descriptors.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 128;
    return std::min<size_t>(4096, limit.rlim_cur / 8);
}

SocketOwnerMap::SocketOwnerMap(std::string procRoot, unsigned maxThreads,
                               std::chrono::seconds fullWalkInterval)
    : procRoot_(std::move(procRoot)), maxThreads_(std::max(1U, maxThreads)),
      fullWalkInterval_(fullWalkInterval), maxHeldFolders_(heldFolderLimit()), ownPid_(getpid()) {}

std::vector<SocketOwnerMap::Listed> SocketOwnerMap::listProcesses() const {
    std::vector<Listed> pids;
    UniqueFd listing = openProcAt(procFd_.get(), ".", O_RDONLY | O_DIRECTORY);
    if (!listing) return pids;
    forEachDirectoryEntry(listing.get(), [&](const char* name, uint64_t inode, unsigned char) {
        if (int32_t pid = parsePid(name)) {
            pids.push_back({pid, inode});
        }
    });
    // /proc lists pids in ascending order; sorting keeps the lookups below right regardless.
    if (!std::is_sorted(pids.begin(), pids.end())) std::sort(pids.begin(), pids.end());
    return pids;
}

SocketOwnerMap::Check
SocketOwnerMap::checkKnown(int32_t pid, const Process& process,
                           const std::unordered_set<uint64_t>& listening) const {
    // The caller has matched the pid's /proc inode with the listing. A folder kept open
    // still belongs to the process it was opened for; once that process is gone every
    // read of it fails. Otherwise "PID/fd" is looked up by name: a pid reused since the
    // listing shows as a changed count now or as a new inode on the next scan.
    int fdDir = process.fdDir.get();
    FdFolderName path(pid);
    struct stat info {};
    // This process's own count moves with the descriptors that scanning opens, so it would
    // be walked every time; its new listeners are found as unplaced sockets instead.
    if (countsReported_ && pid != ownPid_) {
        int counted =
            fdDir >= 0 ? fstat(fdDir, &info) : fstatat(procFd_.get(), path.text, &info, 0);
        if (counted != 0) return fdDir >= 0 ? Check::changed : Check::gone;
        if (info.st_size != process.fdCount) return Check::changed;
    }
    if (!holdsListener(process, listening)) return Check::unchanged;
    UniqueFd opened;
    if (fdDir < 0) {
        opened = openProcAt(procFd_.get(), path.text, O_PATH | O_DIRECTORY);
        if (!opened) return Check::gone;
        fdDir = opened.get();
    }
    char link[64];
    for (const SocketLink& socket : process.sockets) {
        if (!listening.contains(socket.inode)) continue;
        ssize_t length = readlinkat(fdDir, NumberName(socket.fd).text, link, sizeof(link));
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(link) ||
            socketInode(link, static_cast<size_t>(length)) != socket.inode)
            return Check::changed;
    }
    return Check::unchanged;
}

void SocketOwnerMap::walk(const std::vector<int32_t>& pids,
                          const std::unordered_set<uint64_t>& listening) {
    std::vector<ProcessWalk> walks(pids.size());
    size_t threads =
        std::min<size_t>(maxThreads_, (pids.size() + processesPerThread - 1) / processesPerThread);
    if (threads <= 1) {
        for (size_t i = 0; i < pids.size(); ++i)
            walks[i] = walkProcess(procFd_.get(), pids[i]);
    } else {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pids.size();)
                walks[i] = walkProcess(procFd_.get(), pids[i]);
        };
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers)
            helper.join();
    }
    size_t held = static_cast<size_t>(std::count_if(
        processes_.begin(), processes_.end(), [](const auto& e) { return bool(e.second.fdDir); }));
    for (size_t i = 0; i < pids.size(); ++i) {
        ProcessWalk& found = walks[i];
        if (!found.exists) {
            processes_.erase(pids[i]);
            continue;
        }
        Process& process = processes_[pids[i]];
        process.dirInode = found.dirInode;
        process.startTicks = found.startTicks;
        process.parent = found.parent;
        process.readable = found.readable;
        process.fdCount = found.fdCount;
        process.sockets = std::move(found.sockets);
        // Keep the descriptor folder of a listener open: the next scans check it with
        // fstat and readlinkat alone.
        held -= process.fdDir ? 1 : 0;
        process.fdDir.reset();
        if (held < maxHeldFolders_ && holdsListener(process, listening)) {
            process.fdDir = std::move(found.fdDir);
            ++held;
        }
    }
}

std::vector<SocketOwnerMap::Holding>
SocketOwnerMap::update(const std::unordered_set<uint64_t>& listening) {
    if (!procFd_) {
        procFd_ = UniqueFd(open(procRoot_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!procFd_) return {};
        countsReported_ = reportsDescriptorCounts(procFd_.get());
    }
    auto now = std::chrono::steady_clock::now();
    auto interval = countsReported_ ? fullWalkInterval_ * countedFullWalkFactor : fullWalkInterval_;
    bool fullWalk = processes_.empty() || now - lastFullWalk_ >= interval;
    if (fullWalk) {
        lastFullWalk_ = now;
        unplaceable_.clear();
    }

    std::vector<Listed> listed = listProcesses();
    std::erase_if(processes_, [&](const auto& entry) {
        return !std::binary_search(listed.begin(), listed.end(), Listed{entry.first, 0},
                                   [](const Listed& a, const Listed& b) { return a.pid < b.pid; });
    });
    auto wasListening = [&](uint64_t inode) {
        return std::binary_search(previousListening_.begin(), previousListening_.end(), inode);
    };
    // Listening inodes held before this scan's walks, as a sorted list.
    std::vector<uint64_t> previouslyHeld;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            if (wasListening(socket.inode)) previouslyHeld.push_back(socket.inode);
    std::sort(previouslyHeld.begin(), previouslyHeld.end());

    std::vector<int32_t> toWalk;
    std::vector<int32_t> newProcesses;
    for (const auto [pid, dirInode] : listed) {
        auto known = processes_.find(pid);
        if (known == processes_.end() || known->second.dirInode != dirInode) {
            toWalk.push_back(pid);
            newProcesses.push_back(pid);
        } else if (fullWalk) {
            toWalk.push_back(pid);
        } else if (!known->second.readable) {
            // Cheap retry: a process may become readable (it changed its user or dumpable flag).
            if (openProcAt(procFd_.get(), FdFolderName(pid).text, O_RDONLY | O_DIRECTORY))
                toWalk.push_back(pid);
        } else {
            switch (checkKnown(pid, known->second, listening)) {
            case Check::unchanged:
                break;
            case Check::changed:
                toWalk.push_back(pid);
                break;
            case Check::gone:
                processes_.erase(known);
                break;
            }
        }
    }
    walk(toWalk, listening);
    std::unordered_set<int32_t> walked(toWalk.begin(), toWalk.end());

    // Forked workers share their parent's socket: a new listener in a new process is
    // likely held by its parent too.
    std::vector<int32_t> parents;
    for (int32_t pid : newProcesses) {
        auto process = processes_.find(pid);
        if (process == processes_.end()) continue;
        bool newListener = std::any_of(
            process->second.sockets.begin(), process->second.sockets.end(),
            [&](const SocketLink& s) {
                return listening.contains(s.inode) &&
                       !std::binary_search(previouslyHeld.begin(), previouslyHeld.end(), s.inode);
            });
        int32_t parent = process->second.parent;
        if (newListener && processes_.contains(parent) && walked.insert(parent).second)
            parents.push_back(parent);
    }
    walk(parents, listening);

    std::erase_if(unplaceable_, [&](uint64_t inode) { return !listening.contains(inode); });
    auto unplaced = [&] {
        std::vector<uint64_t> held;
        for (const auto& [pid, process] : processes_)
            for (const SocketLink& socket : process.sockets)
                held.push_back(socket.inode);
        std::sort(held.begin(), held.end());
        std::vector<uint64_t> missing;
        for (uint64_t inode : listening)
            if (!unplaceable_.contains(inode) &&
                !std::binary_search(held.begin(), held.end(), inode))
                missing.push_back(inode);
        return missing;
    };
    auto missing = unplaced();
    if (!missing.empty()) {
        // Likeliest holders first: processes whose listener just went (a server that
        // restarted its socket), then the youngest.
        struct Candidate {
            bool lostListener;
            uint64_t startTicks;
            int32_t pid;
        };
        std::vector<Candidate> candidates;
        for (const auto& [pid, process] : processes_) {
            if (walked.contains(pid) || !process.readable) continue;
            bool lost = std::any_of(
                process.sockets.begin(), process.sockets.end(), [&](const SocketLink& s) {
                    return wasListening(s.inode) && !listening.contains(s.inode);
                });
            candidates.push_back({lost, process.startTicks, pid});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            if (a.lostListener != b.lostListener) return a.lostListener;
            if (a.startTicks != b.startTicks) return a.startTicks > b.startTicks;
            return a.pid > b.pid;
        });
        size_t batch = processesPerThread;
        for (size_t begin = 0; begin < candidates.size() && !missing.empty(); begin += batch) {
            batch = std::min(batch * 2, candidates.size() - begin);
            std::vector<int32_t> batchPids;
            for (size_t i = begin; i < begin + batch; ++i)
                batchPids.push_back(candidates[i].pid);
            walk(batchPids, listening);
            missing = unplaced();
        }
        unplaceable_.insert(missing.begin(), missing.end());
    }
    previousListening_.assign(listening.begin(), listening.end());
    std::sort(previousListening_.begin(), previousListening_.end());

    std::vector<Holding> holdings;
    for (auto& [pid, process] : processes_) {
        size_t before = holdings.size();
        for (const SocketLink& socket : process.sockets)
            if (listening.contains(socket.inode))
                holdings.push_back({pid, socket.fd, socket.inode, process.dirInode});
        if (holdings.size() == before) process.fdDir.reset(); // no longer a listener
    }
    return holdings;
}

} // namespace tarnwick
