#pragma once

#include "discovery/linux/ProcessFolders.hpp"
#include "discovery/linux/SocketOwnerMap.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// The holders of the `listening` inodes from one walk of every process, for a scan that no
// other follows: it keeps nothing for later, reads no process file beyond the descriptor
// links but a holder's (whose folder the rows then share through `folders`), and walks on as
// few threads as the work calls for (one, unless the processes hold many descriptors or are
// thousands). By pid and then fd number.
std::vector<SocketOwnerMap::Holding> walkOwnersOnce(ProcessFolders& folders,
                                                    const std::unordered_set<uint64_t>& listening,
                                                    unsigned maxThreads);

// How many threads share a walk that would take `remainingMs` on one: one more for each 8 ms.
size_t ownerWalkThreads(double remainingMs, unsigned maxThreads);

} // namespace tarnwick
