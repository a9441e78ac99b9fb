#include "discovery/linux/SocketOwnerMap.hpp"

#include "discovery/ParallelFor.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/ProcFile.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Below this many processes a walk stays on the calling thread: starting threads would
// cost more than it saves.
constexpr size_t processesPerThread = 8;
// A cold walk of this many processes is most of a scan's wall time: twice the threads shorten
// it by about a third for a few percent more CPU, spent contending in /proc.
constexpr size_t manyProcesses = 1000;
// Where descriptor counts are reported, the bound on re-reading a process that holds a way
// for descriptors to reach it, and one that holds none, in full-walk intervals.
constexpr int reachableBoundFactor = 10;
constexpr int unreachableBoundFactor = 120;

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

// A fraction in [0, 1) fixed for a pid: the first re-reads of the processes of one cold walk
// spread evenly over the bound, so from the start each scan re-reads its share.
double phaseOf(int32_t pid) {
    return static_cast<double>((static_cast<uint32_t>(pid) * 2654435761U) >> 22) / 1024.0;
}

} // namespace

bool SocketOwnerMap::holdsListener(const Process& process,
                                   const std::unordered_set<uint64_t>& listening) {
    return std::any_of(process.sockets.begin(), process.sockets.end(),
                       [&](const SocketLink& s) { return listening.contains(s.inode); });
}

size_t SocketOwnerMap::heldFolderLimit() {
    return ProcessFolders::keptLimit();
}

SocketOwnerMap::SocketOwnerMap(std::string procRoot, unsigned maxThreads,
                               std::chrono::seconds fullWalkInterval)
    : SocketOwnerMap(std::make_shared<ProcessFolders>(std::move(procRoot)), maxThreads,
                     fullWalkInterval) {}

SocketOwnerMap::SocketOwnerMap(std::shared_ptr<ProcessFolders> folders, unsigned maxThreads,
                               std::chrono::seconds fullWalkInterval)
    : folders_(std::move(folders)), maxThreads_(std::max(1U, maxThreads)),
      fullWalkInterval_(fullWalkInterval), maxHeldFolders_(heldFolderLimit()), ownPid_(getpid()) {}

std::vector<SocketOwnerMap::Listed> SocketOwnerMap::listProcesses() const {
    std::vector<Listed> pids;
    UniqueFd listing = openProcAt(folders_->rootFd(), ".", O_RDONLY | O_DIRECTORY);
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

SocketOwnerMap::Clock::duration SocketOwnerMap::bound(const Process& process) const {
    if (!countsReported_) return fullWalkInterval_;
    return fullWalkInterval_ * (process.reachable ? reachableBoundFactor : unreachableBoundFactor);
}

bool SocketOwnerMap::hasNotRun(int32_t pid, const Process& process) const {
    if (!process.runs) return false;
    const auto folder = folders_->get(pid);
    return folder && folder->inode() == process.dirInode && folder->runs() == process.runs;
}

SocketOwnerMap::Check
SocketOwnerMap::checkKnown(int32_t pid, const Process& process,
                           const std::unordered_set<uint64_t>& listening,
                           const std::unordered_map<uint64_t, int>& holders) const {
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
            fdDir >= 0 ? fstat(fdDir, &info) : fstatat(folders_->rootFd(), path.text, &info, 0);
        if (counted != 0) return fdDir >= 0 ? Check::changed : Check::gone;
        if (info.st_size != process.fdCount) return Check::changed;
    }
    // Only a socket held more than once can lose a holder and still listen: a socket's last
    // descriptor replaced by another file closes it, and the table shows that.
    auto shared = [&](const SocketLink& socket) {
        const auto count = holders.find(socket.inode);
        return count != holders.end() && count->second > 1;
    };
    if (std::none_of(process.sockets.begin(), process.sockets.end(), shared))
        return Check::unchanged;
    UniqueFd opened;
    if (fdDir < 0) {
        opened = openProcAt(folders_->rootFd(), path.text, O_PATH | O_DIRECTORY);
        if (!opened) return Check::gone;
        fdDir = opened.get();
    }
    char link[64];
    for (const SocketLink& socket : process.sockets) {
        if (!listening.contains(socket.inode) || !shared(socket)) continue;
        ssize_t length = readlinkat(fdDir, NumberName(socket.fd).text, link, sizeof(link));
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(link) ||
            socketInode(link, static_cast<size_t>(length)) != socket.inode)
            return Check::changed;
    }
    return Check::unchanged;
}

void SocketOwnerMap::walk(const std::vector<int32_t>& pids,
                          const std::unordered_set<uint64_t>& listening, Clock::time_point now) {
    std::vector<ProcessWalk> walks(pids.size());
    const size_t threads = pids.size() >= manyProcesses ? 2 * maxThreads_ : maxThreads_;
    parallelFor(pids.size(), threads, processesPerThread, [&](size_t i) {
        const auto folder = folders_->get(pids[i]);
        if (!folder) return;
        walks[i] = walkProcess(*folder, countsReported_);
        // A listener's executable and directory, and the arguments of a cut name, are asked
        // for next, by the rows: read them here, on the walk's threads, into the scan's
        // reading of the folder.
        const auto& sockets = walks[i].sockets;
        if (std::any_of(sockets.begin(), sockets.end(),
                        [&](const SocketLink& s) { return listening.contains(s.inode); })) {
            folder->executableLink();
            folder->workingDirectoryLink();
            if (const auto stat = folder->stat();
                stat && listenerCommandNeedsArguments(stat->fields.name))
                folder->cmdline();
        }
    });
    size_t held = static_cast<size_t>(std::count_if(
        processes_.begin(), processes_.end(), [](const auto& e) { return bool(e.second.fdDir); }));
    for (size_t i = 0; i < pids.size(); ++i) {
        ProcessWalk& found = walks[i];
        if (!found.exists) {
            processes_.erase(pids[i]);
            continue;
        }
        auto [entry, added] = processes_.try_emplace(pids[i]);
        Process& process = entry->second;
        const bool first = added || process.dirInode != found.dirInode;
        process.dirInode = found.dirInode;
        process.startTicks = found.startTicks;
        process.parent = found.parent;
        process.readable = found.readable;
        process.fdCount = found.fdCount;
        process.runs = found.runs;
        process.sockets = std::move(found.sockets);
        process.reachable =
            found.holdsHandles ||
            std::any_of(process.sockets.begin(), process.sockets.end(),
                        [&](const SocketLink& s) { return !listening.contains(s.inode); });
        process.due =
            now +
            (first ? std::chrono::duration_cast<Clock::duration>(bound(process) * phaseOf(pids[i]))
                   : bound(process));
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

bool SocketOwnerMap::wasListening(uint64_t inode) const {
    return std::binary_search(previousListening_.begin(), previousListening_.end(), inode);
}

void SocketOwnerMap::forgetUnlisted(const std::vector<Listed>& listed) {
    std::erase_if(processes_, [&](const auto& entry) {
        return !std::binary_search(listed.begin(), listed.end(), Listed{entry.first, 0},
                                   [](const Listed& a, const Listed& b) { return a.pid < b.pid; });
    });
}

std::unordered_map<uint64_t, int>
SocketOwnerMap::countHolders(const std::unordered_set<uint64_t>& listening) const {
    std::unordered_map<uint64_t, int> holders;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            if (listening.contains(socket.inode)) ++holders[socket.inode];
    return holders;
}

SocketOwnerMap::Selection SocketOwnerMap::selectChanged(
    const std::vector<Listed>& listed, const std::unordered_set<uint64_t>& listening,
    const std::unordered_map<uint64_t, int>& holders, Clock::time_point now) {
    Selection selection;
    for (const auto [pid, dirInode] : listed) {
        auto known = processes_.find(pid);
        if (known == processes_.end() || known->second.dirInode != dirInode) {
            selection.toWalk.push_back(pid);
            selection.newProcesses.push_back(pid);
        } else if (now >= known->second.due) {
            if (hasNotRun(pid, known->second))
                known->second.due = now + bound(known->second);
            else
                selection.toWalk.push_back(pid);
        } else if (!known->second.readable) {
            // Cheap retry: a process may become readable (it changed its user or dumpable flag).
            if (openProcAt(folders_->rootFd(), FdFolderName(pid).text, O_RDONLY | O_DIRECTORY))
                selection.toWalk.push_back(pid);
        } else {
            switch (checkKnown(pid, known->second, listening, holders)) {
            case Check::unchanged:
                break;
            case Check::changed:
                selection.toWalk.push_back(pid);
                break;
            case Check::gone:
                processes_.erase(known);
                selection.forgotten = true;
                break;
            }
        }
    }
    return selection;
}

std::vector<uint64_t> SocketOwnerMap::previouslyHeld() const {
    std::vector<uint64_t> held;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            if (wasListening(socket.inode)) held.push_back(socket.inode);
    std::sort(held.begin(), held.end());
    return held;
}

void SocketOwnerMap::walkSelected(const std::vector<int32_t>& toWalk,
                                  const std::unordered_set<uint64_t>& listening,
                                  Clock::time_point now) {
    // A cold walk keeps each process's folder open for the rest of the scan.
    if (toWalk.size() > processesPerThread * maxThreads_)
        reserveDescriptors(folders_->rootFd(), 2 * toWalk.size() + 64);
    // This process's descriptors grow with each folder that the walk opens: walked before the
    // others, it holds few.
    if (const auto self = std::find(toWalk.begin(), toWalk.end(), ownPid_); self != toWalk.end()) {
        walk({ownPid_}, listening, now);
        std::vector<int32_t> others(toWalk.begin(), self);
        others.insert(others.end(), self + 1, toWalk.end());
        walk(others, listening, now);
    } else {
        walk(toWalk, listening, now);
    }
}

std::vector<int32_t> SocketOwnerMap::parentsOfNewListeners(
    const std::vector<int32_t>& newProcesses, const std::vector<uint64_t>& previouslyHeld,
    const std::unordered_set<uint64_t>& listening, std::unordered_set<int32_t>& walked) const {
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
    return parents;
}

std::vector<uint64_t>
SocketOwnerMap::unplaced(const std::unordered_set<uint64_t>& listening) const {
    std::vector<uint64_t> held;
    for (const auto& [pid, process] : processes_)
        for (const SocketLink& socket : process.sockets)
            held.push_back(socket.inode);
    std::sort(held.begin(), held.end());
    std::vector<uint64_t> missing;
    for (uint64_t inode : listening)
        if (!unplaceable_.contains(inode) && !std::binary_search(held.begin(), held.end(), inode))
            missing.push_back(inode);
    return missing;
}

void SocketOwnerMap::placeMissing(std::vector<uint64_t> missing,
                                  const std::unordered_set<uint64_t>& listening,
                                  const std::unordered_set<int32_t>& walked,
                                  Clock::time_point now) {
    if (missing.empty()) return;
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
        bool lost =
            std::any_of(process.sockets.begin(), process.sockets.end(), [&](const SocketLink& s) {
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
        walk(batchPids, listening, now);
        missing = unplaced(listening);
    }
    // Every readable process has been read now: a later holder shows by its count, or
    // by its bounded re-read.
    unplaceable_.insert(missing.begin(), missing.end());
}

std::vector<SocketOwnerMap::Holding>
SocketOwnerMap::collectHoldings(const std::unordered_set<uint64_t>& listening) {
    std::vector<Holding> holdings;
    for (auto& [pid, process] : processes_) {
        size_t before = holdings.size();
        for (const SocketLink& socket : process.sockets)
            if (listening.contains(socket.inode))
                holdings.push_back({pid, socket.fd, socket.inode, process.dirInode});
        if (holdings.size() == before)
            process.fdDir.reset(); // no longer a listener
        else if (process.fdDir)
            folders_->keep(pid);
    }
    return holdings;
}

std::vector<SocketOwnerMap::Holding>
SocketOwnerMap::update(const std::unordered_set<uint64_t>& listening) {
    if (folders_->rootFd() < 0) return {};
    if (!countsChecked_) {
        countsReported_ = reportsDescriptorCounts(folders_->rootFd());
        countsChecked_ = true;
    }
    const auto scan = folders_->beginScan();
    const auto now = Clock::now();

    const std::vector<Listed> listed = listProcesses();
    forgetUnlisted(listed);
    const auto holders = countHolders(listening);
    const Selection selection = selectChanged(listed, listening, holders, now);
    // Taken before the walks: what new processes hold beyond it is new.
    const std::vector<uint64_t> heldBefore =
        selection.newProcesses.empty() ? std::vector<uint64_t>{} : previouslyHeld();
    walkSelected(selection.toWalk, listening, now);

    std::unordered_set<int32_t> walked(selection.toWalk.begin(), selection.toWalk.end());
    const std::vector<int32_t> parents =
        parentsOfNewListeners(selection.newProcesses, heldBefore, listening, walked);
    walk(parents, listening, now);

    std::erase_if(unplaceable_, [&](uint64_t inode) { return !listening.contains(inode); });
    // Without walks or losses, what was held before still is.
    std::vector<uint64_t> missing;
    if (selection.toWalk.empty() && parents.empty() && !selection.forgotten) {
        for (uint64_t inode : listening)
            if (!unplaceable_.contains(inode) && !holders.contains(inode)) missing.push_back(inode);
    } else {
        missing = unplaced(listening);
    }
    placeMissing(std::move(missing), listening, walked, now);

    previousListening_.assign(listening.begin(), listening.end());
    std::sort(previousListening_.begin(), previousListening_.end());
    return collectHoldings(listening);
}

} // namespace tarnwick
