/*
 * Forks children that each listen on loopback ports, hold /dev/null open many times and then sleep
 * until killed. Each child reports one byte over a pipe shared by its batch, and start counts the
 * good ones until the pipe ends. New children join the back of the queue, so churn finds the
 * oldest at the front. Killed children are also waited for, which leaves no zombies.
 */
#include "LoadGenerator.hpp"

#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::bench {
namespace {

bool raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    // Without that privilege setrlimit fails, and the child reports 'n' instead of opening
    // anything.
    if (limit.rlim_max < wanted) limit.rlim_max = wanted; // needs CAP_SYS_RESOURCE
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Runs in a child forked from a process that may have threads: system calls only.
[[noreturn]] void runChild(int portsEach, int filesEach, int ready) {
    // Sent when the thread that forked this child ends, even if the destructor never runs.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent's descriptors (the scanner's open /proc files among them) are not the
    // child's to hold; it keeps its standard streams and the ready pipe, as fd 3.
    if (ready != 3 && (dup2(ready, 3) != 3 || close(ready) != 0)) _exit(1);
    ready = 3;
    // Only possible once the pipe sits at 3, since everything from 4 up is closed here.
    if (close_range(4, ~0U, 0) != 0) _exit(1);
    bool ok = raiseDescriptorLimit(static_cast<rlim_t>(portsEach + filesEach + 64));
    for (int i = 0; ok && i < portsEach; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0, so bind picks a free one and children do not collide.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
             listen(fd, 16) == 0;
    }
    for (int i = 0; ok && i < filesEach; ++i)
        ok = open("/dev/null", O_RDONLY) >= 0;
    char status = ok ? 'y' : 'n';
    if (write(ready, &status, 1) != 1) _exit(1);
    close(ready);
    for (;;)
        pause();
}

} // namespace

LoadGenerator::LoadGenerator(int processes, int portsEach, int filesEach)
    : portsEach_(portsEach), filesEach_(filesEach) {
    ready_ = start(processes);
}

LoadGenerator::~LoadGenerator() {
    // All are killed before the first wait, so they can exit side by side.
    for (pid_t child : children_)
        kill(child, SIGKILL);
    for (pid_t child : children_)
        waitpid(child, nullptr, 0);
}

bool LoadGenerator::churn(int n) {
    for (int i = 0; i < n && !children_.empty(); ++i) {
        const pid_t child = children_.front();
        children_.pop_front();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return start(n);
}

bool LoadGenerator::start(int processes) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    int started = 0;
    for (; started < processes; ++started) {
        pid_t pid = fork();
        if (pid < 0) break;
        if (pid == 0) {
            close(pipeFds[0]);
            runChild(portsEach_, filesEach_, pipeFds[1]);
        }
        children_.push_back(pid);
    }
    // The parent's own write end must go first, or the read loop below would never see the end of
    // the pipe. A child that dies before reporting simply adds nothing to the count.
    close(pipeFds[1]);
    int good = 0;
    char status;
    while (read(pipeFds[0], &status, 1) == 1)
        good += status == 'y';
    close(pipeFds[0]);
    return good == processes;
}

} // namespace tarnwick::bench
