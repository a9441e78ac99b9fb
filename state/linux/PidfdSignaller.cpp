#include "state/linux/PidfdSignaller.hpp"

#include "base/UniqueFd.hpp"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

bool PidfdSignaller::signal(int32_t pid, uint64_t startTicks, int signalNumber) {
    // Without a start there is no way to tell the row's process from a stranger.
    if (pid <= 0 || startTicks == 0) return false;
    // pidfd_open descriptors are close-on-exec by definition.
    const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Kernels before 5.3 have no pidfds: there the start-time check just before kill() is
    // the only guard left.
    const bool pinned = static_cast<bool>(pidfd);
    if (!pinned && errno != ENOSYS) return false;
    // The pidfd holds on to one process; if the pid names another by now, the start read
    // belongs to that one and differs, so nothing is sent. Ticks, not seconds: a pid can be
    // reused within a second, and ticks do not move when the clock is set.
    const auto bsd = info_.bsdInfo(pid);
    if (!bsd || bsd->startTicks != startTicks) return false;
    auto send = [&](int number) {
        if (!pinned) return ::kill(pid, number) == 0;
        return ::syscall(SYS_pidfd_send_signal, pidfd.get(), number, nullptr, 0) == 0;
    };
    const bool sent = send(signalNumber);
    // A stopped process (Ctrl-Z, SIGSTOP) holds SIGTERM pending until it runs again; wake
    // it, as service managers do, so that it ends. By default SIGCONT leaves a running one be.
    if (sent && signalNumber == SIGTERM) send(SIGCONT);
    return sent;
}

} // namespace tarnwick
