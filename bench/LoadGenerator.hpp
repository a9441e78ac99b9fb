#pragma once

#include <sys/types.h>
#include <vector>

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

private:
    std::vector<pid_t> children_;
    bool ready_ = false;
};

} // namespace tarnwick::bench
