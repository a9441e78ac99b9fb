#pragma once

#include "base/UniqueFd.hpp"
#include "discovery/ProcessInfoSource.hpp"
#include "discovery/linux/ProcessFolder.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarnwick {

// The /proc/PID folders of one /proc root, shared by the socket source and the process
// information so that one scan opens each process once and reads each of its files once.
//
// While a scan is open (beginScan(), nested scans join it) every caller gets the same folder
// of a process. When it ends, the folders kept during it (keep(): the listening processes)
// stay open with their files for the next scans; the others close. Outside a scan each get()
// opens a folder of its own, so nothing is answered from an old reading. Safe to use from
// several threads.
class ProcessFolders {
public:
    explicit ProcessFolders(std::string procRoot = "/proc");
    ProcessFolders(const ProcessFolders&) = delete;
    ProcessFolders& operator=(const ProcessFolders&) = delete;

    const std::string& root() const { return root_; }
    // The open /proc root, -1 when it could not be opened.
    int rootFd() const { return rootFd_.get(); }

    class Scan final : public ProcessInfoSource::Scan {
    public:
        explicit Scan(ProcessFolders& folders) : folders_(folders) {}
        ~Scan() override { folders_.endScan(); }
        Scan(const Scan&) = delete;
        Scan& operator=(const Scan&) = delete;

    private:
        ProcessFolders& folders_;
    };
    std::unique_ptr<Scan> beginScan();

    // The folder of `pid`; nothing when the process cannot be opened.
    std::shared_ptr<ProcessFolder> get(int32_t pid);
    // The folder of `pid` as get() gives it, taking the caller's open /proc/PID (`inode`) where
    // this scan has none yet; nothing when the scan's folder is another process's.
    std::shared_ptr<ProcessFolder> get(int32_t pid, UniqueFd dir, uint64_t inode);
    // Keeps the folder of `pid`, got in this scan, open past it; false when the process is
    // not open in this scan or as many as keptLimit() are kept already.
    bool keep(int32_t pid);

    // How many processes may keep their folders open between scans: a folder, its stat,
    // status and schedstat, and the socket source's descriptor folder make five descriptors
    // each, which leaves the program three quarters of its limit.
    static size_t keptLimit();

private:
    struct Entry {
        std::shared_ptr<ProcessFolder> folder;
        bool kept = false;
    };
    // Threads that walk many processes at once take different locks.
    struct Shard {
        std::mutex mutex;
        std::unordered_map<int32_t, Entry> entries;
    };
    static constexpr size_t kShards = 16;
    Shard& shardOf(int32_t pid) { return shards_[static_cast<uint32_t>(pid) % kShards]; }
    void endScan();

    const std::string root_;
    const UniqueFd rootFd_;
    const size_t keptLimit_;
    // How many folders may stay open during a scan, one descriptor each beyond the kept ones.
    const size_t scanLimit_;

    std::mutex scanMutex_; // begins and ends scans
    std::atomic<int> scans_{0};
    std::atomic<uint64_t> generation_{0};
    std::atomic<size_t> kept_{0};
    std::atomic<size_t> entries_{0};
    std::array<Shard, kShards> shards_;
};

} // namespace tarnwick
