/*
 * Runs posted work on detached threads that share one queue, with its thread and idle counts
 * guarded by one mutex. post appends the work, then wakes an idle thread or starts one if the
 * limit allows; serve takes work from the front until an idle wait ends with nothing queued. The
 * lock is released while work runs, so work may itself call post. The destructor waits until the
 * thread count is zero.
 */
#include "base/WorkQueue.hpp"

#include "base/SystemLog.hpp"

#include <chrono>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>

namespace tarnwick {

namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(5);

bool startThread(std::function<void()> serve) {
    try {
        std::thread(std::move(serve)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

// A limit of 0 becomes 1, since otherwise post could never start a thread.
WorkQueue::WorkQueue(std::string name, size_t maxThreads, ThreadStarter starter)
    : name_(std::move(name)), maxThreads_(maxThreads == 0 ? 1 : maxThreads),
      starter_(starter ? std::move(starter) : ThreadStarter(startThread)) {}

WorkQueue::~WorkQueue() {
    std::unique_lock lock(mutex_);
    // Idle threads leave at once; busy ones when the queue is empty.
    stopping_ = true;
    workArrived_.notify_all();
    threadEnded_.wait(lock, [this] { return threads_ == 0; });
}

WorkQueue& WorkQueue::detached() {
    static auto* queue = new WorkQueue("background", std::numeric_limits<size_t>::max());
    return *queue;
}

bool WorkQueue::post(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    work_.push_back(std::move(work));
    if (idle_ > 0) {
        workArrived_.notify_one();
        return true;
    }
    if (threads_ < maxThreads_) {
        // Counted before the lock is released, so that concurrent posts respect the limit and the
        // destructor waits for a thread that is still starting.
        ++threads_;
        lock.unlock();
        const bool started = starter_([this] { serve(); });
        lock.lock();
        if (started) return true;
        --threads_;
        threadEnded_.notify_all();
        // Another thread still serves the queue and will take the work in its turn.
        if (threads_ > 0) return true;
    } else {
        return true;
    }
    work_.pop_back();
    lock.unlock();
    systemLog("Could not start a thread for " + name_ + " work; it was dropped");
    return false;
}

void WorkQueue::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (work_.empty()) {
            ++idle_;
            workArrived_.wait_for(lock, kIdleLifetime,
                                  [this] { return !work_.empty() || stopping_; });
            --idle_;
            // Tests the queue, not the reason for waking: work still queued when stopping_ is set
            // gets run before the thread leaves.
            if (work_.empty()) break;
        }
        auto work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        try {
            work();
        } catch (const std::exception& error) {
            systemLog(name_ + " work failed: " + error.what());
        } catch (...) {
            systemLog(name_ + " work failed");
        }
        lock.lock();
    }
    --threads_;
    // Notified under the lock: the destructor cannot return before this thread lets go of it.
    threadEnded_.notify_all();
}

} // namespace tarnwick
