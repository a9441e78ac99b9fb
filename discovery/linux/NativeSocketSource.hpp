#pragma once

#include "discovery/ListeningSocketSource.hpp"

#include <memory>
#include <string>

namespace tarnwick {

class ProcessFolders;

// Listening sockets from the kernel (NETLINK_SOCK_DIAG, else /proc/net/tcp and tcp6), their
// owners from the socket links under /proc/PID/fd. A scan reuses what earlier scans learned
// and walks descriptors only where something changed, while giving what a fresh scan gives.
class NativeSocketSource final : public ListeningSocketSource {
public:
    // Whether later scans follow: a lone scan (a command's) keeps nothing for them.
    enum class Scans { repeated, once };

    // `walkThreads` bounds the threads of a walk of many processes (a cold scan).
    explicit NativeSocketSource(std::string procRoot = "/proc", unsigned walkThreads = 4,
                                Scans scans = Scans::repeated);
    // Reads the processes through `folders`, shared with the process information, so that a
    // scan of both reads each process once.
    explicit NativeSocketSource(std::shared_ptr<ProcessFolders> folders, unsigned walkThreads = 4,
                                Scans scans = Scans::repeated);
    ~NativeSocketSource() override;
    NativeSocketSource(const NativeSocketSource&) = delete;
    NativeSocketSource& operator=(const NativeSocketSource&) = delete;

    std::vector<ListeningPort> scan() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarnwick
