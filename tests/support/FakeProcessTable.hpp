/*
 * Answers process and socket queries from data a test fills in, so discovery code can run without
 * the real system. Tests key processes by pid, and per-pid queries go through one private lookup
 * that hides entries marked unreadable. Four of the queries also add to a per-pid count, even
 * though they are const. The locked variant forwards the same queries under a mutex, because those
 * counts make even a query a write.
 */
#pragma once

#include "discovery/ListeningSocketSource.hpp"
#include "discovery/ProcessInfoSource.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

// A process table the tests write: every query answers from it and counts its calls.
class FakeProcessTable : public ProcessInfoSource {
public:
    struct Process {
        BsdInfo bsd;
        ProcessCounters counters;
        std::optional<std::string> exe;
        std::optional<std::string> cwd;
        std::optional<std::vector<std::string>> arguments;
        bool answersBsd = true;   // the basic record answers
        bool answersTable = true; // the process table answers
        bool readable = true;     // false: the process has gone, nothing answers
    };

    // A readable process started at a fixed time, with a start tick of its own.
    Process& add(int32_t pid, std::string name, int32_t parent = 1, uint64_t ttyDevice = 0) {
        // Adding a pid again reuses its entry: the fields set below are overwritten, while paths,
        // arguments and flags keep their earlier values. The returned reference survives later
        // additions, since std::map does not move its elements.
        Process& p = processes[pid];
        p.bsd.parentPid = parent;
        p.bsd.name = std::move(name);
        p.bsd.ttyDevice = ttyDevice;
        p.bsd.startSeconds = 1'700'000'000;
        // Pid 42 gets tick 1042, so two pids added here differ in start tick although they share
        // the same start second.
        p.bsd.startTicks = 1000 + static_cast<uint64_t>(pid);
        p.counters.startSeconds = p.bsd.startSeconds;
        return p;
    }

    std::optional<std::string> executablePath(int32_t pid) const override {
        const auto* p = find(pid);
        return p ? p->exe : std::nullopt;
    }
    std::optional<std::string> workingDirectory(int32_t pid) const override {
        // Counted before the lookup, so a query for an absent or unreadable pid counts too.
        ++directoryLookups[pid];
        const auto* p = find(pid);
        return p ? p->cwd : std::nullopt;
    }
    ProcessCounters counters(int32_t pid) const override {
        ++samples[pid];
        const auto* p = find(pid);
        // There is no optional here: a process that is gone gives a default record instead of an
        // empty answer.
        return p ? p->counters : ProcessCounters{};
    }
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override {
        ++bsdQueries[pid];
        const auto* p = find(pid);
        return p && p->answersBsd ? std::optional(p->bsd) : std::nullopt;
    }
    std::optional<ParentAndName> processTable(int32_t pid) const override {
        ++tableQueries[pid];
        const auto* p = find(pid);
        if (!p || !p->answersTable) return std::nullopt;
        // Built from the basic record even when `answersBsd` is false, so a test can make one
        // source fail and the other still answer.
        return ParentAndName{p->bsd.parentPid, p->bsd.name};
    }
    std::optional<std::string> deviceName(uint64_t device) const override {
        const auto it = devices.find(device);
        return it == devices.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::vector<std::string>> arguments(int32_t pid) const override {
        const auto* p = find(pid);
        return p ? p->arguments : std::nullopt;
    }

    std::map<int32_t, Process> processes;
    std::map<uint64_t, std::string> devices;
    mutable std::map<int32_t, int> directoryLookups;
    mutable std::map<int32_t, int> samples;
    mutable std::map<int32_t, int> bsdQueries;
    mutable std::map<int32_t, int> tableQueries;

private:
    const Process* find(int32_t pid) const {
        const auto it = processes.find(pid);
        return it != processes.end() && it->second.readable ? &it->second : nullptr;
    }
};

// A part the test keeps on its stack, handed to what takes shared ones without owning it.
template <typename Part> std::shared_ptr<Part> borrowed(Part& part) {
    // The aliasing constructor with an empty owner gives a non-null pointer that deletes nothing,
    // so `part` must outlive every copy.
    return std::shared_ptr<Part>(std::shared_ptr<Part>{}, &part);
}

// A socket source that returns what the test scripted.
class ScriptedSockets : public ListeningSocketSource {
public:
    std::vector<ListeningPort> scan() override { return ports; }
    std::vector<ListeningPort> ports;
};

// The fake process table behind a lock: the lister's half of a scan reads it on a worker.
class LockedProcessTable : public ProcessInfoSource {
public:
    // The mutex is not recursive, so `f` must use the table it is given and not call back into
    // this object. Plain `auto` returns a copy even if `f` returns a reference, but a returned
    // pointer would escape the lock.
    template <typename F> auto edit(F&& f) {
        std::lock_guard lock(mutex_);
        return f(table_);
    }
    template <typename F> auto read(F&& f) const {
        std::lock_guard lock(mutex_);
        // The const view keeps `f` from changing processes, though queries made through it still
        // count.
        return f(static_cast<const FakeProcessTable&>(table_));
    }
    std::optional<std::string> executablePath(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        return table_.executablePath(pid);
    }
    std::optional<std::string> workingDirectory(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        return table_.workingDirectory(pid);
    }
    ProcessCounters counters(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        return table_.counters(pid);
    }
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        return table_.bsdInfo(pid);
    }
    std::optional<ParentAndName> processTable(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        return table_.processTable(pid);
    }
    std::optional<std::string> deviceName(uint64_t device) const override {
        std::lock_guard lock(mutex_);
        return table_.deviceName(device);
    }
    std::optional<std::vector<std::string>> arguments(int32_t pid) const override {
        std::lock_guard lock(mutex_);
        // The result is built before the lock is released, so the caller holds its own copy.
        return table_.arguments(pid);
    }

private:
    mutable std::mutex mutex_;
    FakeProcessTable table_;
};

} // namespace tarnwick::testing
