#include "discovery/ParallelFor.hpp"

#include "base/WorkQueue.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace tarnwick {

namespace {

struct Helpers {
    WorkQueue queue{"scan helper", 8};
    pid_t owner = ::getpid();
};

// Never destroyed, like the detached queue: the program's exit does not wait for idle helpers.
// Nothing in a forked child: the queue's threads are not there, and its lock may have been held
// by one of them at the fork.
WorkQueue* helpers() {
    static auto* helpers = new Helpers;
    return helpers->owner == ::getpid() ? &helpers->queue : nullptr;
}

// One call's items, shared with its helpers. A helper that starts only after the caller has
// finished (the queue was busy) finds it closed and leaves `work` alone.
struct Items {
    explicit Items(size_t n, const std::function<void(size_t)>& w) : count(n), work(w) {}

    void serve() {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(i);
    }

    const size_t count;
    const std::function<void(size_t)>& work;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable left;
    size_t serving = 0;
    bool closed = false;
};

} // namespace

void parallelFor(size_t count, size_t threads, size_t perThread,
                 const std::function<void(size_t)>& work) {
    perThread = std::max<size_t>(perThread, 1);
    const size_t wanted =
        std::min(std::max<size_t>(threads, 1), (count + perThread - 1) / perThread);
    auto items = std::make_shared<Items>(count, work);
    WorkQueue* queue = wanted > 1 ? helpers() : nullptr;
    for (size_t helper = 1; queue && helper < wanted; ++helper)
        queue->post([items] {
            {
                std::lock_guard lock(items->mutex);
                if (items->closed) return;
                ++items->serving;
            }
            items->serve();
            std::lock_guard lock(items->mutex);
            if (--items->serving == 0) items->left.notify_all();
        });
    items->serve();
    std::unique_lock lock(items->mutex);
    items->closed = true;
    items->left.wait(lock, [&] { return items->serving == 0; });
}

} // namespace tarnwick
