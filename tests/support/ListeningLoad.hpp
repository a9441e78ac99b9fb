#pragma once

// A load of processes that each listen on a few ports and hold many other open files, for
// running the scan tests at the benchmarks' shapes: TARNWICK_TEST_LOAD=PROCESSES,PORTS,FILES
// (such as 5000,1,0 or 200,5,1000). Without the variable there is no load. Every process of
// the load dies with it, or with the test.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

class ListeningLoad {
public:
    struct Shape {
        int processes = 0;
        int ports = 0;
        int files = 0;
    };

    // The load TARNWICK_TEST_LOAD asks for, or nothing.
    static std::unique_ptr<ListeningLoad> fromEnvironment() {
        const char* text = std::getenv("TARNWICK_TEST_LOAD");
        Shape shape;
        if (!text ||
            std::sscanf(text, "%d,%d,%d", &shape.processes, &shape.ports, &shape.files) != 3 ||
            shape.processes <= 0)
            return nullptr;
        return std::make_unique<ListeningLoad>(shape);
    }

    explicit ListeningLoad(Shape shape) : shape_(shape) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        for (int i = 0; i < shape.processes; ++i) {
            const pid_t pid = fork();
            if (pid < 0) break;
            if (pid == 0) {
                close(ready[0]);
                run(ready[1]);
            }
            pids_.insert(static_cast<int32_t>(pid));
        }
        close(ready[1]);
        int good = 0;
        char status = 0;
        while (read(ready[0], &status, 1) == 1)
            good += status == 'y';
        close(ready[0]);
        ready_ = good == shape.processes;
    }
    ~ListeningLoad() {
        for (const int32_t pid : pids_)
            kill(pid, SIGKILL);
        for (const int32_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    ListeningLoad(const ListeningLoad&) = delete;
    ListeningLoad& operator=(const ListeningLoad&) = delete;

    // Whether every process listens and holds its files.
    bool ready() const { return ready_; }
    const std::set<int32_t>& pids() const { return pids_; }
    std::string describe() const {
        return std::to_string(shape_.processes) + " processes x " + std::to_string(shape_.ports) +
               " ports x " + std::to_string(shape_.files) + " files";
    }

private:
    // Only async-signal-safe calls: the test may have threads when it forks.
    [[noreturn]] void run(int ready) const {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        rlimit limit{};
        const auto wanted = static_cast<rlim_t>(shape_.ports + shape_.files + 64);
        bool ok = getrlimit(RLIMIT_NOFILE, &limit) == 0;
        if (ok && limit.rlim_cur < wanted) {
            limit.rlim_cur = wanted;
            if (limit.rlim_max < wanted) limit.rlim_max = wanted; // needs CAP_SYS_RESOURCE
            ok = setrlimit(RLIMIT_NOFILE, &limit) == 0;
        }
        for (int i = 0; ok && i < shape_.ports; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(fd, 4) == 0;
        }
        for (int i = 0; ok && i < shape_.files; ++i)
            ok = open("/dev/null", O_RDONLY) >= 0;
        const char status = ok ? 'y' : 'n';
        if (write(ready, &status, 1) != 1) _exit(1);
        close(ready);
        for (;;)
            pause();
    }

    Shape shape_;
    std::set<int32_t> pids_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
