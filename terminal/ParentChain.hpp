#pragma once

#include "discovery/ProcessInfoSource.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The chain of a process and its ancestors, which the terminal detection and the search for
// a host's window walk.
namespace tarnwick {

// One process on the chain.
struct ChainLink {
    int32_t pid = 0;
    int32_t parentPid = 0;
    std::string name; // short name, valid UTF-8
    // The controlling terminal's device number, 0 for none; absent when only the process
    // table answered, which does not tell.
    std::optional<uint64_t> ttyDevice;

    bool operator==(const ChainLink&) const = default;
};

// The process itself and up to 39 ancestors.
inline constexpr size_t kMaxChain = 40;

// The parent and short name of `pid`: from its basic record, else from the process table;
// nothing when neither answers.
std::optional<ParentAndName> parentAndName(const ProcessInfoSource& info, int32_t pid);

// `pid` and its ancestors, nearest first, at most kMaxChain of them. The chain ends before a
// process that does not answer, before pids below 2 (the kernel and init, which host nothing)
// and before a pid already on it: parents read one after another can loop when pids are
// reused meanwhile.
std::vector<ChainLink> parentChain(const ProcessInfoSource& info, int32_t pid);

} // namespace tarnwick
