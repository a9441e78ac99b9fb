#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace tarnwick {

// The one way Tarnwick runs work off the calling thread: a queue served by up to
// `maxThreads` threads, started when work arrives and ended after a few idle seconds.
//
// post() never throws: when no thread can be created (a thread or process limit) and none
// is serving the queue, the work is dropped with a line in the system log and post()
// answers false. An exception that escapes the work is logged, never ends the program.
class WorkQueue {
public:
    // Starts a thread that runs `serve`; false when the system refuses one.
    using ThreadStarter = std::function<bool(std::function<void()> serve)>;

    explicit WorkQueue(std::string name, size_t maxThreads = 1, ThreadStarter starter = {});
    // Waits for the queued and running work: whatever it references may go away next.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    bool post(std::function<void()> work);

    // For fire-and-forget work that may outlive its caller (probes, terminal actions,
    // reaping children): never destroyed, so the program's exit never waits for it.
    static WorkQueue& detached();

private:
    void serve();

    const std::string name_;
    const size_t maxThreads_;
    ThreadStarter starter_;
    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable threadEnded_;
    std::deque<std::function<void()>> work_;
    size_t threads_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace tarnwick
