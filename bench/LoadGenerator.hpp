#pragma once

#include <deque>
#include <sys/types.h>

namespace tarnwick::bench {

// Processes that each listen on a few ports and hold many other open files, like a busy
// developer machine. All of them are killed when the generator goes.
class LoadGenerator {
public:
    LoadGenerator(int processes, int portsEach, int filesEach);
    ~LoadGenerator();
    LoadGenerator(const LoadGenerator&) = delete;
    LoadGenerator& operator=(const LoadGenerator&) = delete;

    bool ready() const { return ready_; }
    int size() const { return static_cast<int>(children_.size()); }

    // Kills the `n` oldest processes and starts `n` new ones, which listen on ports of their
    // own (the kernel picks them): servers that stop and start while a scan runs. Safe once
    // threads exist, since a new child makes only system calls; call it from the thread that
    // lives as long as the generator, whose end takes the children with it. Whether all the
    // new ones listen.
    bool churn(int n);

private:
    bool start(int processes);

    std::deque<pid_t> children_;
    int portsEach_;
    int filesEach_;
    bool ready_ = false;
};

} // namespace tarnwick::bench
