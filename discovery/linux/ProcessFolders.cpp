/*
 * Keeps one open folder per pid, so that callers within a scan share its readings and folders
 * marked by keep() stay open for the next scan. The first beginScan() starts a new generation,
 * which overlapping scans join; get() finds or opens folders, and the last endScan() drops the
 * unmarked ones. Outside scans get() opens a folder without storing it. No shard lock is held
 * while a folder is opened or its stat read.
 */
#include "discovery/linux/ProcessFolders.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>

namespace tarnwick {

namespace {

size_t descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
    return static_cast<size_t>(limit.rlim_cur);
}

} // namespace

size_t ProcessFolders::keptLimit() {
    // A kept folder can hold four descriptors (its directory, stat, status and schedstat), so a
    // twentieth of the limit in folders uses up to a fifth of it. A limit of 1024 gives 51
    // folders.
    return std::min<size_t>(2048, descriptorLimit() / 20);
}

ProcessFolders::ProcessFolders(std::string procRoot)
    : root_(std::move(procRoot)), rootFd_(open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      keptLimit_(keptLimit()), scanLimit_(descriptorLimit() / 4) {}

std::unique_ptr<ProcessFolders::Scan> ProcessFolders::beginScan() {
    std::lock_guard lock(scanMutex_);
    if (scans_ == 0) {
        ++generation_;
        // Marks last for one generation: a folder survives the final endScan() only if keep() was
        // called for it again.
        kept_ = 0;
        for (Shard& shard : shards_) {
            std::lock_guard shardLock(shard.mutex);
            for (auto& [pid, entry] : shard.entries)
                entry.kept = false;
        }
    }
    ++scans_;
    return std::make_unique<Scan>(*this);
}

void ProcessFolders::endScan() {
    std::lock_guard lock(scanMutex_);
    if (--scans_ > 0) return;
    size_t left = 0;
    for (Shard& shard : shards_) {
        std::lock_guard shardLock(shard.mutex);
        std::erase_if(shard.entries, [](const auto& entry) { return !entry.second.kept; });
        left += shard.entries.size();
    }
    entries_ = left;
}

std::shared_ptr<ProcessFolder> ProcessFolders::get(int32_t pid) {
    return get(pid, UniqueFd(), 0);
}

std::shared_ptr<ProcessFolder> ProcessFolders::get(int32_t pid, UniqueFd dir, uint64_t inode) {
    auto openFresh = [&] {
        return dir ? ProcessFolder::adopt(std::move(dir), pid, inode)
                   : ProcessFolder::open(root_, pid);
    };
    auto matches = [&](const std::shared_ptr<ProcessFolder>& folder) {
        // An inode of 0 accepts whichever process holds the pid; otherwise a folder with another
        // inode gives null.
        return folder && (inode == 0 || folder->inode() == inode) ? folder : nullptr;
    };
    const uint64_t generation = scans_ > 0 ? generation_.load() : 0;
    if (generation == 0) return openFresh();
    Shard& shard = shardOf(pid);
    std::shared_ptr<ProcessFolder> known;
    {
        std::lock_guard lock(shard.mutex);
        if (const auto it = shard.entries.find(pid); it != shard.entries.end())
            known = it->second.folder;
    }
    if (known && known->enter(generation)) return matches(known);

    auto fresh = openFresh();
    if (fresh) fresh->enter(generation);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(pid);
    // Another thread stored a folder meanwhile: that one is shared, and `fresh` is dropped.
    if (it != shard.entries.end() && it->second.folder != known) return matches(it->second.folder);
    if (!fresh) {
        if (it != shard.entries.end()) {
            if (it->second.kept) --kept_;
            shard.entries.erase(it);
            --entries_;
        }
        return nullptr;
    }
    if (it != shard.entries.end()) {
        // The pid's earlier process has gone: its place and keeping go to the new one.
        if (it->second.kept) fresh->keepFiles(true);
        it->second.folder = fresh;
    } else if (entries_ < keptLimit_ + scanLimit_) {
        // When the table is full the caller still gets its folder, but a later get() opens
        // another.
        shard.entries.emplace(pid, Entry{fresh, false});
        ++entries_;
    }
    return fresh;
}

bool ProcessFolders::keep(int32_t pid) {
    Shard& shard = shardOf(pid);
    std::shared_ptr<ProcessFolder> folder;
    {
        std::lock_guard lock(shard.mutex);
        const auto it = shard.entries.find(pid);
        if (it == shard.entries.end()) return false;
        if (it->second.kept) return true;
        // Counting before comparing stops threads in different shards from passing the limit
        // together.
        if (kept_.fetch_add(1) >= keptLimit_) {
            --kept_;
            return false;
        }
        it->second.kept = true;
        folder = it->second.folder;
    }
    // Called after the shard lock is released, since it may wait for a reading that holds the
    // folder's mutex.
    folder->keepFiles(true);
    return true;
}

} // namespace tarnwick
