/*
 * Answers process and socket queries in tests from plain data that the test fills in. Queries by
 * pid go through one lookup that treats an entry marked unreadable like a missing one, so a test
 * can take a process away without erasing it. The scripted socket source returns its list
 * unchanged at each scan.
 */
#pragma once

#include "discovery/ListeningSocketSource.hpp"
#include "discovery/ProcessInfoSource.hpp"

#include <map>

namespace tarnwick::testing {

// A process table the tests write: every query answers from it and counts its calls.
class FakeProcessTable : public ProcessInfoSource {
public:
    struct Process {
        BsdInfo bsd;
        ProcessCounters counters;
        std::optional<std::string> exe;
        std::optional<std::string> cwd;
        bool readable = true;
    };

    // Calling this again for a pid changes the same entry and keeps its exe, cwd and readable. The
    // counters get a copy of the start second, so a test that later moves the start must change
    // both.
    Process& add(int32_t pid, std::string name, int32_t parent = 1) {
        Process& p = processes[pid];
        p.bsd.parentPid = parent;
        p.bsd.name = std::move(name);
        p.bsd.startSeconds = 1'700'000'000;
        p.bsd.startTicks = 1000 + static_cast<uint64_t>(pid);
        p.counters.startSeconds = p.bsd.startSeconds;
        return p;
    }

    std::optional<std::string> executablePath(int32_t pid) const override {
        const auto* p = find(pid);
        return p ? p->exe : std::nullopt;
    }
    std::optional<std::string> workingDirectory(int32_t pid) const override {
        // Counted before the lookup, so a query for an absent pid counts too.
        ++directoryLookups[pid];
        const auto* p = find(pid);
        return p ? p->cwd : std::nullopt;
    }
    ProcessCounters counters(int32_t pid) const override {
        ++samples[pid];
        const auto* p = find(pid);
        return p ? p->counters : ProcessCounters{};
    }
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override {
        const auto* p = find(pid);
        return p ? std::optional(p->bsd) : std::nullopt;
    }
    std::optional<ParentAndName> processTable(int32_t pid) const override {
        const auto* p = find(pid);
        return p ? std::optional(ParentAndName{p->bsd.parentPid, p->bsd.name}) : std::nullopt;
    }
    std::optional<std::string> deviceName(uint64_t device) const override {
        // Device 0 means no terminal; device 3 gives "pts/3".
        return device ? std::optional("pts/" + std::to_string(device)) : std::nullopt;
    }

    std::map<int32_t, Process> processes;
    mutable std::map<int32_t, int> directoryLookups;
    mutable std::map<int32_t, int> samples;

private:
    const Process* find(int32_t pid) const {
        const auto it = processes.find(pid);
        return it != processes.end() && it->second.readable ? &it->second : nullptr;
    }
};

// A socket source that returns what the test scripted.
class ScriptedSockets : public ListeningSocketSource {
public:
    std::vector<ListeningPort> scan() override { return ports; }
    std::vector<ListeningPort> ports;
};

} // namespace tarnwick::testing
