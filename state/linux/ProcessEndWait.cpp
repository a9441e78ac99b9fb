/*
 * Waits for a set of processes to end and tells which still run when the wait stops. The first
 * loop opens a pidfd per process and settles which are still the ones asked about; the second
 * sleeps in poll() until one exits or the deadline passes. Where the kernel has no pidfds, start
 * ticks are compared again at short intervals instead. Once the second loop begins, an entry only
 * changes from running to ended.
 */
#include "state/linux/ProcessEndWait.hpp"

#include "base/UniqueFd.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace tarnwick {

namespace {

// A pid without a record counts as ended, just like one with another start tick.
bool sameProcess(const ProcessInfoSource& info, const ProcessStart& process) {
    const auto bsd = info.bsdInfo(process.pid);
    return bsd && bsd->startTicks == process.startTicks;
}

} // namespace

std::vector<bool> waitForProcessesToEnd(const ProcessInfoSource& info,
                                        const std::vector<ProcessStart>& processes,
                                        std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that all rounds share a single timeout however often poll() wakes.
    const auto deadline = Clock::now() + timeout;
    std::vector<bool> running(processes.size(), false);
    std::vector<UniqueFd> pidfds(processes.size());
    bool pidfdsWork = true;
    for (size_t i = 0; i < processes.size(); ++i) {
        pidfds[i] = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, processes[i].pid, 0)));
        if (!pidfds[i] && errno == ENOSYS) pidfdsWork = false;
        // Opened first, checked after: the pidfd then holds the very process whose start
        // was read, or the start differs and that process has ended.
        running[i] = (pidfds[i] || !pidfdsWork) && sameProcess(info, processes[i]);
    }
    for (;;) {
        // Rebuilt each round without the ended processes, since their pidfds stay readable and
        // would make poll() return at once. `which` maps a poll slot back to its process: if only
        // 0 and 2 still run, slot 1 is process 2.
        std::vector<pollfd> waits;
        std::vector<size_t> which;
        for (size_t i = 0; i < processes.size(); ++i)
            if (running[i] && pidfds[i]) {
                waits.push_back({pidfds[i].get(), POLLIN, 0});
                which.push_back(i);
            }
        const bool anyWithout = [&] {
            for (size_t i = 0; i < processes.size(); ++i)
                if (running[i] && !pidfds[i]) return true;
            return false;
        }();
        if (waits.empty() && !anyWithout) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        // Without pidfds (kernels before 5.3) the process table is read again now and then.
        const auto slice = anyWithout ? std::min(left, std::chrono::milliseconds(50)) : left;
        if (waits.empty()) {
            std::this_thread::sleep_for(slice);
        } else if (::poll(waits.data(), waits.size(), static_cast<int>(slice.count())) < 0 &&
                   errno != EINTR) {
            break;
        }
        // After a timeout or EINTR revents is still 0, so nothing is marked as ended by mistake.
        for (size_t k = 0; k < waits.size(); ++k)
            if (waits[k].revents != 0) running[which[k]] = false;
        for (size_t i = 0; i < processes.size(); ++i)
            if (running[i] && !pidfds[i]) running[i] = sameProcess(info, processes[i]);
    }
    return running;
}

} // namespace tarnwick
