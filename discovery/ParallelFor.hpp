#pragma once

#include <cstddef>
#include <functional>

namespace tarnwick {

// Runs `work(i)` once for every i below `count`, on the calling thread and, where there are
// at least `perThread` items for each, on up to `threads - 1` helpers of one shared work queue;
// returns when every item is done. Items are taken in ascending order; `work` must be safe
// to run on several threads at once.
void parallelFor(size_t count, size_t threads, size_t perThread,
                 const std::function<void(size_t)>& work);

} // namespace tarnwick
