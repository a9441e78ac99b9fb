#pragma once

#include "discovery/linux/ProcessFolders.hpp"
#include "discovery/linux/ProcessWalk.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// A process that holds listening sockets, as a lone walk found it.
struct ListenerHolding {
    int32_t pid = 0;
    std::string command;             // its listener command
    std::vector<SocketLink> sockets; // the listening ones, by fd number
};

// How a walk spreads: on the calling thread alone for `aloneFor` (a machine's few hundred
// processes with their few descriptors are done by then, and a thread costs more than it saves
// on them), then on one more thread for each `msPerThread` of work it sees left (each adds CPU
// in the kernel's /proc: 5,000 processes of a few descriptors get six or seven threads, 200 of
// 1,000 descriptors each eight).
struct OwnerWalkPacing {
    std::chrono::microseconds aloneFor{4000};
    double msPerThread = 24;
};

// The holders of the `listening` inodes from one walk of every process, for a scan that no
// other follows: it keeps nothing for later, reads no process file beyond the descriptor
// links but a holder's (whose folder the rows then share through `folders`, with its
// command read on the walk's threads), and walks on as few threads as the work calls for
// (one, unless the processes hold many descriptors or are thousands). By pid.
std::vector<ListenerHolding> walkOwnersOnce(ProcessFolders& folders,
                                            const std::unordered_set<uint64_t>& listening,
                                            unsigned maxThreads, OwnerWalkPacing pacing = {});

// How many threads share a walk that would take `remainingMs` on one: one more for each
// `msPerThread`.
size_t ownerWalkThreads(double remainingMs, unsigned maxThreads,
                        double msPerThread = OwnerWalkPacing{}.msPerThread);

} // namespace tarnwick
