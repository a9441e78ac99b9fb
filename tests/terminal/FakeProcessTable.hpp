/*
 * Answers process queries from maps that a test fills directly, and counts two kinds of query as
 * it goes. The basic record and the process table can be silenced separately for each process, so
 * a test can try a caller against either one missing.
 */
#pragma once

#include "discovery/ProcessInfoSource.hpp"

#include <map>
#include <optional>
#include <string>

namespace tarnwick::testing {

// A process table built by the test; it counts the queries each pid receives.
class FakeProcessTable final : public ProcessInfoSource {
public:
    // By default a child of pid 1 that answers both queries, with device number 0 and no known
    // directory.
    struct Process {
        int32_t parent = 1;
        std::string name;
        uint64_t ttyDevice = 0;
        bool answersBsd = true;   // the basic record answers
        bool answersTable = true; // the process table answers
        std::optional<std::string> cwd;
    };

    std::map<int32_t, Process> processes;
    std::map<uint64_t, std::string> devices;
    // Mutable because the const query methods count here. A query is counted before the lookup, so
    // unknown and silenced pids are counted too.
    mutable std::map<int32_t, int> bsdQueries;
    mutable std::map<int32_t, int> tableQueries;

    std::optional<std::string> executablePath(int32_t) const override { return std::nullopt; }
    std::optional<std::string> workingDirectory(int32_t pid) const override {
        const auto it = processes.find(pid);
        // Empty both for an unknown pid and for a process without a directory.
        return it == processes.end() ? std::nullopt : it->second.cwd;
    }
    ProcessCounters counters(int32_t) const override { return {}; }
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override {
        ++bsdQueries[pid];
        const auto it = processes.find(pid);
        if (it == processes.end() || !it->second.answersBsd) return std::nullopt;
        BsdInfo info;
        info.parentPid = it->second.parent;
        info.name = it->second.name;
        info.ttyDevice = it->second.ttyDevice;
        return info;
    }
    std::optional<ParentAndName> processTable(int32_t pid) const override {
        ++tableQueries[pid];
        const auto it = processes.find(pid);
        if (it == processes.end() || !it->second.answersTable) return std::nullopt;
        // Carries no device, unlike the basic record.
        return ParentAndName{it->second.parent, it->second.name};
    }
    std::optional<std::string> deviceName(uint64_t device) const override {
        const auto it = devices.find(device);
        if (it == devices.end()) return std::nullopt;
        return it->second;
    }
};

} // namespace tarnwick::testing
