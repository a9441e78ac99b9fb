#include "discovery/linux/SocketOwnerMap.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>

namespace tarnwick {
namespace {

// Below this many processes a walk stays on the calling thread: starting threads would
// cost more than it saves.
constexpr size_t processesPerThread = 8;
// Even where descriptor counts are reported, a socket can reach a process that closed
// another descriptor in the same interval; this walk bounds how long such a holder hides.
constexpr int countedFullWalkFactor = 10;

// Decimal text of a pid or descriptor number, for the *at() calls.
struct NumberName {
    char text[16];
    explicit NumberName(int number) {
        auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, number);
        *(error == std::errc() ? end : text) = '\0';
    }
};

bool reportsDescriptorCounts(int procFd) {
    struct stat info {};
    return fstatat(procFd, "self/fd", &info, 0) == 0 && info.st_size > 0;
}

} // namespace

SocketOwnerMap::SocketOwnerMap(std::string procRoot, unsigned maxThreads,
                               std::chrono::seconds fullWalkInterval)
    : procRoot_(std::move(procRoot)), maxThreads_(std::max(1U, maxThreads)),
      fullWalkInterval_(fullWalkInterval) {}

std::vector<int32_t> SocketOwnerMap::listProcesses(std::map<int32_t, uint64_t>& dirInodes) const {
    std::vector<int32_t> pids;
    UniqueFd listing(openat(procFd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return pids;
    alignas(dirent64) char entries[32768];
    for (;;) {
        ssize_t got = getdents64(listing.get(), entries, sizeof(entries));
        if (got <= 0) break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            if (int32_t pid = parsePid(entry->d_name)) {
                dirInodes[pid] = entry->d_ino;
                pids.push_back(pid);
            }
        }
    }
    return pids;
}

SocketOwnerMap::Check
SocketOwnerMap::checkKnown(int32_t pid, const Process& process,
                           const std::unordered_set<uint64_t>& listening) const {
    NumberName name(pid);
    UniqueFd pidFd(openat(procFd_.get(), name.text, O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!pidFd || fstat(pidFd.get(), &info) != 0) return Check::gone;
    if (info.st_ino != process.dirInode) return Check::changed;
    UniqueFd fdDir(openat(pidFd.get(), "fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fdDir) return Check::changed;
    if (countsReported_ && (fstat(fdDir.get(), &info) != 0 || info.st_size != process.fdCount))
        return Check::changed;
    char link[64];
    for (const SocketLink& socket : process.sockets) {
        if (!listening.contains(socket.inode)) continue;
        NumberName fdName(socket.fd);
        ssize_t length = readlinkat(fdDir.get(), fdName.text, link, sizeof(link));
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(link) ||
            socketInode(link, static_cast<size_t>(length)) != socket.inode)
            return Check::changed;
    }
    return Check::unchanged;
}

void SocketOwnerMap::walk(const std::vector<int32_t>& pids) {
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

    std::map<int32_t, uint64_t> dirInodes;
    std::vector<int32_t> pids = listProcesses(dirInodes);
    std::erase_if(processes_, [&](const auto& entry) { return !dirInodes.contains(entry.first); });
    std::unordered_set<uint64_t> previouslyHeld;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            if (previousListening_.contains(socket.inode)) previouslyHeld.insert(socket.inode);

    std::vector<int32_t> toWalk;
    std::vector<int32_t> newProcesses;
    for (int32_t pid : pids) {
        auto known = processes_.find(pid);
        if (known == processes_.end() || known->second.dirInode != dirInodes[pid]) {
            toWalk.push_back(pid);
            newProcesses.push_back(pid);
        } else if (fullWalk) {
            toWalk.push_back(pid);
        } else if (!known->second.readable) {
            // Cheap retry: a process may become readable (it changed its user or dumpable flag).
            NumberName name(pid);
            char path[sizeof(name.text) + 3];
            std::snprintf(path, sizeof(path), "%s/fd", name.text);
            UniqueFd fdDir(openat(procFd_.get(), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fdDir) toWalk.push_back(pid);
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
    walk(toWalk);
    std::unordered_set<int32_t> walked(toWalk.begin(), toWalk.end());

    // Forked workers share their parent's socket: a new listener in a new process is
    // likely held by its parent too.
    std::vector<int32_t> parents;
    for (int32_t pid : newProcesses) {
        auto process = processes_.find(pid);
        if (process == processes_.end()) continue;
        bool newListener =
            std::any_of(process->second.sockets.begin(), process->second.sockets.end(),
                        [&](const SocketLink& s) {
                            return listening.contains(s.inode) && !previouslyHeld.contains(s.inode);
                        });
        int32_t parent = process->second.parent;
        if (newListener && processes_.contains(parent) && walked.insert(parent).second)
            parents.push_back(parent);
    }
    walk(parents);

    std::erase_if(unplaceable_, [&](uint64_t inode) { return !listening.contains(inode); });
    auto unplaced = [&] {
        std::unordered_set<uint64_t> missing;
        for (uint64_t inode : listening)
            if (!unplaceable_.contains(inode)) missing.insert(inode);
        for (const auto& [pid, process] : processes_)
            for (const SocketLink& socket : process.sockets)
                missing.erase(socket.inode);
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
                    return previousListening_.contains(s.inode) && !listening.contains(s.inode);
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
            walk(batchPids);
            missing = unplaced();
        }
        unplaceable_.insert(missing.begin(), missing.end());
    }
    previousListening_ = listening;

    std::vector<Holding> holdings;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            if (listening.contains(socket.inode))
                holdings.push_back({pid, socket.fd, socket.inode, process.dirInode});
    return holdings;
}

} // namespace tarnwick
